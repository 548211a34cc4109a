#include "KYVIdentifiers.h"

#include "SysUtils.h"
#include "TiraxBase.h"
#include "UserInteraction.h"
#include "VarovUzaBase.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

// Marks the table as read again or reset; the one writer of the generation.
void AdvanceTableGeneration();

namespace {

constexpr char kFileName[] = "VarovUZA.ID";
constexpr char kUnknownName[] = "*** Unknown ID. Update your VAROVUZA.ID file.";

// Lookups go through these indexes instead of walking the definitions; both point at the first
// definition of an identifier or (lowered) name, as a walk in file order would find it.
struct TTableIndex {
    std::unordered_map<uint16_t, const TVarovUzaValue*> byId;
    std::unordered_map<std::string, uint32_t> byName;
    std::string filePathForTesting;
    bool missingFileShown = false;
};

TTableIndex& Index()
{
    static TTableIndex index;
    return index;
}

void CopyName(const std::string& name, char (&target)[sizeof(_KyvParameterInfo::name)])
{
    // Longer names are cut: the record holds at most 49 characters.
    const size_t length = std::min(name.size(), sizeof target - 1);
    std::memcpy(target, name.data(), length);
    target[length] = '\0';
}

_KyvParameterInfo MakeInfo(const TVarovUzaValue* definition)
{
    _KyvParameterInfo info;
    if (!definition)
        return info;
    CopyName(definition->Name, info.name);
    info.id = definition->GetId();
    info.type = definition->Type;
    info.readable = definition->Readable;
    info.writable = definition->Writable;
    return info;
}

void RebuildIndex(const TVarovUzaValueList& values)
{
    TTableIndex& index = Index();
    index.byId.clear();
    index.byName.clear();
    for (uint32_t i = 0; i < values.u32GetCount(); ++i) {
        const TVarovUzaValue* definition = values.pGetAt(i);
        index.byId.emplace(StringToIdentifier(definition->IdText), definition);
        index.byName.emplace(LowerCase(MakeInfo(definition).name), i);
    }
    if (values.u32GetCount() > 0)
        AdvanceTableGeneration();
}

std::string IdentifierFilePath()
{
    const std::string& forTesting = Index().filePathForTesting;
    if (!forTesting.empty())
        return forTesting;
    try {
        return TiraxBase::GetProgramPath() + kFileName;
    } catch (const std::exception&) {
        return ""; // no program folder: the file counts as missing
    }
}

const TVarovUzaValue* FindDefinition(uint16_t id)
{
    const auto& byId = Index().byId;
    const auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second;
}

// Reads the file while no definition is loaded; the caller holds the load lock. True when the
// caller is the one to tell the user that the file is missing: once per process, because the
// program is ending, and asking again at every lookup until it has would only stack up messages.
bool LoadUnderLock()
{
    TVarovUzaBase* base = TKYVIdentifiers::GetBase();
    if (base->Values.u32GetCount() == 0) {
        base->bLoadFile(IdentifierFilePath());
        RebuildIndex(base->Values);
    }
    if (base->Values.u32GetCount() > 0 || Index().missingFileShown)
        return false;
    Index().missingFileShown = true;
    return true;
}

// Never under the load lock: the Qt hooks show the message on the main thread while this thread
// waits, and a lookup on the main thread meanwhile would wait for the lock for ever.
void TellMissingFile()
{
    TiraxBase::ShowInfoMessage(std::string("The file VarovUZA.ID was not found in the program directory.") + "\r\n" +
                               "Please re-install the software.");
    GetUserInteraction().EndApplication();
}

// Runs a lookup on the loaded table under the load lock, so that a reset or a load on another
// thread never changes the definitions underneath it.
template <class Lookup>
auto LoadedLookup(Lookup lookup)
{
    bool tellMissingFile = false;
    auto result = [&] {
        std::lock_guard<TCriticalSection> guard(TKYVIdentifiers::GetLock());
        tellMissingFile = LoadUnderLock();
        return lookup(*TKYVIdentifiers::GetBase());
    }();
    if (tellMissingFile)
        TellMissingFile();
    return result;
}

} // namespace

void AdvanceTableGeneration()
{
    TKYVIdentifiers::TableGeneration.fetch_add(1, std::memory_order_acq_rel);
}

TVarovUzaBase* TKYVIdentifiers::GetBase()
{
    static TVarovUzaBase base;
    return &base;
}

TCriticalSection& TKYVIdentifiers::GetLock()
{
    // Never freed: a lookup made while static objects are destroyed still finds it.
    static TCriticalSection* lock = new TCriticalSection;
    return *lock;
}

void TKYVIdentifiers::Load()
{
    bool tellMissingFile = false;
    {
        std::lock_guard<TCriticalSection> guard(GetLock());
        tellMissingFile = LoadUnderLock();
    }
    if (tellMissingFile)
        TellMissingFile();
}

