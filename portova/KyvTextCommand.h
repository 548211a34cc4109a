#pragma once
// The "kyv" text commands of the command port: their words turned into request frames, and the
// reply frames turned into text lines.
//
// Words: "kyv", the sub-command (get, set, info, getall, list), an identifier or name, a value.
// Switches anywhere: -d<n> destination, -s<n> source address, -w FType WAIT, -a ACK lines.
#include "KYVIdentifiers.h"
#include "KYVPacket.h"
#include "TextCommandParser.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using TKyvRequestList = std::vector<std::unique_ptr<TKYVPacket>>;

// Empty when requests holds the command's request frames; else the error line to answer with
// (every one begins with "error"), and requests is empty.
std::string ParseKyvCommand(const TTextCommandParser& command, TKyvRequestList& requests);

// The line for a reply that belongs to one of the command's requests; empty when it gets none.
std::string FormatKyvReply(TKYVPacket& reply, const TTextCommandParser& command);

// Whether the reply ends its request: a VALUE (for getall and list only the one of 0.4095), or
// an ERROR.
bool EndsKyvRequest(const TKYVPacket& reply, const TTextCommandParser& command);

// For a set to the broadcast address, which no modem answers: the line that answers it as soon
// as its frame is on the line, "value " and the value sent. Empty for any other request.
std::string UnansweredSetLine(TKYVPacket& request, const TTextCommandParser& command);

// Whether the command reads all values (getall, list), whose replies may carry any parameter.
bool IsReadAllCommand(const TTextCommandParser& command);

// "g.n" or a parameter name (letter case ignored); 0xFFFF for neither.
uint16_t IdentifierFromText(const std::string& text);

// The definitions whose names contain the text, letter case ignored, in the file's order; an
// empty text matches none.
std::vector<_KyvParameterInfo> FindParameterInfos(const std::string& text);
