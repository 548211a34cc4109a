/*
 * Turns the words of a kyv command into request frames, then decides for each reply frame which
 * text line it gives and whether it finishes its request. ParseKyvCommand comes first;
 * FormatKyvReply and EndsKyvRequest are then given the same parsed command and read its
 * sub-command again, so nothing about a running command is stored here. Errors travel as text
 * lines, with an empty string for success. The state kept here between calls is the request number
 * generator, which has its own lock.
 */
#include "KyvTextCommand.h"

#include "Exception.h"
#include "KYVPacket.h"
#include "SysUtils.h"
#include "VarovUzaValue.h"

#include <chrono>
#include <mutex>
#include <random>

namespace {


const std::string WRONG_WORD_COUNT = "error Wrong number of parameters for kyv command";
const std::string WRONG_SET_WORD_COUNT = "error Wrong number of parameters for kyv set command";
const std::string INVALID_ID = "error Invalid KYV ID or value name";

// Even numbers from 0 to 0xFFFC: the reply's number is one above. One generator for the whole
// server, seeded once: seeding it anew for every command would cost more than the command.
uint16_t NewRequestID()
{
    static std::mutex lock;
    static std::mt19937 random(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    // Drawing a number changes the generator's state, so two connections must not draw at once.
    std::lock_guard<std::mutex> guard(lock);
    // A draw of 0x10 gives request 0x20 and reply 0x21. The highest draw, 0x7FFE, gives 0xFFFC;
    // one more would give 0xFFFE, with 0xFFFF as its reply number. Numbers are drawn at random, so
    // a repeat is possible.
    return static_cast<uint16_t>(2 * std::uniform_int_distribution<int>(0, 0x7FFE)(random));
}

// The address and FType switches and a fresh request number for every frame of one command.
class TRequestFactory {
public:
    // Reads the switches once, so all frames of an info that matches several names carry the same
    // addresses and FType.
    explicit TRequestFactory(const TTextCommandParser& command)
        : FDAddr(static_cast<uint16_t>(GetSwitchValue("-d", command.Switches))),
          FSAddr(static_cast<uint16_t>(GetSwitchValue("-s", command.Switches))),
          FType(HasSwitch(command, "-w") ? 1 : 0)
    {
    }

    // The frame still lacks its type and parameter, which the caller has to set before queuing it.
    std::unique_ptr<TKYVPacket> NewRequest()
    {
        auto request = std::make_unique<TKYVPacket>();
        request->SetReqID(NewRequestID());
        request->SetDAddr(FDAddr);
        request->SetSAddr(FSAddr);
        request->FType = FType;
        return request;
    }

    // Compares the whole switch, letter case ignored: "-A" counts as "-a", but "-a1" does not.
    // Switches that carry a number, such as "-d5", therefore go through GetSwitchValue.
    static bool HasSwitch(const TTextCommandParser& command, const std::string& name)
    {
        for (const std::string& item : command.Switches) {
            if (SameText(item, name))
                return true;
        }
        return false;
    }

private:
    uint16_t FDAddr;
    uint16_t FSAddr;
    uint8_t FType;
};

// Gives an empty string for a bare "kyv", which matches no sub-command. The word is compared
// exactly with lower-case names.
std::string SubCommand(const TTextCommandParser& command)
{
    return command.Lines.Count() >= 2 ? command.Lines[1] : std::string();
}

// Both send the same request; they differ in how ValueLine writes the replies.
bool IsReadAll(const std::string& subCommand)
{
    return subCommand == "getall" || subCommand == "list";
}

// Lower case by the ANSI code page, so that accented letters of names match either way.
std::string AnsiLowerCase(const std::string& text)
{
    std::string lowered = text;
    for (char& c : lowered) {
        // Where char is signed, bytes from 0x80 up are negative and would miss the ranges below
        // without this cast.
        const auto byte = static_cast<unsigned char>(c);
        // In Windows-1252 most capitals lie 0x20 below their small letters, so 0xC4 becomes 0xE4;
        // 0xD7 is the multiplication sign and stays. The exceptions follow: 0x8A becomes 0x9A, and
        // 0x9F becomes 0xFF.
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7))
            c = static_cast<char>(byte + 0x20);
        else if (byte == 0x8A || byte == 0x8C || byte == 0x8E)
            c = static_cast<char>(byte + 0x10);
        else if (byte == 0x9F)
            c = static_cast<char>(0xFF);
    }
    return lowered;
}

