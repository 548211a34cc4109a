/*
 * Turns reader errors and XML damage into sentences for the user, carrying the line number outward
 * through nested ReadElement calls.
 */
#include "MFileDamage.h"

#include "XMLFile.h"

EMElementError ElementError(const TXMLNode& element, const std::exception& error, const std::string& prefix)
{
    const auto* inner = dynamic_cast<const EMElementError*>(&error);
    return EMElementError(inner != nullptr ? inner->Line : element.Line, prefix + error.what());
}

std::string FileDamageReport(const std::string& kind, const std::string& path, const TXMLDamage& damage)
{
    if (damage.Line == 0)
        return "";
    return "The " + kind + " " + path + " is damaged at line " + std::to_string(damage.Line) + ": " + damage.Text +
           ". Only part of it could be read.";
}

std::string FileErrorReport(const std::string& kind, const std::string& path, const std::exception& error)
{
    const auto* element = dynamic_cast<const EMElementError*>(&error);
    const std::string where =
        element != nullptr && element->Line != 0 ? " at line " + std::to_string(element->Line) : "";
    return "The " + kind + " " + path + " could not be read" + where + ": " + error.what();
}
