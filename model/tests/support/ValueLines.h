#pragma once
// What a model element holds, in a form a test compares at a glance.
#include <string>
#include <vector>

class TXMLNode;

// The element's value lines as "name=value", in order.
std::vector<std::string> ValueLines(const TXMLNode& node);
