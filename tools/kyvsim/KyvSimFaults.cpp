/*
 * Reads fault texts such as "late=5000" into the fields of a TKyvSimFaults. ApplyKyvSimFault
 * splits a text into name and value and picks the branch for the name; helpers check the value
 * before it is stored. Refusals go through Refuse, so that the message quotes the whole text.
 * Apart from "none", a text leaves the fields of other faults alone, so several texts build up one
 * set and their order matters.
 */
#include "KyvSimFaults.h"

#include "Exception.h"
#include "KyvSimNetwork.h"
#include "SysUtils.h"

// The length is spelled out because the first byte is zero: built from the bare literal, the
// string would end there and be empty.
const std::string KyvSimGarbageBytes("\x00\xFF\x55\x7E noise \x13\x11", 13);

namespace {

constexpr int32_t kMaxMilliseconds = 3600 * 1000;

struct FaultText {
    std::string Name;
    std::string Value; // empty when the text has no "="
    // Tells "garbage" from "garbage=": both leave Value empty, but RequireNoValue refuses the
    // second.
    bool HasValue = false;
};

FaultText SplitFaultText(const std::string& text)
{
    FaultText fault;
    const size_t equals = text.find('=');
    // Only the name is lower-cased; the value keeps its case for the helper that reads it. " Late
    // = 5000 " gives the name "late" and the value "5000".
    fault.Name = LowerCase(Trim(text.substr(0, equals)));
    if (equals != std::string::npos) {
        fault.Value = Trim(text.substr(equals + 1));
        fault.HasValue = true;
    }
    return fault;
}

// Marked noreturn because IdentifierOf ends its catch block with this call and has no value to
// return there.
[[noreturn]] void Refuse(const std::string& text, const std::string& why)
{
    throw Exception("Fault \"" + text + "\": " + why);
}

// The number is one part of the fault text, which is passed along for the message. The range check
// comes before the callers' casts, so a code up to 0xFFFF fits its uint16_t.
int32_t NumberOf(const std::string& text, const std::string& number, int32_t lowest, int32_t highest)
{
    int32_t value = 0;
    if (!TryStrToInt(number, value) || value < lowest || value > highest)
        Refuse(text, "\"" + number + "\" is not a number from " + IntToStr(lowest) + " to " + IntToStr(highest));
    return value;
}

// "A" or "A:B"; B stays empty without a colon.
std::pair<std::string, std::string> SplitAtColon(const std::string& value)
{
    const size_t colon = value.find(':');
    if (colon == std::string::npos)
        return {value, ""};
    return {value.substr(0, colon), value.substr(colon + 1)};
}

void RequireValue(const FaultText& fault, const std::string& text)
{
    if (!fault.HasValue || fault.Value.empty())
        Refuse(text, "a value is needed (" + fault.Name + "=...)");
}

void RequireNoValue(const FaultText& fault, const std::string& text)
{
    if (fault.HasValue)
        Refuse(text, fault.Name + " takes no value");
}

// "bad-checksum" gives 1, which means every frame; "bad-checksum=3" gives every third, and "=0"
// switches the fault off.
int32_t CountOrOne(const FaultText& fault, const std::string& text)
{
    return fault.HasValue ? NumberOf(text, fault.Value, 0, 1000000) : 1;
}

void ApplyError(const FaultText& fault, const std::string& text, TKyvSimFaults& faults)
{
    RequireValue(fault, text);
    const auto [code, identifier] = SplitAtColon(fault.Value);
    faults.ErrorCode = static_cast<uint16_t>(NumberOf(text, code, 0, 0xFFFF));
    // Reset first, so that "error=2" after "error=4:1.57" applies to every request instead of
    // keeping the earlier parameter.
    faults.ErrorIdentifier = 0xFFFF;
    if (!identifier.empty()) {
        // KyvSimIdentifier knows nothing of the fault text, so its message is wrapped in one that
        // quotes it.
        try {
            faults.ErrorIdentifier = KyvSimIdentifier(identifier);
        } catch (const Exception& e) {
            Refuse(text, e.Message);
        }
    }
}

uint16_t IdentifierOf(const FaultText& fault, const std::string& text)
{
    RequireValue(fault, text);
    try {
        return KyvSimIdentifier(fault.Value);
    } catch (const Exception& e) {
        Refuse(text, e.Message);
    }
}

void ApplySplit(const FaultText& fault, const std::string& text, TKyvSimFaults& faults)
{
    RequireValue(fault, text);
    const auto [size, gap] = SplitAtColon(fault.Value);
    faults.SplitPieceSize = NumberOf(text, size, 0, 0xFFFF);
    // "split=3:20" pauses 20 ms between pieces of 3 bytes, "split=3" pauses 50 ms. KyvSimFaultHelp
    // states this default too, so change both together.
    faults.SplitGapMs = gap.empty() ? 50 : NumberOf(text, gap, 0, kMaxMilliseconds);
}

int32_t Milliseconds(const FaultText& fault, const std::string& text)
{
    RequireValue(fault, text);
    return NumberOf(text, fault.Value, 0, kMaxMilliseconds);
}

void ApplyReadAllCut(const FaultText& fault, const std::string& text, TKyvSimFaults& faults)
{
    RequireValue(fault, text);
    const auto [count, end] = SplitAtColon(fault.Value);
    // The value has not been lower-cased yet, so "3:END" is accepted through LowerCase here. Any
    // other word after the colon is refused rather than ignored.
    if (!end.empty() && LowerCase(end) != "end")
        Refuse(text, "\"" + end + "\" is not \"end\"");
    // Zero is a real setting, a break before the first value. The negative "never" cannot be given
    // here; "none" brings it back.
    faults.ReadAllCutAfter = NumberOf(text, count, 0, 0xFFFF);
    faults.ReadAllCutEnds = !end.empty();
}

} // namespace

