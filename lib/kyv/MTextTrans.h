#pragma once
// The client side of the serial server's text command protocol: "open" and the "kyv" commands,
// each sent after the server's prompt, and their one-line answers.
#include "Exception.h"
#include "KYVConnection.h"
#include "MBaseTrans.h"

// The server or the modem answered with an error line.
class ErrorResponseException : public Exception {
public:
    explicit ErrorResponseException(const std::string& reply);
};

// An answer that is neither a value nor an error.
class UnexpectedResponseException : public Exception {
public:
    explicit UnexpectedResponseException(const std::string& reply);
};

// No answer within two read time-outs.
class NoResponseException : public Exception {
public:
    NoResponseException();
};

class TMTextTrans : public TMBaseTrans {
public:
    using TMBaseTrans::TMBaseTrans;

    // Opens the connection's serial port, trying twice; raises Exception with the server's
    // second answer.
    void Prepare() override;
    std::string SetValue(uint16_t address, uint16_t id, const std::string& value) override;
    std::string GetValue(uint16_t address, uint16_t id) override;
    TdKYVValues GetAllValues(uint16_t address, bool startOnly) override;
    // Ends at the value of identifier 0.4095 or when no line comes.
    TKYVValue ReadNextValue(bool& end) override;
    void SendValue(uint16_t address, uint16_t id, const std::string& value) override;

private:
    std::string SwitchText(uint16_t address) const;
    std::string SetCommand(const std::string& verb, uint16_t address, uint16_t id, const std::string& value) const;
};

// "open <port> <speed> <settings>" for the connection's serial port. Raises Exception when the
// port name holds a blank or any of the three a control character: a line break would send a
// command of its own, a blank would shift the words.
std::string OpenCommandLine(const TKYVConnection& connection);
