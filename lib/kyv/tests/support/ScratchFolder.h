#pragma once
// A fresh temporary folder for one test, removed with everything in it at the end; optionally the
// settings folder (XDG_CONFIG_HOME) of the test, put back at the end.
#include <string>

// The whole file; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void WriteFile(const std::string& name, const std::string& bytes) const;
    std::string ReadFile(const std::string& name) const;

    // XDG_CONFIG_HOME := this folder until the end of the test.
    void UseAsSettingsFolder();
    // Writes tirax/Suite.ini below the folder (use with UseAsSettingsFolder).
    void WriteSuiteIni(const std::string& text) const;

private:
    std::string path_;
    bool settingsChanged_ = false;
    bool hadSettings_ = false;
    std::string previousSettings_;
};
