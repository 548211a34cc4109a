#pragma once
// What a drawing panel shows: named icons at back plane positions and directed links between
// them, in two owning lists with their lookups, creation and deletion callbacks and the name
// lists handed to the host; the selection records; and the geometry of a link that painting and
// hit tests share. Main thread only, like the panel that owns them.
#include "DynamicList.h"
#include "Point.h"
#include "Rect.h"
#include "Color.h"
#include "StringList.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class TXMLNode;

// The point at distance from `from` toward `toward`, each coordinate truncated toward zero.
TPoint PointTowards(TPoint from, TPoint toward, int distance);

class TDPIconObject {
public:
    TDPIconObject() = default;
    TDPIconObject(std::string name, std::string label, TPoint position, int imageIndex)
        : Name(std::move(name)), Label(std::move(label)), Position(position), ImageIndex(imageIndex) {}

    // Top-left corner of the label: centred under the icon, its lower edge 3 pixels inside the
    // circle of the given radius.
    TPoint GetLabelOrigin(int textHeight, int textWidth, int radius) const;

    void GetSaveData(TXMLNode* node) const;
    void SetSaveData(const TXMLNode* node);

    std::string Name;
    std::string Label;
    TPoint Position;
    int ImageIndex = 0;
};

class TDPLinkObject {
public:
    TDPLinkObject() = default;
    // The positions are the icons' own Position members: the link follows its icons.
    TDPLinkObject(std::string label, std::string sourceName, std::string targetName, TPoint* sourcePosition,
                  TPoint* targetPosition, TColor color)
        : Label(std::move(label)), SourceName(std::move(sourceName)), TargetName(std::move(targetName)),
          SourcePosition(sourcePosition), TargetPosition(targetPosition), Color(color) {}

    // Length between the two icons' centres, truncated.
    uint32_t u32GetLength() const;
    // The point half the length back from the target toward the source.
    TPoint GetLabelCenter() const;
    TRect GetLabelRect(int textHeight, int textWidth) const;
    // Strictly inside: the border does not count.
    static bool bPointInRect(const TRect& rect, int x, int y);

    void GetSaveData(TXMLNode* node) const;
    void SetSaveData(const TXMLNode* node);

    std::string Label;
    std::string SourceName;
    std::string TargetName;
    // Not owned; null only while a loaded link waits for its icons.
    TPoint* SourcePosition = nullptr;
    TPoint* TargetPosition = nullptr;
    TColor Color = 0;
};

using TDynamicIconList = TDynamicList<TDPIconObject>;
using TDynamicLinkList = TDynamicList<TDPLinkObject>;

// Finds the first object held under a name without walking the list: the owning lists keep one
// beside their items, told of every addition and removal.
template <class T>
class TFirstByName {
public:
    T* Find(const std::string& name) const
    {
        const auto found = first_.find(name);
        return found == first_.end() ? nullptr : found->second;
    }
    void Added(const std::string& name, T* object)
    {
        first_.emplace(name, object);
        ++counts_[name];
    }
    // True when another object of that name is still held: the caller then names the new first.
    bool Removed(const std::string& name, T* object)
    {
        const auto count = counts_.find(name);
        if (count == counts_.end())
            return false;
        if (--count->second == 0) {
            counts_.erase(count);
            first_.erase(name);
            return false;
        }
        if (Find(name) != object)
            return false;
        first_.erase(name);
        return true;
    }
    void Replace(const std::string& name, T* object) { first_[name] = object; }
    void Clear()
    {
        first_.clear();
        counts_.clear();
    }

private:
    std::unordered_map<std::string, T*> first_;
    std::unordered_map<std::string, int> counts_;
};

class TDPIconObjectList {
public:
    TDPIconObjectList();
    TDPIconObjectList(const TDPIconObjectList&) = delete;
    TDPIconObjectList& operator=(const TDPIconObjectList&) = delete;

    // Adds without looking for an icon of that name (lookups find the first); an empty name is
    // listed under a generated one while the icon's Name stays empty. Calls OnItemCreated.
    TDPIconObject* CreateIcon(const std::string& name, const std::string& label, TPoint position, int imageIndex);
    // Deletes the first icon listed under name and calls AfterItemDelete; nothing when none is.
    void DelIcon(const std::string& name);
    // Deletes every icon without callbacks.
    void Clear();