// Queues one GETVAL per definition whose name contains the third word, which the caller has
// checked to be there. No match leaves the list empty without an error.
void ParseInfo(const TTextCommandParser& command, TRequestFactory& factory, TKyvRequestList& requests)
{
    for (const _KyvParameterInfo& info : FindParameterInfos(command.Lines[2])) {
        auto request = factory.NewRequest();
        request->SetType(ptGETVAL);
        request->SetParameterID(info.id);
        requests.push_back(std::move(request));
    }
}

// The SETVAL of a set: the value text must fit the parameter's type exactly, since a fallback
// value would be written to the modem in its place.
std::string BuildSet(const TTextCommandParser& command, uint16_t id, TKYVPacket& request)
{
    // The four words are kyv, set, the name and the value. A value with spaces has to be quoted,
    // otherwise it counts as several words and is refused here.
    if (command.Lines.Count() != 4)
        return WRONG_SET_WORD_COUNT;
    request.SetType(ptSETVAL);
    request.SetParameterID(id);
    TKYVParameter& parameter = *request.GetParameter();
    const std::string& value = command.Lines[3];
    std::string problem;
    if (!parameter.IsExactValueText(value, &problem))
        return "error Invalid value \"" + value + "\" for " + IdentifierToString(id) + ": " + problem;
    parameter.SetValue(value);
    return std::string();
}

std::string BuildSingleRequest(const TTextCommandParser& command, TKYVPacket& request)
{
    const std::string subCommand = SubCommand(command);
    if (IsReadAll(subCommand)) {
        // Reading everything is requested by a SETVAL of a special identifier, not by a GETVAL.
        // This branch precedes the word count check because two words are enough for it.
        request.SetType(ptSETVAL);
        request.SetParameterID(KYV_READ_ALL_ID);
        return std::string();
    }
    if (subCommand != "get" && subCommand != "set")
        return "error Unknown KYV command " + subCommand;
    if (command.Lines.Count() < 3)
        return WRONG_WORD_COUNT;
    const uint16_t id = IdentifierFromText(command.Lines[2]);
    if (id == 0xFFFF)
        return INVALID_ID;
    if (subCommand == "set")
        return BuildSet(command, id, request);
    request.SetType(ptGETVAL);
    request.SetParameterID(id);
    return std::string();
}

std::string ParseRequests(const TTextCommandParser& command, TKyvRequestList& requests)
{
    // A bare "kyv" gives neither an error nor a frame, so callers must cope with an empty list.
    if (command.Lines.Count() < 2)
        return std::string();
    TRequestFactory factory(command);
    if (SubCommand(command) == "info") {
        if (command.Lines.Count() < 3)
            return WRONG_WORD_COUNT;
        ParseInfo(command, factory, requests);
        return std::string();
    }
    auto request = factory.NewRequest();
    const std::string error = BuildSingleRequest(command, *request);
    // On an error the frame is not queued and is freed when this function returns.
    if (error.empty())
        requests.push_back(std::move(request));
    return error;
}

// Gives "RW", "R", "W" or an empty text.
std::string AccessText(const _KyvParameterInfo& info)
{
    return std::string(info.readable ? "R" : "") + (info.writable ? "W" : "");
}

std::string DescriptionLine(TKYVParameter& parameter)
{
    const _KyvParameterInfo info = TKYVIdentifiers::GetIdInfo(parameter.GetID());
    return IdentifierToString(parameter.GetID()) + " \"" + parameter.GetName() + "\" \"" + parameter.GetTypeName() +
        "\" " + AccessText(info) + " VALUE: \"" + parameter.GetValue() + "\" ";
}

