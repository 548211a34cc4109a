#pragma once
// Throw-away folders for tests that touch files or settings.
#include <string>

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return Folder; }
    std::string File(const std::string& name) const { return Folder + "/" + name; }
    // The file <folder>/<name>, written and read as it is, without the code under test.
    void WriteFile(const std::string& name, const std::string& bytes) const;
    std::string ReadFile(const std::string& name) const;

private:
    std::string Folder;
};

// Points XDG_CONFIG_HOME at a fresh folder while it lives, so settings go nowhere else; the
// previous value comes back at the end, also when these nest.
class TTestConfigHome : public TTempFolder {
public:
    TTestConfigHome();
    ~TTestConfigHome();
    // The suite's settings folder in it: <folder>/tirax.
    std::string TiraxFolder() const { return File("tirax"); }
    // Replaces the suite's own settings file, <folder>/tirax/Suite.ini.
    void WriteSuiteIni(const std::string& text) const;

private:
    bool HadValue = false;
    std::string OldValue;
};

// Plain file access, independent of the code under test. Reading a file that is not there
// throws; writing creates the missing folders.
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);
// Names in a folder other than "." and "..", sorted, separated by one space: shows leftovers
// such as temporary files.
std::string FolderListing(const std::string& folder);
