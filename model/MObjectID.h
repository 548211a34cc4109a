#pragma once
// Object IDs: "TYPE", the kind digit, the local date and time in the user's short date and long
// time forms, and a number, joined without separators. Views, links and to-do items keep IDs and
// look their objects up again. IDs from files are taken as they stand; only the kind digit (the
// fifth character) is ever read.
//
// Threads: MakeObjectID may be called from any thread (one internal lock).
#include <cstdint>
#include <string>

enum TMObjectType : uint8_t {
    otModem = 0,
    otNetwork = 1,
    otSystem = 2,
    otEvent = 3,
    otLink = 4,
    otCommand = 5,
    otProperty = 6,
    otTrigger = 7,
    otAction = 8,
    otLog = 9
};

// A new ID of that kind. The number is random in 0..32767 from a generator seeded once per
// process; no ID is ever made twice in one process: once a second's 32768 numbers are used up
// (or the clock comes back to a second already used), numbers continue above 32767.
std::string MakeObjectID(TMObjectType kind);
// True when the ID begins with "TYPE" and the kind's digit.
bool IsIDOfType(const std::string& id, TMObjectType kind);
// The fifth character as a digit; 0 (the modem kind) when there is none or it is no digit.
int IDTypeOf(const std::string& id);
// "Modem", "Network", ... "Log"; empty for any other value.
std::string ObjectTypeName(int kind);
