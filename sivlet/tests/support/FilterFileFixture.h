#pragma once
// Filter files for the filter editor's tests and benchmark, built through the core library's
// filter classes and written as the core library writes them.
#include "KYVFilterFile.h"

#include <initializer_list>
#include <memory>
#include <string>

// A filter with the given name and Id and address lines at the given positions.
std::unique_ptr<TKYVFilter> FixtureFilter(const std::string& name, int32_t id, std::initializer_list<int> addressPositions = {});
// A line of that type text ("Start1", "Addr2", "Length1") at a position.
TKYVFilterLine FixtureLine(const std::string& typeText, int position);
// Writes the file's text (as GetText gives it) to path.
void WriteFilterFile(const std::string& path, const TKYVFilterFile& file);
// Writes a file of sets filters each to path: sets named "Set<n>", filters "Filter<n>".
void WriteGeneratedFilterFile(const std::string& path, int sets, int filtersPerSet);