void ApplyKyvSimFault(const std::string& text, TKyvSimFaults& faults)
{
    const FaultText fault = SplitFaultText(text);
    if (fault.Name == "none") {
        RequireNoValue(fault, text);
        // Assigning a fresh object restores the defaults, including those that are not zero, such
        // as ReadAllCutAfter at -1. It is also the one way to switch off silent, garbage and
        // ack-first, whose branches only set true.
        faults = TKyvSimFaults();
    } else if (fault.Name == "silent") {
        RequireNoValue(fault, text);
        faults.Silent = true;
    } else if (fault.Name == "error") {
        ApplyError(fault, text, faults);
    } else if (fault.Name == "bad-checksum") {
        faults.BadChecksumEvery = CountOrOne(fault, text);
    } else if (fault.Name == "garbage") {
        RequireNoValue(fault, text);
        faults.Garbage = true;
    } else if (fault.Name == "split") {
        ApplySplit(fault, text, faults);
    } else if (fault.Name == "late") {
        faults.LateReplyMs = Milliseconds(fault, text);
    } else if (fault.Name == "wrong-reqid") {
        faults.WrongReqIDEvery = CountOrOne(fault, text);
    } else if (fault.Name == "ack-first") {
        RequireNoValue(fault, text);
        faults.AckBeforeValue = true;
    } else if (fault.Name == "unsolicited") {
        faults.UnsolicitedIntervalMs = Milliseconds(fault, text);
    } else if (fault.Name == "read-all-cut") {
        ApplyReadAllCut(fault, text, faults);
    } else if (fault.Name == "refuse-value") {
        faults.RefuseValueOf = IdentifierOf(fault, text);
    } else {
        Refuse(text, "unknown fault (see --help)");
    }
}

// Written by hand beside the branches of ApplyKyvSimFault; a fault added there does not show up
// here by itself.
std::string KyvSimFaultHelp()
{
    return "    silent             never answer\n"
           "    error=CODE[:ID]    answer with an ERROR frame of CODE (2 Access denied, 3 No route\n"
           "                       to destination, 4 Unsupported KYV ID, 5 Protocol Error), for every\n"
           "                       request or only for parameter ID (g.n or name)\n"
           "    bad-checksum[=N]   break the checksum of every Nth frame sent (default every frame)\n"
           "    garbage            write stray bytes before every frame\n"
           "    split=SIZE[:GAP]   write frames in pieces of SIZE bytes, GAP ms apart (default 50)\n"
           "    late=MS            answer MS later than usual\n"
           "    wrong-reqid[=N]    give every Nth frame sent a ReqID that matches no request\n"
           "    ack-first          send an ACK at once, before the answer\n"
           "    unsolicited=MS     send the Alarm Status (1.57) as a VALUE nobody asked for every MS\n"
           "                       (ReqID FFFF, to address 0)\n"
           "    read-all-cut=N[:end]  break a read-all off after N values, without the end of the\n"
           "                       list (with :end, the end of the list follows them)\n"
           "    refuse-value=ID    answer a SETVAL of parameter ID with the value the modem keeps\n"
           "    none               switch every fault off\n";
}

// {"garbage", "none", "late=100"} leaves just the late reply. The first text that cannot be read
// raises, and no set is returned.
TKyvSimFaults KyvSimFaultsFrom(const std::vector<std::string>& texts)
{
    TKyvSimFaults faults;
    for (const std::string& text : texts)
        ApplyKyvSimFault(text, faults);
    return faults;
}
