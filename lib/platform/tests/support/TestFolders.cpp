/*
 * Makes temporary folders for tests and reads, writes and lists files. TTestConfigHome builds on
 * TTempFolder: the folder exists before XDG_CONFIG_HOME points at it, and the variable is put back
 * before the folder is removed. The file methods of both classes go through ReadTextFile and
 * WriteTextFile, which throw on failure.
 */
#include "TestFolders.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

TTempFolder::TTempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "tirax-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern then holds the real folder name.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("Cannot create a temporary folder");
    Folder = pattern;
}

TTempFolder::~TTempFolder()
{
    std::error_code ignored;
    // If a test took away the owner's rights on the folder, its content could not be removed
    // without this.
    fs::permissions(Folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(Folder, ignored);
}

void TTempFolder::WriteFile(const std::string& name, const std::string& bytes) const
{
    WriteTextFile(File(name), bytes);
}

std::string TTempFolder::ReadFile(const std::string& name) const
{
    return ReadTextFile(File(name));
}

TTestConfigHome::TTestConfigHome()
{
    // An unset variable is told apart from an empty one, so the destructor knows whether to unset
    // it.
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        HadValue = true;
        OldValue = old;
    }
    setenv("XDG_CONFIG_HOME", Path().c_str(), 1);
}

TTestConfigHome::~TTestConfigHome()
{
    if (HadValue)
        setenv("XDG_CONFIG_HOME", OldValue.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

void TTestConfigHome::WriteSuiteIni(const std::string& text) const
{
    WriteTextFile(TiraxFolder() + "/Suite.ini", text);
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("Cannot read " + path);
    std::ostringstream text;
    // An empty file sets only the stream's fail state here; str() still gives "".
    text << file.rdbuf();
    return text.str();
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Without the flush, a write error could first show in the stream's destructor, where it goes
    // unnoticed.
    if (!file.flush())
        throw std::runtime_error("Cannot write " + path);
}

std::string FolderListing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names)
        listing += (listing.empty() ? "" : " ") + name;
    return listing;
}
