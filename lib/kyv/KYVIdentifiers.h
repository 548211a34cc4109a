#pragma once
// The process-wide table of parameter definitions, read from VarovUZA.ID beside the program at the
// first lookup, and the fixed texts of the protocol (frame type names, error codes, units).
// Lookups never raise and never create anything: an identifier the file does not define gives the
// default record (empty name, id 0xFFFF), no choices and no unit.
#include "Sync.h"
#include "ValueTypes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TVarovUzaBase;

// What a lookup tells about one parameter; a default-constructed record is the "not defined" one.
struct _KyvParameterInfo {
    char name[50] = {}; // at most 49 characters, zero-terminated
    uint16_t id = 0xFFFF;
    bool readable = false;
    bool writable = false;
    TKYVValueType type = vtNONE;
};

// Value choices: first the shown description, second the value as decimal text.
using StringPairVector = std::vector<std::pair<std::string, std::string>>;

class TKYVIdentifiers {
public:
    // The shared reader, created empty at the first call.
    static TVarovUzaBase* GetBase();
    // The load lock, held for the whole check-and-load and for every lookup. Never held while the
    // user is told anything: the message may wait for the main thread.
    static TCriticalSection& GetLock();
    // Reads the file while no definition is loaded; when it yields none, tells the user (once per
    // process, after the lock is released) and ends the program through the user-interaction
    // hooks. Any thread; a caller must not hold the load lock.
    static void Load();

    // Changes whenever the definitions are read or reset: what a cache took from the table is
    // stale once this differs from what it was then. Any thread; reads nothing.
    static uint64_t GetTableGeneration() { return TableGeneration.load(std::memory_order_acquire); }

    static int32_t GetIdCount();
    static _KyvParameterInfo GetIdInfo(uint16_t id);
    // In file order; the default record when out of range.
    static _KyvParameterInfo GetIdInfoByIndex(int32_t index);
    static _KyvParameterInfo IdInfoByIndex(int32_t index);
    // Letter case ignored; else the "*** Unknown ID. Update your VAROVUZA.ID file." record.
    static _KyvParameterInfo GetIdInfoByName(const std::string& name);
    static std::string GetIdName(uint16_t id);
    static StringPairVector GetIdChoices(uint16_t id);
    static std::string GetIdUnit(uint16_t id);
    static std::string GetIdFileInfoText();

    // "ACK", "ERROR", "GETVAL", "SETVAL", "VALUE"; "UNKNOWN" for any other type character.
    static std::string PacketTypeName(char type);
    // Exact, letter case significant; 0 for any other text.
    static char PacketTypeFromName(const std::string& name);

    // Tests only: read the table from this file instead of the program's folder (an empty path
    // goes back to the program's folder), and forget everything loaded, including that the
    // missing-file message was shown.
    static void SetFilePathForTesting(const std::string& path);
    static void ResetForTesting();

private:
    // Read inline: every value conversion checks it.
    static inline std::atomic<uint64_t> TableGeneration{0};
    friend void AdvanceTableGeneration();
};

// Text of a protocol error code: "Access denied", "No route to destination", ...
std::string ErrorCodeToString(uint16_t code);
