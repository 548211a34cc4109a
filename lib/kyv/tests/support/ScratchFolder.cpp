/*
 * Creates a uniquely named temporary folder, reads and writes files below it, and deletes it in
 * the destructor. The settings redirection changes the environment of the whole process, so the
 * first call saves the old state for the destructor to put back.
 */
#include "ScratchFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

ScratchFolder::ScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tirax-test-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("cannot create a scratch folder");
    path_ = buffer.data();
}

ScratchFolder::~ScratchFolder()
{
    if (settingsChanged_) {
        if (hadSettings_)
            setenv("XDG_CONFIG_HOME", previousSettings_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::WriteFile(const std::string& name, const std::string& bytes) const
{
    std::ofstream file(File(name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + File(name));
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ScratchFolder::ReadFile(const std::string& name) const
{
    return ReadFileBytes(File(name));
}

void ScratchFolder::UseAsSettingsFolder()
{
    // Saved once only: a second call would otherwise record this folder as the previous value.
    if (!settingsChanged_) {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        // Kept apart from the text, because an unset variable and an empty one both leave
        // previousSettings_ empty.
        hadSettings_ = previous != nullptr;
        previousSettings_ = previous ? previous : "";
        settingsChanged_ = true;
    }
    setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
}

void ScratchFolder::WriteSuiteIni(const std::string& text) const
{
    // WriteFile creates no folders, so this one must exist first; finding it already there is no
    // error.
    std::filesystem::create_directories(path_ + "/tirax");
    WriteFile("tirax/Suite.ini", text);
}
