/*
 * Points the shared identifier table at a chosen file for a scope, and builds identifier files as
 * text. The scope guard works on static state of TKYVIdentifiers, so two guards alive at once
 * would disturb each other. The text builders nest: value lines form definitions and lists, which
 * FixtureFile joins with the file info and the errors inside the top-level element. Values are
 * inserted as given, without escaping.
 */
#include "IdentifierFixture.h"

#include "KYVIdentifiers.h"

namespace {

std::string ListOf(const std::string& element, const std::string& tag, const std::vector<std::string>& values)
{
    std::string text = "<" + element + ">\r\n";
    for (const std::string& value : values)
        text += FixtureValueLine(tag, value);
    return text + "</" + element + ">\r\n";
}

} // namespace

ScopedIdentifierFile::ScopedIdentifierFile() : ScopedIdentifierFile(TIRAX_TEST_DATA_DIR "/VarovUZA.ID") {}

ScopedIdentifierFile::ScopedIdentifierFile(const std::string& path)
{
    TKYVIdentifiers::SetFilePathForTesting(path);
    // Reset after the path is set, so that a table loaded earlier does not outlive the switch.
    TKYVIdentifiers::ResetForTesting();
}

ScopedIdentifierFile::~ScopedIdentifierFile()
{
    TKYVIdentifiers::ResetForTesting();
    TKYVIdentifiers::SetFilePathForTesting("");
}

std::string FixtureValueLine(const std::string& tag, const std::string& value)
{
    return "<" + tag + ">" + value + "</" + tag + ">\r\n";
}

std::string FixtureDefinitionText(const FixtureDefinition& d)
{
    std::string text = "<" + d.element + ">\r\n" + FixtureValueLine("KYV_ID", d.id) + FixtureValueLine("KYV_DESCRIPTION", d.name)
                       + FixtureValueLine("KYV_TYPE", d.type) + FixtureValueLine("KYV_READABLE", d.readable)
                       + FixtureValueLine("KYV_WRITABLE", d.writable) + FixtureValueLine("VALUE_TYPE", d.kind);
    // Independent of kind: a DYNAMIC definition gets this block too, with two empty lists when it
    // has no values.
    if (d.withChoices)
        text += "<STATIC_CHOISES>\r\n" + ListOf("STATIC_VALUES", "VALUE", d.values)
                + ListOf("STATIC_DESCRIPTIONS", "DESCRIPTION", d.descriptions) + "</STATIC_CHOISES>\r\n";
    return text + "</" + d.element + ">\r\n";
}

std::string FixtureFileInfo(const std::string& idCount)
{
    return "<FILE_INFO>\r\n" + FixtureValueLine("VERSION", "v2.01") + (idCount.empty() ? "" : FixtureValueLine("KYV_ID_COUNT", idCount))
           + "</FILE_INFO>\r\n";
}

std::string FixtureErrorList()
{
    // The doubled backslash puts the three characters \02 in the file, not a control byte.
    return "<KYV_ERROR_LIST>\r\n<KYV_ERROR>\r\n" + FixtureValueLine("VALUE", "\\02") + FixtureValueLine("VALUE_DESCRIPTION", "E2: ")
           + FixtureValueLine("DESCRIPTION", "Access denied") + "</KYV_ERROR>\r\n<OTHER>\r\n</OTHER>\r\n</KYV_ERROR_LIST>\r\n";
}

std::string FixtureIdList(const std::vector<FixtureDefinition>& definitions)
{
    std::string text = "<KYV_ID_LIST>\r\n";
    for (const FixtureDefinition& d : definitions)
        text += FixtureDefinitionText(d);
    return text + "</KYV_ID_LIST>\r\n";
}

std::string FixtureWrapped(const std::string& content)
{
    return "<VAROVUZA_ID>\r\n" + content + "</VAROVUZA_ID>\r\n";
}

std::string FixtureFile(const std::vector<FixtureDefinition>& definitions, const std::string& idCount)
{
    // The count is written as given, not derived from definitions, so a file can state a count
    // that differs from its content.
    return FixtureWrapped(FixtureFileInfo(idCount) + FixtureIdList(definitions) + FixtureErrorList());
}
