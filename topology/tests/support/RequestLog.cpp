/*
 * Turns the simulator's log into short request lines by parsing each received frame again.
 * RequestLines does the work for the whole log, RequestLinesStarting filters its result, and
 * IndexOfRequest searches such a list, so that a test can compare the positions of two requests.
 */
#include "RequestLog.h"

#include "KYVPacket.h"
#include "KYVParameter.h"
#include "KyvSimulator.h"
#include "VarovUzaValue.h"

namespace {

std::string RequestText(std::string bytes)
{
    TKYVPacket frame;
    // Bytes that do not parse still give a line, so the count and order of requests stay true to
    // the log.
    if (frame.ParseData(bytes) != prOK)
        return "UNREADABLE";
    const std::string address = std::to_string(frame.GetDAddr());
    if (frame.Type == ptSETVAL) {
        TKYVParameter& parameter = *frame.GetParameter();
        return "SET " + address + " " + IdentifierToString(parameter.GetID()) + " " + parameter.GetValue();
    }
    if (frame.Type == ptGETVAL)
        return "GET " + address + " " + IdentifierToString(frame.GetParameterID());
    return "OTHER " + address;
}

} // namespace

std::vector<std::string> RequestLines(TKyvSimulator& modems)
{
    std::vector<std::string> lines;
    for (const TKyvSimLogEntry& entry : modems.Log().Entries()) {
        // Other events, such as replies, are left out.
        if (entry.Event == TKyvSimEvent::Received)
            lines.push_back(RequestText(entry.Bytes));
    }
    return lines;
}

std::vector<std::string> RequestLinesStarting(TKyvSimulator& modems, const std::string& prefix)
{
    std::vector<std::string> lines;
    for (std::string& line : RequestLines(modems)) {
        if (line.starts_with(prefix))
            lines.push_back(std::move(line));
    }
    return lines;
}

int IndexOfRequest(const std::vector<std::string>& lines, const std::string& text, int from)
{
    // A negative start turns into a huge index, so the loop is skipped and the result is -1.
    for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i) {
        if (lines[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}
