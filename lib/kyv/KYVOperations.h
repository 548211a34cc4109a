#pragma once
// The scope of one piece of work on modems: building it connects the communication module,
// with a modem's own connection where the modem has one; destroying it disconnects and puts the
// module's settings back. Build it as a local object around the work, so that leaving the scope,
// also by an exception, disconnects. Lives on the thread that built it; scopes over one module
// do not nest.
#include "KYVConnection.h"
#include "KYVProgressTracker.h"
#include "KYVValue.h"

#include <cstdint>

class TKYVCommModule;

class TKYVOperations {
public:
    // Connects the module with its own settings. Raises Exception for a null module or settings
    // that are not valid, and whatever the module's Connect raises; the module's settings are
    // then as before and it is not connected.
    explicit TKYVOperations(TKYVCommModule* module);
    // As above, with the connection of the modem to be worked on applied first when that
    // connection is the modem's own (cmOwn); a cmNetwork connection is not used.
    TKYVOperations(TKYVCommModule* module, const TKYVConnection& connection);
    ~TKYVOperations();
    TKYVOperations(const TKYVOperations&) = delete;
    TKYVOperations& operator=(const TKYVOperations&) = delete;

    // The serial number (9.652) of the modem at the serial port; the translator's failures pass.
    TKYVValue GetSerialNumber();
    // One value per wanted identifier (their texts are ignored), in order; "[unsupported]" for
    // each that could not be read.
    TdKYVValues GetValues(uint16_t address, const TdKYVValues& wanted, TKYVProgressTracker& progress);
    // Writes every value; gives per value the text the modem reported back, "" where a write
    // failed with an Exception (other failures pass). count does not change the run.
    TdKYVValues SetValues(uint16_t address, int count, TKYVProgressTracker& progress, const TdKYVValues& values);
    // Every value the modem sends, the one that ended the read last; count is the number it
    // announced (0.1; 0 when not a number). A failure of that first read passes.
    TdKYVValues GetAllValues(uint16_t address, TKYVProgressTracker& progress, int& count);
    // The connected module, for single reads and writes inside the scope.
    TKYVCommModule& GetCommModule() const { return *Module; }

private:
    void Connect();

    TKYVCommModule* Module;
    TKYVConnection SavedSettings;
    int32_t ExpectedCount = 0;
};
