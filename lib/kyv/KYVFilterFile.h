#pragma once
// Packet filter files: XML files with the root element "PacketFilterFile" holding a comment and
// filter sets; and all such files of one folder.
#include "KYVFilterSet.h"
#include "OwnedList.h"

#include <memory>
#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

class TKYVFilterFile {
public:
    TKYVFilterFile() = default;
    TKYVFilterFile(const TKYVFilterFile&) = delete;
    TKYVFilterFile& operator=(const TKYVFilterFile&) = delete;

    int GetSetCount() const { return Sets.Count(); }
    // None for an index outside the list.
    TKYVFilterSet* GetSet(int index) const { return Sets.Get(index); }
    // The file owns the set from now on; returns it.
    TKYVFilterSet* AddSet(std::unique_ptr<TKYVFilterSet> set) { return Sets.Add(std::move(set)); }
    // Deletes the set when it is in the file; otherwise nothing.
    void RemoveSet(const TKYVFilterSet* set) { Sets.Remove(set); }

    // CR LF, "<PacketFilterFile>", CR LF, "<Comment>...</Comment>", CR LF.
    std::string GetHeadText() const;
    // CR LF, "</PacketFilterFile>".
    std::string GetTailText() const;
    std::string GetText() const;

    // False when the file is missing or no filter file (silently), or when its content cannot be
    // read (after the message "Something wrong with the XML file: ..."). On true the file name
    // becomes path. Meant for a new, empty file object. *whyNot, when given, says why a file that
    // exists was not read: the first damage of its XML with its line ("line 7 of 9: ..."), the
    // content's failure, or why it could not be read at all; it stays empty for a file that is
    // read and for well-formed XML of another kind.
    bool LoadFromFile(const std::string& path, std::string* whyNot = nullptr);
    // True when the text's root element was found; XML errors raise Exception.
    bool LoadFromText(const std::string& text);
    // Reads every top-level "PacketFilterFile" element; true when there was one.
    bool ReadXML(const pugi::xml_document& document);
    // Reads the comment and the sets of the root element; the text then counts as unmodified.
    void ReadFileNode(const pugi::xml_node& root);

    // GetText differs from the text last loaded or saved.
    bool IsModified() const { return GetText() != LoadedText; }
    // Writes GetText in the file's place in one step (see SaveTextSafely); true when it took its
    // place, and the file then counts as unmodified.
    bool SaveToFile();
    // Renames the file on disk within its folder; the new name may not hold a '/' and may not be
    // "." or "..", and an existing file of that name is never replaced. True when the file has
    // that name afterwards.
    bool Rename(const std::string& newName);

    const std::string& GetPath() const { return FileName; }
    // The file's path up to and including its last '/'.
    std::string GetDirectory() const;
    // The file's path after its last '/'.
    std::string GetFileName() const;
    // The file name, followed by " *" while the file is modified.
    std::string GetCaption() const;

    std::string Comment;

private:
    std::string FileName;
    std::string LoadedText;
    TOwnedList<TKYVFilterSet> Sets;
};

// A file of a folder that was left out of a collection, and why (see LoadFromFile).
struct TLeftOutFilterFile {
    std::string FileName;
    std::string Reason;

    bool operator==(const TLeftOutFilterFile&) const = default;
};

// The filter files of one folder, in name order.
class TKYVFilterFileCollection {
public:
    TKYVFilterFileCollection() = default;
    TKYVFilterFileCollection(const TKYVFilterFileCollection&) = delete;
    TKYVFilterFileCollection& operator=(const TKYVFilterFileCollection&) = delete;

    // Deletes every file, the last first.
    void Clear() { Files.Clear(); }
    int GetFileCount() const { return Files.Count(); }
    // None for an index outside the list.
    TKYVFilterFile* GetFile(int index) const { return Files.Get(index); }
    // Deletes the file object (not the file on disk) when the collection holds it.
    void RemoveFile(const TKYVFilterFile* file) { Files.Remove(file); }
    bool IsModified() const;
    // Loads every "*.xml" file of the folder (letter case of the extension ignored) that is a
    // filter file. When the folder is missing or has no such name, the collection keeps its files.
    // Files that could not be read are left out and untouched; GetLeftOut names them.
    void LoadDirectory(const std::string& folder);
    // The files of the last LoadDirectory that were left out though they may be filter files,
    // in name order; well-formed XML of another kind is no filter file and not named.
    const std::vector<TLeftOutFilterFile>& GetLeftOut() const { return LeftOut; }

private:
    TOwnedList<TKYVFilterFile> Files;
    std::vector<TLeftOutFilterFile> LeftOut;
};
