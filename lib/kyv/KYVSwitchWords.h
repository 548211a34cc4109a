#pragma once
// Words that switch something on or off in a modem: the commands Save User Settings (1.3072),
// Initialize Radio (1.3089) and Reset (1.3090), and flags such as Is Master. Identifier files
// give each its own texts for the values 1 and 0 (No/Yes, False/True, OFF/ON), so code never
// spells the word itself: it sends the parameter's own text and reads the reply by its value.
#include <cstdint>
#include <string>

class TKYVCommModule;

// The parameter's own text for value 1 (on) or 0 (off).
std::string SwitchWord(uint16_t id, bool on);
// Whether two texts of the parameter make the same value bytes. Texts the parameter does not take
// exactly as they stand (an empty reply, a word of another file) are compared as texts.
bool SameParameterValue(uint16_t id, const std::string& first, const std::string& second);
// Writes the text at the address and waits for the reply: true when the modem reports back that
// value. The module's failures pass on.
bool SetValueAccepted(TKYVCommModule& module, uint16_t address, uint16_t id, const std::string& text);
// The same with the parameter's word for on or off.
bool SetSwitch(TKYVCommModule& module, uint16_t address, uint16_t id, bool on);
