#pragma once
// The class library's exception base: every failure shown to the user carries its text in Message.
#include <stdexcept>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

// Raised by text-to-number and date conversions that cannot read their input.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
