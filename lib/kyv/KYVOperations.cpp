/*
 * Wraps one connected session with a modem: the constructors save the module's settings and
 * connect, the methods read and write values through the module, and the destructor disconnects
 * and restores the settings. The list methods absorb failures of single values, whereas a failed
 * connect undoes its own changes and is passed on.
 */
#include "KYVOperations.h"

#include "Exception.h"
#include "KYVCommModule.h"
#include "SysUtils.h"

namespace {

// The dotted form puts the part before the dot in the top four bits and the rest in the lower
// twelve: 9 * 4096 + 652 = 37516 = 0x928C.
constexpr uint16_t kSerialNumberId = 0x928C; // 9.652
constexpr uint16_t kValueCountId = 0x0001;   // 0.1: how many values a read-all sends
constexpr char kUnsupported[] = "[unsupported]";

TKYVCommModule* CheckedModule(TKYVCommModule* module)
{
    if (!module)
        throw Exception("NULL CommModule given to TKYVOperations()");
    return module;
}

} // namespace

// Module is declared before SavedSettings, so CheckedModule rejects a null pointer before
// module->Connection is read; the order of the two members must stay.
TKYVOperations::TKYVOperations(TKYVCommModule* module)
    : Module(CheckedModule(module)), SavedSettings(module->Connection)
{
    Connect();
}

TKYVOperations::TKYVOperations(TKYVCommModule* module, const TKYVConnection& connection)
    : Module(CheckedModule(module)), SavedSettings(module->Connection)
{
    if (connection.ConnectionMode == cmOwn)
        Module->SetConnection(connection);
    Connect();
}

TKYVOperations::~TKYVOperations()
{
    Module->Disconnect();
    Module->SetConnection(SavedSettings);
}

void TKYVOperations::Connect()
{
    try {
        if (!Module->Connection.IsValid())
            throw Exception("Connection settings are not valid");
        TKYVDummyProgress progress;
        try {
            Module->Connect(false, progress);
        } catch (...) {
            // A link opened before the failure must not outlive the scope that never was.
            Module->Disconnect();
            throw;
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the settings have
        // to be put back here.
        Module->SetConnection(SavedSettings);
        throw;
    }
}

TKYVValue TKYVOperations::GetSerialNumber()
{
    return TKYVValue(kSerialNumberId, Module->GetValue(0, kSerialNumberId));
}

TdKYVValues TKYVOperations::GetValues(uint16_t address, const TdKYVValues& wanted, TKYVProgressTracker& progress)
{
    TdKYVValues values;
    values.reserve(wanted.size());
    for (const TKYVValue& value : wanted) {
        // Step stands outside the try, so an exception from it ends the whole run instead of
        // marking one value.
        progress.Step("Getting values");
        std::string text;
        try {
            text = Module->GetValue(address, value.Id);
        } catch (...) {
            // Whatever went wrong, the list goes on; the caller sees the value as unsupported.
            text = kUnsupported;
        }
        values.emplace_back(value.Id, std::move(text));
    }
    return values;
}

TdKYVValues TKYVOperations::SetValues(uint16_t address, int /*count*/, TKYVProgressTracker& progress, const TdKYVValues& values)
{
    TdKYVValues replies;
    replies.reserve(values.size());
    for (const TKYVValue& value : values) {
        progress.Step();
        std::string reply;
        try {
            reply = Module->SetValueReply(address, value.Id, value.Value);
        } catch (const Exception&) {
            // No reply for this value; the next is written all the same.
        }
        replies.emplace_back(value.Id, std::move(reply));
    }
    return replies;
}

TdKYVValues TKYVOperations::GetAllValues(uint16_t address, TKYVProgressTracker& progress, int& count)
{
    ExpectedCount = StrToIntDef(Module->GetValue(address, kValueCountId), 0);
    Module->GetAllValues(address, true);
    count = ExpectedCount;
    progress.SetMax(ExpectedCount);
    TdKYVValues values;
    // The end flag set by ReadNextValue stops the loop, not the announced count, so the list can
    // be shorter or longer than count, and even with a count of 0 one value is read.
    for (bool end = false; !end;) {
        values.push_back(Module->ReadNextValue(end));
        progress.Step();
    }
    return values;
}
