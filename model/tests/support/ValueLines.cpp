/*
 * Turns a node's attributes into "name=value" texts, ending at the first null from pGetAt.
 */
#include "ValueLines.h"

#include "XMLFile.h"

std::vector<std::string> ValueLines(const TXMLNode& node)
{
    std::vector<std::string> lines;
    for (uint32_t i = 0; const TXMLAttribute* line = node.Attributes.pGetAt(i); ++i)
        lines.push_back(line->Name + "=" + line->Value);
    return lines;
}