int32_t TKYVIdentifiers::GetIdCount()
{
    return LoadedLookup([](const TVarovUzaBase& base) { return static_cast<int32_t>(base.Values.u32GetCount()); });
}

_KyvParameterInfo TKYVIdentifiers::GetIdInfo(uint16_t id)
{
    return LoadedLookup([id](const TVarovUzaBase&) { return MakeInfo(FindDefinition(id)); });
}

_KyvParameterInfo TKYVIdentifiers::GetIdInfoByIndex(int32_t index)
{
    return LoadedLookup([index](const TVarovUzaBase& base) {
        return index < 0 ? _KyvParameterInfo() : MakeInfo(base.Values.pGetAt(static_cast<uint32_t>(index)));
    });
}

_KyvParameterInfo TKYVIdentifiers::IdInfoByIndex(int32_t index)
{
    return GetIdInfoByIndex(index);
}

_KyvParameterInfo TKYVIdentifiers::GetIdInfoByName(const std::string& name)
{
    return LoadedLookup([&name](const TVarovUzaBase& base) {
        const auto& byName = Index().byName;
        const auto found = byName.find(LowerCase(name));
        if (found != byName.end())
            return MakeInfo(base.Values.pGetAt(found->second));
        _KyvParameterInfo unknown;
        CopyName(kUnknownName, unknown.name);
        return unknown;
    });
}

std::string TKYVIdentifiers::GetIdName(uint16_t id)
{
    return GetIdInfo(id).name;
}

StringPairVector TKYVIdentifiers::GetIdChoices(uint16_t id)
{
    return LoadedLookup([id](const TVarovUzaBase&) {
        StringPairVector choices;
        const TVarovUzaValue* definition = FindDefinition(id);
        if (!definition)
            return choices;
        const TVarovUzaStaticChoises& list = definition->StaticChoises;
        for (uint32_t i = 0; i < list.Choises.u32GetCount(); ++i) {
            const TVarovUzaStaticChoise* choice = list.GetChoise(i);
            choices.emplace_back(choice->Description.strGetString(),
                                 IntToStr(static_cast<int32_t>(choice->Value.u32GetValue())));
        }
        return choices;
    });
}

std::string TKYVIdentifiers::GetIdUnit(uint16_t id)
{
    switch (id) {
    case 0x1020:
    case 0x1052:
    case 0x1053:
        return "C";
    case 0x1021:
    case 0x1050:
    case 0x1051:
        return "V";
    case 0x1037:
    case 0x106F:
        return "dBm";
    default:
        return "";
    }
}

std::string TKYVIdentifiers::GetIdFileInfoText()
{
    return LoadedLookup([](const TVarovUzaBase& base) {
        const TVarovUzaFileInfo& info = base.FileInfo;
        // A byte-wise text comparison, as the header holds its counts as texts.
        if (info.IdCount > "0")
            return "KYV ID File Version: " + info.Version + " Number of ID:s" + info.IdCount + " Creation date:"
                   + info.CreationDate + " Modification date:" + info.ModificationDate;
        return "KYV ID File not found, using header. Number of values: " + IntToStr(base.Values.u32GetCount());
    });
}

std::string TKYVIdentifiers::PacketTypeName(char type)
{
    switch (type) {
    case '"':
        return "ACK";
    case '+':
        return "ERROR";
    case ':':
        return "GETVAL";
    case 'E':
        return "SETVAL";
    case 'M':
        return "VALUE";
    default:
        return "UNKNOWN";
    }
}

char TKYVIdentifiers::PacketTypeFromName(const std::string& name)
{
    for (const char type : {'"', '+', ':', 'E', 'M'})
        if (name == PacketTypeName(type))
            return type;
    return 0;
}

void TKYVIdentifiers::SetFilePathForTesting(const std::string& path)
{
    std::lock_guard<TCriticalSection> guard(GetLock());
    Index().filePathForTesting = path;
}

void TKYVIdentifiers::ResetForTesting()
{
    std::lock_guard<TCriticalSection> guard(GetLock());
    TVarovUzaBase* base = GetBase();
    base->Values.vClear();
    base->Errors.vClear();
    base->Document.Clear();
    base->Protector.Clear();
    base->FileInfo = TVarovUzaFileInfo();
    Index().byId.clear();
    Index().byName.clear();
    Index().missingFileShown = false;
    AdvanceTableGeneration();
}

std::string ErrorCodeToString(uint16_t code)
{
    switch (code) {
    case 1:
        return "Command was deleted";
    case 2:
        return "Access denied";
    case 3:
        return "No route to destination";
    case 4:
        return "Unsupported KYV ID";
    case 5:
        return "Protocol Error";
    case 0xFFFF:
        return "No error";
    default:
        return "Unknown KYV Error";
    }
}
