#pragma once
// The owning list of named items: objects of one type, each under a text name, found by name or by
// position. With both delete switches on the list owns its items and their data; a list whose
// bDeleteData is 0 only refers to objects owned elsewhere.
#include "TiraxBase.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

// One entry of a TDynamicList: the item's name and its object (which may be null). Destroying the
// entry never touches the object.
template <class T>
class TDynamicListItemClass {
public:
    TDynamicListItemClass(T* data, std::string name) : strName(std::move(name)), pData(data) {}

    std::string strName;
    T* pData;
};

template <class T>
class TDynamicList {
public:
    using Item = TDynamicListItemClass<T>;

    explicit TDynamicList(std::string listName) : strListName(std::move(listName)) {}

    ~TDynamicList()
    {
        bEventsOn = 0;
        vClear();
    }

    TDynamicList(const TDynamicList&) = delete;
    TDynamicList& operator=(const TDynamicList&) = delete;

    uint32_t u32GetCount() const { return static_cast<uint32_t>(items.size()); }

    // Appends data under name; an empty name gets a generated unique one while bGenerateNames is on.
    // Returns the name the item got.
    std::string strAdd(T* data, const std::string& name)
    {
        std::string itemName = (bGenerateNames == 1 && name.empty()) ? strDrawUnusedName() : name;
        items.push_back(new Item(data, itemName));
        vCountName(itemName, 1);
        vChanged();
        return itemName;
    }

    // Appends count zero-initialised objects under empty names.
    void vAddItems(uint32_t count)
    {
        items.reserve(items.size() + count);
        for (uint32_t i = 0; i < count; ++i)
            items.push_back(new Item(new T(), std::string()));
        vChanged();
    }

    bool bDelete(uint32_t index)
    {
        if (index >= items.size())
            return false;
        vRemove(items[index]);
        items.erase(items.begin() + index);
        vChanged();
        return true;
    }

    void vDeleteRange(uint32_t index, uint32_t count)
    {
        if (index > items.size())
            return;
        if (count > items.size() - index)
            count = static_cast<uint32_t>(items.size() - index);
        if (bHandlerActive()) {
            // The handler sees every single deletion, as if deleted one by one.
            for (uint32_t i = 0; i < count; ++i)
                bDelete(index);
            return;
        }
        for (uint32_t i = index; i < index + count; ++i)
            vRemove(items[i]);
        items.erase(items.begin() + index, items.begin() + index + count);
    }

    void vClear()
    {
        for (Item* item : items)
            vRemove(item);
        items.clear();
        vChanged();
    }

    // The data of the first item named exactly name (letter case counts); null when there is none.
    T* pGet(const std::string& name) const
    {
        for (const Item* item : items)
            if (item->strName == name)
                return item->pData;
        return nullptr;
    }

    // An item whose data is null counts as absent.
    bool bExists(const std::string& name) const { return pGet(name) != nullptr; }

    Item* pGetItem(uint32_t index) const { return index < items.size() ? items[index] : nullptr; }

    T* pGetAt(uint32_t index) const { return index < items.size() ? items[index]->pData : nullptr; }

    // Called after every change while bEventsOn is 1.
    std::function<void()> OnChange;
    const std::string strListName;
    // A switch counts as on only when it holds exactly 1.
    uint8_t bEventsOn = 1;
    uint8_t bDeleteData = 1;
    uint8_t bDeleteItems = 1;
    uint8_t bGenerateNames = 1;

private:
    // This many taken four-digit names in a row mean the list holds nearly all of them; from then
    // on eight digits, or adding would loop for ever.
    static constexpr int kShortNameAttempts = 1000;

    // A drawn name is looked up in nameCounts rather than by walking the items, so that filling a
    // long list (a large XML element) does not cost a scan per item.
    std::string strDrawUnusedName() const
    {
        for (int attempt = 0; attempt < kShortNameAttempts; ++attempt) {
            std::string name = TiraxBase::RandomHexString(4);
            if (!bNameTaken(name))
                return name;
        }
        std::string name;
        do
            name = TiraxBase::RandomHexString(8);
        while (bNameTaken(name));
        return name;
    }

    bool bNameTaken(const std::string& name) const { return nameCounts.count(name) != 0; }

    // Items with empty names (every byte of a TValueString) are not counted.
    void vCountName(const std::string& name, int change)
    {
        if (name.empty())
            return;
        auto found = nameCounts.emplace(name, 0).first;
        found->second += change;
        if (found->second <= 0)
            nameCounts.erase(found);
    }

    bool bHandlerActive() const { return OnChange && bEventsOn == 1; }

    void vChanged()
    {
        if (bHandlerActive())
            OnChange();
    }

    void vRemove(Item* item)
    {
        vCountName(item->strName, -1);
        if (bDeleteData == 1)
            delete item->pData;
        if (bDeleteItems == 1)
            delete item;
    }

    std::vector<Item*> items;
    // How many items carry each non-empty name, as given or generated when added.
    std::unordered_map<std::string, int> nameCounts;
};
