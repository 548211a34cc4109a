#pragma once
// A named list of packet filters that together describe one serial protocol, with how its
// addresses are entered (entry kind) and shown (display format).
#include "KYVFilter.h"
#include "OwnedList.h"

#include <cstdint>
#include <memory>
#include <string>

class TKYVFilterSet {
public:
    TKYVFilterSet() = default;
    TKYVFilterSet(const TKYVFilterSet&) = delete;
    TKYVFilterSet& operator=(const TKYVFilterSet&) = delete;

    // Deletes every filter.
    void Clear() { Filters.Clear(); }
    int GetFilterCount() const { return Filters.Count(); }
    // None for an index outside the list.
    TKYVFilter* GetFilter(int index) const { return Filters.Get(index); }
    // The set owns the filter from now on; returns it.
    TKYVFilter* AddFilter(std::unique_ptr<TKYVFilter> filter) { return Filters.Add(std::move(filter)); }
    // Deletes the filter when it is in the set; otherwise nothing.
    void RemoveFilter(const TKYVFilter* filter) { Filters.Remove(filter); }

    // "Decimal", "Hexadecimal", "Text", or "" for another display format.
    std::string GetFormatName() const;
    // "Byte format", "ASCII hexadecimal", or "" for another entry kind.
    std::string GetEntryName() const;
    // The "addr" lines of the first filter that has any; 0 when none has.
    int GetAddressLineCount() const;
    // True when the set is empty or every filter has as many "addr" lines.
    bool HasEqualAddressLengths() const;

    // Deep copy of the other's filters (images, names and Ids), name, entry kind and display format.
    void Assign(const TKYVFilterSet* other);
    // The set as a PacketFilterSet element, starting and ending with CR LF.
    std::string GetText() const;
    // Replaces the set by the one in the text of a PacketFilterSet element; nothing changes when
    // the text holds none. XML errors raise Exception.
    void SetFromText(const std::string& text);
    // Appends the name, kinds and filters of a PacketFilterSet element. A missing attribute or an
    // unreadable filter raises EConvertError; the filters read so far stay.
    void ReadXML(const pugi::xml_node& node);
    // An address value as text; format 0 decimal, 1 hexadecimal, 2 text, 3 the set's own format.
    std::string FormatValue(uint32_t value, int format) const;

    // 0 byte format (the address bytes themselves), 1 ASCII hexadecimal (hex digit characters).
    uint8_t EntryKind = 0;
    // 0 decimal, 1 hexadecimal, 2 text.
    uint8_t DisplayFormat = 0;
    std::string Name = "Protocol";

private:
    TOwnedList<TKYVFilter> Filters;
};