// Writes the same VALUE differently by sub-command: getall gives identifier and value, list and
// info the full description, get and set "value 5". A set thus shows the value from the modem's
// reply, not the one typed.
std::string ValueLine(TKYVPacket& reply, const std::string& subCommand)
{
    TKYVParameter& parameter = *reply.GetParameter();
    if (subCommand == "getall")
        return IdentifierToString(parameter.GetID()) + " " + parameter.GetValue();
    if (subCommand == "list" || subCommand == "info")
        return DescriptionLine(parameter);
    if (subCommand == "get" || subCommand == "set")
        return "value " + parameter.GetValue();
    return std::string();
}

} // namespace

std::string ParseKyvCommand(const TTextCommandParser& command, TKyvRequestList& requests)
{
    requests.clear();
    std::string error;
    try {
        error = ParseRequests(command, requests);
    } catch (const std::exception& failure) {
        error = std::string("error ") + failure.what();
    } catch (...) {
        error = "error Unknown exception while parsing the kyv command";
    }
    // An exception may come after some frames of an info were queued; clearing them keeps a failed
    // command from being sent in part.
    if (!error.empty())
        requests.clear();
    return error;
}

std::string FormatKyvReply(TKYVPacket& reply, const TTextCommandParser& command)
{
    const std::string subCommand = SubCommand(command);
    switch (reply.Type) {
    case ptVALUE:
        return ValueLine(reply, subCommand);
    case ptACK:
        return TRequestFactory::HasSwitch(command, "-a") ? "ack " + reply.GetText() : std::string();
    case ptERROR:
        // An info can ask for several parameters, so one the modem refuses is left out instead of
        // putting an error line among the others. EndsKyvRequest still counts that reply as the
        // end of its request.
        return subCommand == "info" ? std::string()
                                    : "error Modem returned KYV Error: " + ErrorCodeToString(reply.GetErrorCode());
    default:
        return std::string();
    }
}

bool EndsKyvRequest(const TKYVPacket& reply, const TTextCommandParser& command)
{
    if (reply.Type == ptERROR)
        return true;
    // An ACK leaves the request open, as its VALUE is still to come.
    if (reply.Type != ptVALUE)
        return false;
    // For get, set and info the first VALUE ends the request, and the parameter is not looked at.
    return !IsReadAll(SubCommand(command)) || reply.GetParameter()->GetID() == KYV_END_OF_LIST_ID;
}

bool IsReadAllCommand(const TTextCommandParser& command) { return IsReadAll(SubCommand(command)); }

uint16_t IdentifierFromText(const std::string& text)
{
    uint16_t id = 0xFFFF;
    try {
        id = StringToIdentifier(text);
    } catch (const EConvertError&) {
        id = 0xFFFF;
    }
    // The name lookup runs only when the text gave no usable identifier. BuildSingleRequest takes
    // 0xFFFF as its sign that both ways failed.
    return id != 0xFFFF ? id : TKYVIdentifiers::GetIdInfoByName(text).id;
}

std::vector<_KyvParameterInfo> FindParameterInfos(const std::string& text)
{
    std::vector<_KyvParameterInfo> found;
    // Without this return an empty text would match all names, since find gives position 0 for it,
    // and info would query every parameter.
    if (text.empty())
        return found;
    const std::string part = AnsiLowerCase(text);
    const int32_t count = TKYVIdentifiers::GetIdCount();
    for (int32_t index = 0; index < count; ++index) {
        const _KyvParameterInfo info = TKYVIdentifiers::GetIdInfoByIndex(index);
        if (AnsiLowerCase(info.name).find(part) != std::string::npos)
            found.push_back(info);
    }
    return found;
}

// Reads the value back from the request's parameter, as there is no reply to take it from. The
// parameter is tested for null before it is used.
std::string UnansweredSetLine(TKYVPacket& request, const TTextCommandParser& command)
{
    if (SubCommand(command) != "set" || request.GetDAddr() != KYV_BROADCAST_ADDRESS || request.Type != ptSETVAL ||
        !request.GetParameter())
        return std::string();
    return "value " + request.GetParameter()->GetValue();
}
