/*
 * Collects the last path component of each direct entry; subfolders are named but not entered.
 */
#include "FolderListing.h"

#include <filesystem>

std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}
