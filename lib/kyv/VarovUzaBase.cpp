/*
 * Loads the identifier file into a document tree and turns its sections into the file header, the
 * value definitions and the error definitions. bLoadFile drives the work: ReadDocument fills
 * Document, then the header, the values and the errors are read in that order, and the first
 * failure stops the rest. A value definition must be complete, and a missing part raises an
 * exception or returns false, while an error definition with missing lines is taken with empty
 * texts.
 */
#include "VarovUzaBase.h"

#include "Exception.h"
#include "SuiteKeys.h"
#include "SysUtils.h"

#include <filesystem>
#include <memory>

namespace {

constexpr char kFileID[] = "Tirax KYV ID File";
// Identifier files are written with this key; Suite.ini [Keys] may replace it.
constexpr char kDefaultIdentifierFileKey[] = "TIRAX_KYV_ID_FILE_2019";

// The value of a value line the definition cannot do without.
std::string RequiredValue(TXMLNode* node, const char* name)
{
    const TXMLAttribute* line = node->GetAttribute(name, false);
    if (!line)
        throw Exception(std::string("Missing ") + name + " in an identifier definition");
    return line->Value;
}

// Throws instead of returning null, so bReadValue can use the result without a test.
TXMLNode* RequiredNode(TXMLNode* node, const char* name)
{
    TXMLNode* child = node->GetNode(name, false);
    if (!child)
        throw Exception(std::string("Missing ") + name + " in an identifier definition");
    return child;
}

bool FileExists(const std::string& path)
{
    // The error_code form reports a failed query as false instead of throwing. A directory is no
    // regular file, so bLoadFile treats it like a missing file.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

} // namespace

TVarovUzaBase::TVarovUzaBase()
    : Values("TVarovUzaBase::Values"), Errors("TVarovUzaBase::Errors")
{
    // The container settings must be in place before ReadDocument calls LoadFromFile.
    Protector.FileID = kFileID;
    Protector.Key = SuiteKey("IdentifierFileKey", kDefaultIdentifierFileKey);
    Protector.CompressData = true;
}

TVarovUzaBase::~TVarovUzaBase()
{
    Document.Clear();
    Values.vClear();
    Errors.vClear();
    Protector.Clear();
}

bool TVarovUzaBase::bLoadFile(const std::string& path)
{
    if (!FileExists(path))
        return true;
    try {
        ReadDocument(path);
        // Without FILE_INFO the method leaves here, and FileInfo, Values and Errors still hold
        // what they held before the call.
        TXMLNode* info = Document.GetNode(VUZ_FILE_INFO, false);
        if (!info)
            return false;
        FileInfo.Read(info);
        // The && skips the error list when the value list fails, so Errors then keeps its earlier
        // entries.
        return bReadValueList(Document.GetNode(VUZ_KYV_ID_LIST, false))
               && bReadErrorList(Document.GetNode(VUZ_KYV_ERROR_LIST, false));
    } catch (const std::exception&) {
        return false;
    }
}

// The container first; a file that is no valid container is read as plain line XML.
void TVarovUzaBase::ReadDocument(const std::string& path)
{
    try {
        Protector.LoadFromFile(path);
        Document.Clear();
        if (Protector.ValidKeyFile())
            Document.LoadFromText(Protector.Data());
        else
            Document.LoadFromFile(path);
    } catch (const std::exception&) {
        // A failure while the container's text is being read also lands here, so the tree is
        // cleared before the second attempt. If that attempt throws too, the exception goes on to
        // bLoadFile.
        Document.Clear();
        Document.LoadFromFile(path);
    }
}

bool TVarovUzaBase::bReadValueList(TXMLNode* node)
{
    Values.vClear();
    if (!node)
        return false;
    // Stops at the first bad definition; those added before it stay in Values.
    for (uint32_t i = 0; i < node->Nodes.u32GetCount(); ++i)
        if (!bReadValue(node->Nodes.pGetAt(i)))
            return false;
    return true;
}

bool TVarovUzaBase::bReadValue(TXMLNode* node)
{
    // The unique_ptr frees the unfinished definition if a later line is missing or not a number.
    auto value = std::make_unique<TVarovUzaValue>(StringToIdentifier(RequiredValue(node, VUZ_KYV_ID)));
    value->SetTypeByName(RequiredValue(node, VUZ_KYV_TYPE));
    value->SetDescription(RequiredValue(node, VUZ_KYV_DESCRIPTION));
    value->Readable = StrToInt(RequiredValue(node, VUZ_KYV_READABLE)) != 0;
    value->Writable = StrToInt(RequiredValue(node, VUZ_KYV_WRITABLE)) != 0;
    // VALUE_TYPE carries the choice kind here; the data type came from KYV_TYPE above.
    value->Kind = ChoiceKindFromName(RequiredValue(node, VUZ_VALUE_TYPE));

    // The STATIC_CHOISES element is required for a dynamic definition as well, though its two
    // lists may be empty.
    TXMLNode* choices = node->GetNode(VUZ_STATIC_CHOISES, false);
    if (!choices)
        return false;
    const TXMLNode* descriptions = RequiredNode(choices, VUZ_STATIC_DESCRIPTIONS);
    const TXMLNode* values = RequiredNode(choices, VUZ_STATIC_VALUES);
    value->StaticChoises.Clear();
    // Paired by position; the extra lines of the longer list are ignored.
    for (uint32_t i = 0; i < values->Attributes.u32GetCount() && i < descriptions->Attributes.u32GetCount(); ++i)
        value->AddChoise(values->Attributes.pGetAt(i)->Value, descriptions->Attributes.pGetAt(i)->Value);

    // Copied before release(), because the order in which arguments are evaluated is not fixed and
    // value could already be null when IdText is read.
    const std::string idText = value->IdText;
    Values.strAdd(value.release(), idText);
    return true;
}

bool TVarovUzaBase::bReadErrorList(TXMLNode* node)
{
    Errors.vClear();
    if (!node)
        return false;
    for (uint32_t i = 0; i < node->Nodes.u32GetCount(); ++i) {
        const TXMLNode* error = node->Nodes.pGetAt(i);
        const std::string text = error->strGetAttribute(VUZ_VALUE_DESCRIPTION, "") + error->strGetAttribute(VUZ_DESCRIPTION, "");
        Errors.strAdd(new TVarovUzaError(error->strGetAttribute(VUZ_VALUE, ""), text), "");
    }
    return true;
}
