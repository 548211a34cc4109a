#pragma once
// A list that owns its objects and hands out plain pointers to them, which stay valid until the
// object is removed or the list is cleared or destroyed.
#include <algorithm>
#include <memory>
#include <vector>

template <class T>
class TOwnedList {
public:
    TOwnedList() = default;
    ~TOwnedList() { Clear(); }
    TOwnedList(const TOwnedList&) = delete;
    TOwnedList& operator=(const TOwnedList&) = delete;

    int Count() const { return static_cast<int>(items.size()); }
    // None for an index outside the list.
    T* Get(int index) const { return (index < 0 || index >= Count()) ? nullptr : items[static_cast<size_t>(index)].get(); }
    // Takes the object over and returns it; none is not added.
    T* Add(std::unique_ptr<T> item)
    {
        if (!item)
            return nullptr;
        items.push_back(std::move(item));
        return items.back().get();
    }
    // Deletes the object when the list holds it; otherwise nothing.
    void Remove(const T* item)
    {
        const auto found = std::find_if(items.begin(), items.end(), [item](const auto& own) { return own.get() == item; });
        if (found != items.end())
            items.erase(found);
    }
    // Deletes every object, the last first.
    void Clear()
    {
        while (!items.empty())
            items.pop_back();
    }

private:
    std::vector<std::unique_ptr<T>> items;
};
