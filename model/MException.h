#pragma once
// The configuration model's own exception: a message and nothing else. The version 1.0 readers
// raise it with "Invalid file".
#include "Exception.h"

class TMException : public Exception {
public:
    explicit TMException(std::string message) : Exception(std::move(message)) {}
};
