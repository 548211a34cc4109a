#pragma once
// The translator of a communication module: turns value requests into the language of the
// connection (text commands of the serial server, or frames on a direct port).
#include "KYVValue.h"

#include <cstdint>
#include <string>

class TKYVCommModule;

class TMBaseTrans {
public:
    // The module is not owned; it owns the translator.
    explicit TMBaseTrans(TKYVCommModule* module);
    virtual ~TMBaseTrans() = default;
    TMBaseTrans(const TMBaseTrans&) = delete;
    TMBaseTrans& operator=(const TMBaseTrans&) = delete;

    // Runs right after the link is open; raises when the link cannot serve requests.
    virtual void Prepare() = 0;
    // Writes one parameter and returns the value the modem reports back.
    virtual std::string SetValue(uint16_t address, uint16_t id, const std::string& value) = 0;
    virtual std::string GetValue(uint16_t address, uint16_t id) = 0;
    // Starts reading every value of a modem; with startOnly the caller reads them with
    // ReadNextValue and the list is empty.
    virtual TdKYVValues GetAllValues(uint16_t address, bool startOnly) = 0;
    virtual TKYVValue ReadNextValue(bool& end) = 0;
    // Writes one parameter without returning the reply.
    virtual void SendValue(uint16_t address, uint16_t id, const std::string& value) = 0;

protected:
    // A plain entry in the module's traffic log.
    void Log(const std::string& text);

    TKYVCommModule* Module;
};
