#include "XMLDamage.h"

TXMLDamage TXMLDamage::EndNotMatching(uint32_t line, std::string_view endLine, const std::string& openName,
                                      uint32_t openLine)
{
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
