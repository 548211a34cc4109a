#pragma once
// Words of a command line, their split into plain words and switches, switch values, and the
// texts of the serial character settings ("8N1", "7E2", "8N1.5").
#include "ComDeviceMap.h"
#include "ComPort2006.h"
#include "StringList.h"

#include <cstdint>
#include <string>
#include <vector>

struct TCommandWord {
    std::string Text;
    // A quoted word is always a plain word, whatever it looks like ("-5", "-a", "").
    bool Quoted = false;
};

// Bytes 1 to 32 separate words; a word that begins with a double quote runs to the next single
// double quote, a doubled one standing for one quote; text right after a closing quote begins
// the next word; an unclosed quote runs to the end of the line without its line end; a NUL byte
// ends the line.
std::vector<TCommandWord> SplitCommandWords(const std::string& line);

class TTextCommandParser {
public:
    // One word per line; lines end with CR LF, CR or LF.
    explicit TTextCommandParser(const std::string& text);
    explicit TTextCommandParser(const std::vector<TCommandWord>& words);

    // The words that are not switches, an empty one too, in their order.
    TStringList Lines;
    // Words that begin with "-" and are not negative numbers ("-a", "-d5", "-"), in their order.
    TStringList Switches;

private:
    void AddWord(const std::string& word, bool quoted);
};

// The number after the first switch that begins with prefix (letter case counts): 0 when there
// is none, when its value text is empty, longer than 5 characters, no decimal number or 65536
// and above; a negative number is given as it is.
int32_t GetSwitchValue(const std::string& prefix, const TStringList& switches);

std::string StopBitsToText(TdStopBits stopBits);
// From a whole settings text: "8N2" sbTwo, "8N1.5" sbOnePointFive, anything else sbOne.
TdStopBits StopBitsFromSettings(const std::string& settings);
// E, M, O, S in either case; anything else, NUL included, pbNoParity.
TdParityBits ParityFromLetter(char letter);
std::string ParityToText(TdParityBits parity);
