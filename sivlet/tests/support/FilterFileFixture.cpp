/*
 * Builds filters and whole filter files for tests. FixtureLine makes the address lines that
 * FixtureFilter adds, and WriteGeneratedFilterFile collects such filters into sets and writes them
 * through WriteFilterFile.
 */
#include "FilterFileFixture.h"

#include "SysUtils.h"
#include "TestFolders.h"

std::unique_ptr<TKYVFilter> FixtureFilter(const std::string& name, int32_t id, std::initializer_list<int> addressPositions)
{
    auto filter = std::make_unique<TKYVFilter>();
    filter->SetName(name);
    filter->SetId(id);
    // Address numbers follow the order of the positions: {1, 2} gives Addr1 at 1 and Addr2 at 2.
    int number = 1;
    for (int position : addressPositions)
        filter->AddLine(FixtureLine("Addr" + IntToStr(number++), position));
    return filter;
}

TKYVFilterLine FixtureLine(const std::string& typeText, int position)
{
    TKYVFilterLine line;
    line.SetTypeFromText(typeText);
    line.SetPosition(static_cast<uint8_t>(position));
    return line;
}

void WriteFilterFile(const std::string& path, const TKYVFilterFile& file) { WriteTextFile(path, file.GetText()); }

void WriteGeneratedFilterFile(const std::string& path, int sets, int filtersPerSet)
{
    TKYVFilterFile file;
    file.Comment = "Generated";
    for (int s = 0; s < sets; ++s) {
        TKYVFilterSet* set = file.AddSet(std::make_unique<TKYVFilterSet>());
        set->Name = "Set" + IntToStr(s + 1);
        // Names and Ids start again at 1 in each set, so they are unique within a set but not
        // across the file.
        for (int f = 0; f < filtersPerSet; ++f)
            set->AddFilter(FixtureFilter("Filter" + IntToStr(f + 1), f + 1, {1, 2}));
    }
    WriteFilterFile(path, file);
}
