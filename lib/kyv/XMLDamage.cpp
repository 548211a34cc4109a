/*
 * Builds the damage records of the line-XML reader, one function for each kind of damage, pairing
 * the line number with a text that quotes the offending line or the open element.
 */
#include "XMLDamage.h"

TXMLDamage TXMLDamage::EndNotMatching(uint32_t line, std::string_view endLine, const std::string& openName,
                                      uint32_t openLine)
{
    // The view is copied into a std::string, so the record does not depend on the reader's text.
    return {line, "the end line " + std::string(endLine) + " does not match <" + openName + "> of line " +
                      std::to_string(openLine)};
}

TXMLDamage TXMLDamage::EndOfNoElement(uint32_t line, std::string_view endLine)
{
    return {line, "the end line " + std::string(endLine) + " closes no element"};
}

TXMLDamage TXMLDamage::EndOfText(uint32_t line, const std::string& openName, uint32_t openLine)
{
    return {line, "the text ends inside <" + openName + "> of line " + std::to_string(openLine)};
}

TXMLDamage TXMLDamage::NoLineOfTheFormat(uint32_t line, std::string_view text)
{
    return {line, "the line " + std::string(text) + " is no tag, end line or value line"};
}

TXMLDamage TXMLDamage::ValueEndNotMatching(uint32_t line, std::string_view text)
{
    return {line, "the value line " + std::string(text) + " does not end with its own name"};
}
