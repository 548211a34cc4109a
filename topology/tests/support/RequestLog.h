#pragma once
// What reached the simulated line, one short text per request, so that tests compare the order
// of reads and writes at a glance: "GET 0 1.650", "SET 2 1.3089 Yes".
#include <cstdint>
#include <string>
#include <vector>

class TKyvSimulator;

std::vector<std::string> RequestLines(TKyvSimulator& modems);
// The lines that start with the prefix ("SET 0 1.3072"), in order.
std::vector<std::string> RequestLinesStarting(TKyvSimulator& modems, const std::string& prefix);
// The position of the first line equal to the text at or after from; -1 when none.
int IndexOfRequest(const std::vector<std::string>& lines, const std::string& text, int from = 0);
