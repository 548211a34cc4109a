/*
 * Talks to the serial server in single text lines sent and read through the module. Each request
 * builds a "kyv" command from the verb, the address switches, the identifier and, for writes, a
 * quoted value, then reads the answer line. An answer starting with "value" yields the text behind
 * it, and other answers to GetValue and SetValue become one of three exceptions. Commands and
 * answers are matched by order alone, so an answer left unread would be taken for that of the next
 * command.
 */
#include "MTextTrans.h"

#include "KYVCommModule.h"
#include "KYVPacket.h"
#include "MainThreadWait.h"
#include "SysUtils.h"
#include "VarovUzaValue.h"

namespace {

bool HoldsControlCharacter(const std::string& text)
{
    // The unsigned type matters: as signed char, bytes from 0x80 up would be negative and count as
    // control characters.
    for (unsigned char c : text) {
        if (c < 0x20)
            return true;
    }
    return false;
}

void CheckCommandWord(const std::string& text, const std::string& what, bool blanksAllowed)
{
    if (HoldsControlCharacter(text))
        throw Exception(what + " must not hold control characters");
    if (!blanksAllowed && text.find(' ') != std::string::npos)
        throw Exception(what + " must not hold blanks");
}

// The value in double quotes, its own quotes doubled as the server reads them.
std::string QuotedValue(const std::string& value)
{
    // Blanks are fine inside the quotes, but a line break would end the command early and start
    // another.
    CheckCommandWord(value, "A value sent to a modem", true);
    std::string quoted = "\"";
    // For example, 5" pipe becomes "5"" pipe".
    for (char c : value) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

// The text behind "value" and one blank.
std::string ValueText(const std::string& line)
{
    // "value 12" gives "12"; a bare "value" gives an empty text.
    return line.size() > 6 ? line.substr(6) : std::string();
}

[[noreturn]] void RaiseForReply(const std::string& line)
{
    // A line holding "error" anywhere is an error answer; an empty line means that nothing was
    // read.
    if (line.find("error") != std::string::npos)
        throw ErrorResponseException(line);
    if (line.empty())
        throw NoResponseException();
    throw UnexpectedResponseException(line);
}

} // namespace

ErrorResponseException::ErrorResponseException(const std::string& reply) : Exception("Error Response Received " + reply) {}

UnexpectedResponseException::UnexpectedResponseException(const std::string& reply)
    : Exception("Unexpected Response Received " + reply)
{
}

NoResponseException::NoResponseException() : Exception("No Response Received ") {}

std::string OpenCommandLine(const TKYVConnection& connection)
{
    CheckCommandWord(connection.SerialPort, "The serial port name", false);
    CheckCommandWord(connection.SerialBPS, "The serial port speed", true);
    CheckCommandWord(connection.SerialSettings, "The serial port settings", true);
    return "open " + connection.SerialPort + " " + connection.SerialBPS + " " + connection.SerialSettings;
}

void TMTextTrans::Prepare()
{
    Log("Preparing TEXT mode communication");
    // The first refusal is dropped and the port tried once more after OpenRetryDelay; only the
    // second answer is reported.
    if (Module->Open().starts_with("opened"))
        return;
    PauseKeepingMainThreadAlive(Module->OpenRetryDelay);
    const std::string reply = Module->Open();
    if (!reply.starts_with("opened"))
        throw Exception(reply);
}

// The result brings its own blanks at both ends, since callers join verb and identifier directly
// to it. Address 12 with MasterAddress 5 gives " -d12 -s5 " offline and " -d12 -s5 -w " online;
// cmOwn gives a single blank.
std::string TMTextTrans::SwitchText(uint16_t address) const
{
    const TKYVConnection& c = Module->Connection;
    if (c.ConnectionMode == cmOwn)
        return " ";
    // As in the frame translator, a request to address 0 also has source 0.
    const uint16_t source = address == 0 ? 0 : c.MasterAddress;
    return " -d" + IntToStr(address) + " -s" + IntToStr(source) + " " + (c.Online ? "-w " : "");
}

std::string TMTextTrans::SetCommand(const std::string& verb, uint16_t address, uint16_t id, const std::string& value) const
{
    return verb + SwitchText(address) + IdentifierToString(id) + " " + QuotedValue(value);
}

std::string TMTextTrans::GetValue(uint16_t address, uint16_t id)
{
    Module->SendTextLine("kyv get" + SwitchText(address) + IdentifierToString(id));
    std::string line = Module->ReadTextLine();
    // A prompt or other leftovers may stand before "value"; an error line that merely mentions
    // "value" (the server's "error Invalid KYV ID or value name") stays an error.
    const size_t at = line.find("value");
    // For "# value 7" the word is found at 2, "# " is cut off and the result is "7". With "error"
    // in front of it the line stays whole and raises ErrorResponseException.
    if (at != std::string::npos && at > 0 && line.substr(0, at).find("error") == std::string::npos)
        line.erase(0, at);
    if (line.starts_with("value"))
        return ValueText(line);
    RaiseForReply(line);
}

std::string TMTextTrans::SetValue(uint16_t address, uint16_t id, const std::string& value)
{
    Module->SendTextLine(SetCommand("kyv set", address, id, value));
    const std::string line = Module->ReadTextLine();
    if (line.starts_with("value"))
        return ValueText(line);
    // One more line is read and dropped before raising; the exception still reports the first
    // line.
    Module->ReadTextLine();
    RaiseForReply(line);
}

void TMTextTrans::SendValue(uint16_t address, uint16_t id, const std::string& value)
{
    Module->SendTextLine(SetCommand("kyv set ", address, id, value));
    // The answer is read only to take it off the line, so that the next command does not get it.
    Module->ReadTextLine();
}

TdKYVValues TMTextTrans::GetAllValues(uint16_t address, bool startOnly)
{
    Module->SendTextLine("kyv getall -q" + SwitchText(address));
    bool end = false;
    // This line is no list entry and is dropped. If it is empty, end is already true and the list
    // stays empty.
    ReadNextValue(end); // the answer to the start of the read-all
    TdKYVValues values;
    if (startOnly)
        return values;
    // The entry that sets end is added to the list too.
    while (!end)
        values.push_back(ReadNextValue(end));
    return values;
}

TKYVValue TMTextTrans::ReadNextValue(bool& end)
{
    const std::string line = Module->ReadTextLine();
    if (line.empty()) {
        end = true;
        return TKYVValue();
    }
    // Only the first blank separates, so "0.12 ab cd" gives identifier text "0.12" and value "ab
    // cd". Without a blank the whole line is the identifier and the value is empty.
    const size_t blank = line.find(' ');
    const std::string idText = line.substr(0, blank);
    const std::string valueText = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    const TKYVValue value(StringToIdentifier(idText), valueText);
    end = value.Id == KYV_END_OF_LIST_ID;
    return value;
}