    TDPIconObject* GetIconObjectByIndex(uint32_t index) const { return IconList.pGetAt(index); }
    TDPIconObject* GetIconObject(const std::string& name) const { return byName_.Find(name); }
    bool IconExists(const std::string& name) const { return GetIconObject(name) != nullptr; }
    // Whether icon is still one of this list's (a handler may have deleted it).
    bool bHolds(const TDPIconObject* icon) const;
    // The listed names in order, in NameList (refilled per call, owned by the list).
    TStringList* pGetIconNameList();
    uint32_t u32GetCount() const { return IconList.u32GetCount(); }

    void GetSaveData(TXMLNode* node) const;
    // Adds the icons read, without callbacks.
    void SetSaveData(const TXMLNode* node);

    std::function<void(TDPIconObject*)> OnItemCreated;
    std::function<void(const std::string&)> AfterItemDelete;
    TStringList NameList;

private:
    TDPIconObject* Add(TDPIconObject* icon, const std::string& name);

    TDynamicIconList IconList{"IconList"};
    TFirstByName<TDPIconObject> byName_;
    std::unordered_set<const TDPIconObject*> held_;
};

class TDPLinkObjectList {
public:
    TDPLinkObjectList();
    TDPLinkObjectList(const TDPLinkObjectList&) = delete;
    TDPLinkObjectList& operator=(const TDPLinkObjectList&) = delete;

    // The key of a link: source, ':' and target.
    static std::string Key(const std::string& source, const std::string& target) { return source + ":" + target; }

    // Adds the link under its key (an empty label becomes the key) and calls OnItemCreated; a key
    // already held changes nothing. Returns the new link, or null.
    TDPLinkObject* CreateLink(const std::string& source, const std::string& target, const std::string& label,
                              TPoint* sourcePosition, TPoint* targetPosition, TColor color);
    // Deletes the link of that key and calls AfterItemDelete (source, target).
    void DelLink(const std::string& source, const std::string& target);
    // Deletes every link from or to the icon, one AfterItemDelete each.
    void DelIconLinks(const std::string& name);
    // Deletes every link without callbacks.
    void Clear();

    // By the links' own names, not by key.
    bool LinkExists(const std::string& source, const std::string& target) const;
    TDPLinkObject* GetLinkObject(const std::string& source, const std::string& target) const
    {
        return byKey_.Find(Key(source, target));
    }
    TDPLinkObject* GetLinkObjectByIndex(uint32_t index) const { return LinkList.pGetAt(index); }
    bool bHolds(const TDPLinkObject* link) const;
    void ChangeLinkColor(const std::string& source, const std::string& target, TColor color);
    // One line per link, in order: "source=target", the sources, the targets. They line up index
    // by index; each is refilled per call and owned by the list.
    TStringList* pGetLinkNameList();
    TStringList* pGetLinkSourceNameList();
    TStringList* pGetLinkTargetNameList();
    uint32_t u32GetCount() const { return LinkList.u32GetCount(); }

    void GetSaveData(TXMLNode* node) const;
    // Adds the links read, without callbacks and without positions.
    void SetSaveData(const TXMLNode* node);
    // Deletes, without callbacks, the links whose icons are not both in icons; gives the others
    // their icons' positions. Returns the dropped links' keys.
    std::vector<std::string> vAttachToIcons(const TDPIconObjectList& icons);

    std::function<void(TDPLinkObject*)> OnItemCreated;
    std::function<void(const std::string&, const std::string&)> AfterItemDelete;
    TStringList NameList;
    TStringList SourceNameList;
    TStringList TargetNameList;

private:
    // The pair of names as one unambiguous text.
    static std::string PairKey(const std::string& source, const std::string& target)
    {
        return std::to_string(source.size()) + "/" + source + target;
    }
    void Add(TDPLinkObject* link);
    void Remove(uint32_t index);

    TDynamicLinkList LinkList{"LinkList"};
    TFirstByName<TDPLinkObject> byKey_;
    TFirstByName<TDPLinkObject> byPair_;
    std::unordered_set<const TDPLinkObject*> held_;
};

// The panel's copy of its last selected icon.
struct TActiveIconInfo {
    std::string Name;
    std::string Label;
    int ImageIndex = 0;
    TPoint Position;
    void Clear()
    {
        Name.clear();
        Label.clear();
        Position = TPoint();
        ImageIndex = 0;
    }
};

// The panel's active link. Clear keeps the label.
struct TActiveLinkInfo {
    std::string SourceName;
    std::string TargetName;
    std::string Label;
    void Clear()
    {
        SourceName.clear();
        TargetName.clear();
    }
};
