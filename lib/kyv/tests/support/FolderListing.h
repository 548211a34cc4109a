#pragma once
#include <set>
#include <string>

// The names of everything in the folder, so a test sees leftovers such as temporary files.
std::set<std::string> FolderEntries(const std::string& folder);
