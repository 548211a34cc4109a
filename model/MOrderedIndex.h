#pragma once
// Items of an owner's list by a text key (an ID, a link end), each key's items kept in list
// order, so that "the first item with this key" and "all items with this key, in order" cost no
// walk over the whole list. The owner gives each item its list position as an ever-growing order
// number (items are only appended and removed, never moved).
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

template <typename T>
class TMOrderedIndex {
public:
    struct Entry {
        uint64_t order;
        T* item;
    };

    void Add(const std::string& key, uint64_t order, T* item)
    {
        std::vector<Entry>& entries = byKey_[key];
        const auto position = std::lower_bound(entries.begin(), entries.end(), order,
                                               [](const Entry& entry, uint64_t value) { return entry.order < value; });
        entries.insert(position, Entry{order, item});
    }

    void Remove(const std::string& key, const T* item)
    {
        const auto found = byKey_.find(key);
        if (found == byKey_.end())
            return;
        std::vector<Entry>& entries = found->second;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [item](const Entry& e) { return e.item == item; }),
                      entries.end());
        if (entries.empty())
            byKey_.erase(found);
    }

    void Move(const std::string& oldKey, const std::string& newKey, uint64_t order, T* item)
    {
        Remove(oldKey, item);
        Add(newKey, order, item);
    }

    // The first in list order; null when none has the key.
    T* First(const std::string& key) const
    {
        const auto found = byKey_.find(key);
        return found == byKey_.end() ? nullptr : found->second.front().item;
    }

    // In list order; empty when none has the key.
    const std::vector<Entry>& All(const std::string& key) const
    {
        static const std::vector<Entry> none;
        const auto found = byKey_.find(key);
        return found == byKey_.end() ? none : found->second;
    }

    void Clear() { byKey_.clear(); }

private:
    std::unordered_map<std::string, std::vector<Entry>> byKey_;
};
