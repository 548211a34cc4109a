#pragma once
// What the user is told about a damaged file of the configuration program: damage of its line XML
// found while it was read (the file then loads in part), and errors of the model's readers, at the
// line of the element they were reading (the file then does not load).
#include "Exception.h"

#include <cstdint>
#include <exception>
#include <string>

class TXMLNode;
struct TXMLDamage;

// An error of a reader, at the line of the innermost element it was reading (0: not known).
class EMElementError : public Exception {
public:
    EMElementError(uint32_t line, std::string message) : Exception(std::move(message)), Line(line) {}
    uint32_t Line;
};

// The error as an EMElementError at the element's line; one that already is keeps its own line,
// the line of an element further in. Its message follows prefix.
EMElementError ElementError(const TXMLNode& element, const std::exception& error, const std::string& prefix = "");

// Runs read; what it raises passes on as ElementError of the element.
template <class Read>
void ReadElement(const TXMLNode& element, const Read& read)
{
    try {
        read();
    } catch (const std::exception& error) {
        throw ElementError(element, error);
    }
}

// "The system file F is damaged at line N: TEXT. Only part of it could be read." (kind "system
// file", "network file" ...); empty when the document was read whole.
std::string FileDamageReport(const std::string& kind, const std::string& path, const TXMLDamage& damage);
// "The system file F could not be read at line N: MESSAGE" (without the line when not known).
std::string FileErrorReport(const std::string& kind, const std::string& path, const std::exception& error);
