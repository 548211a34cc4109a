#pragma once
// The command line of the kyvsim program: where to serve, which network, which faults.
#include "KyvSimNetwork.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TKyvSimFaultOption {
    std::optional<uint16_t> Address; // one modem; every modem without faults of its own when not set
    std::string Text;                // as ApplyKyvSimFault reads it
};

struct TKyvSimSettings {
    bool Help = false;
    bool Pty = false; // also when neither --pty nor --tcp is given
    std::optional<uint16_t> TcpPort;
    std::string NetworkFile;
    std::optional<int> RadioDelayMs;
    std::optional<bool> UnknownAddressSilent;
    bool SameFrequencyOnly = false;
    std::vector<TKyvSimFaultOption> Faults;
    std::string LogFile;
    bool Quiet = false;
};

// Raises Exception with the problem for an argument it cannot read.
TKyvSimSettings ParseKyvSimCommandLine(const std::vector<std::string>& arguments);
// The network file's (or the default two modems) with the command line's changes. Raises
// Exception for a file or fault it cannot use.
TKyvSimNetwork KyvSimNetworkFor(const TKyvSimSettings& settings);
std::string KyvSimHelpText();
