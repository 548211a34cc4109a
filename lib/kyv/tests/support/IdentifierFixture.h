#pragma once
// Which identifier file tests read, and small identifier files for them in the file's line XML.
#include <string>
#include <vector>

// The identifier table comes from `path` (by default the sample file data/VarovUZA.ID) while
// this lives: read afresh on first use, and forgotten again at the end.
class ScopedIdentifierFile {
public:
    ScopedIdentifierFile();
    explicit ScopedIdentifierFile(const std::string& path);
    ~ScopedIdentifierFile();
    ScopedIdentifierFile(const ScopedIdentifierFile&) = delete;
    ScopedIdentifierFile& operator=(const ScopedIdentifierFile&) = delete;
};

struct FixtureDefinition {
    std::string id;
    std::string name;
    std::string type = "UINT8";
    std::string readable = "1";
    std::string writable = "1";
    std::string kind = "DYNAMIC";
    std::vector<std::string> values = {}; // backslash-hex escaped
    std::vector<std::string> descriptions = {};
    bool withChoices = true;               // false leaves out STATIC_CHOISES
    std::string element = "KYV_ID";
};

std::string FixtureValueLine(const std::string& tag, const std::string& value);
std::string FixtureDefinitionText(const FixtureDefinition& definition);
// FILE_INFO with a version and the given definition count text (no count line when empty).
std::string FixtureFileInfo(const std::string& idCount);
// KYV_ERROR_LIST with one error (value "\02", "E2: " + "Access denied") and one empty element.
std::string FixtureErrorList();
std::string FixtureIdList(const std::vector<FixtureDefinition>& definitions);
// The content inside one top-level element.
std::string FixtureWrapped(const std::string& content);
// A whole file: header, definitions, errors.
std::string FixtureFile(const std::vector<FixtureDefinition>& definitions, const std::string& idCount = "3");
