#pragma once
// One poll of the monitoring program: a get request for a parameter of a modem, or a link check
// written to a modem, with everything a polling thread needs besides the model. Copied by value;
// polling threads work on their own copies.
#include <cstdint>
#include <string>

class TXMLNode;

class TMPollItem {
public:
    // Appends the value lines to the given "PollItem" element; nothing for a null element.
    void SaveToXML(TXMLNode* node) const;
    // Reads them back; a missing line keeps the current value, except "CommandType", which then
    // gives the character 0. "TargetType" is never read. False, with nothing read, when "KYVID"
    // is no identifier: that is told as damage of the element.
    bool LoadFromXML(TXMLNode* node);
    // The key of the series its records fall into (TMMLogEntry::SeriesKey): for a link check the
    // target, "linkaddr" and the partner address in Value; else the target and the g.n text.
    std::string SeriesKey() const;

    std::string NetworkID;   // the network's NetID text
    std::string NetworkName;
    std::string MasterPort;  // host:port[:serial port]
    std::string TargetID;    // object ID of the target modem
    char CommandType = ':';  // ':' get a value, 'E' set a value
    int16_t KYVID = -1;
    std::string Value;       // sent with a set request
    int32_t Timeout = 3000;  // milliseconds
    bool DirectIP = true;    // a direct TCP port carrying frames, not a serial server
};
