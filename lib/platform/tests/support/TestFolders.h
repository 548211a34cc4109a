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

private:
    std::string Folder;
};

// Points XDG_CONFIG_HOME at a fresh folder while it lives, so settings go nowhere else.
class TTestConfigHome : public TTempFolder {
public:
    TTestConfigHome();
    ~TTestConfigHome();
    // The suite's settings folder in it: <folder>/tirax.
    std::string TiraxFolder() const { return File("tirax"); }

private:
    bool HadValue = false;
    std::string OldValue;
};

// Plain file access, independent of the code under test.
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);
// Names in a folder other than "." and "..", sorted.
std::string FolderListing(const std::string& folder);
