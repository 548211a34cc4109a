/*
 * Turns command text into words, sorts them into plain words and switches, and converts between
 * serial setting texts and their enumerations. SplitCommandWords cuts a line and records which
 * words were quoted; the parser then uses that mark and the word's own text to choose its list.
 * GetSwitchValue reads numbers from the switch list afterwards. Text that cannot be read gives a
 * default value instead of raising.
 */
#include "TextCommandParser.h"

#include "SysUtils.h"

namespace {

bool IsSeparator(char c)
{
    // A plain char may be signed, which would make bytes above 127 negative. NUL is left out
    // because it ends the line and does not separate words.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 1 && byte <= ' ';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal integer: an optional sign, then digits only, within 32 bits.
bool TryReadDecimal(const std::string& text, int32_t& value)
{
    const size_t start = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    // Catches both an empty text and a sign with no digits.
    if (start == text.size())
        return false;
    for (size_t i = start; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return false;
    }
    return TryStrToInt(text, value);
}

int32_t DecimalOrZero(const std::string& text)
{
    int32_t value = 0;
    return TryReadDecimal(text, value) ? value : 0;
}

// The quoted word that begins at pos (on its opening quote); pos ends after the closing quote.
std::string ReadQuotedWord(const std::string& line, size_t& pos)
{
    std::string word;
    ++pos;
    while (pos < line.size()) {
        if (line[pos] != '"') {
            // A lone quote ends the word, so "a""b"c gives a"b and leaves pos on c, which starts
            // the next word.
            word += line[pos++];
        } else if (pos + 1 < line.size() && line[pos + 1] == '"') {
            word += '"';
            pos += 2;
        } else {
            ++pos;
            break;
        }
    }
    return word;
}

std::string ReadPlainWord(const std::string& line, size_t& pos)
{
    const size_t start = pos;
    // A quote inside a plain word does not end it: ab"c stays one word.
    while (pos < line.size() && line[pos] != '\0' && !IsSeparator(line[pos]))
        ++pos;
    return line.substr(start, pos - start);
}

// Up to a NUL byte, without the line end.
std::string LineBody(const std::string& line)
{
    std::string body = line.substr(0, line.find('\0'));
    while (!body.empty() && (body.back() == '\r' || body.back() == '\n'))
        body.pop_back();
    return body;
}

} // namespace

std::vector<TCommandWord> SplitCommandWords(const std::string& line)
{
    const std::string body = LineBody(line);
    std::vector<TCommandWord> words;
    size_t pos = 0;
    while (true) {
        while (pos < body.size() && IsSeparator(body[pos]))
            ++pos;
        if (pos >= body.size())
            break;
        if (body[pos] == '"')
            words.push_back({ReadQuotedWord(body, pos), true});
        else
            words.push_back({ReadPlainWord(body, pos), false});
    }
    return words;
}

// Lines are added as unquoted, so quote marks stay in the word and cannot protect a leading "-".
TTextCommandParser::TTextCommandParser(const std::string& text)
{
    TStringList lines;
    lines.SetText(text);
    for (const std::string& line : lines)
        AddWord(line, false);
}

TTextCommandParser::TTextCommandParser(const std::vector<TCommandWord>& words)
{
    for (const TCommandWord& word : words)
        AddWord(word.Text, word.Quoted);
}

// "-5" reads as -5 and goes to Lines. "-a" is no number, reads as 0 and goes to Switches, and so
// does "-0".
void TTextCommandParser::AddWord(const std::string& word, bool quoted)
{
    // A negative number is a value given as a word, not a switch.
    const bool isSwitch = !quoted && !word.empty() && word[0] == '-' && DecimalOrZero(word) >= 0;
    (isSwitch ? Switches : Lines).Add(word);
}

int32_t GetSwitchValue(const std::string& prefix, const TStringList& switches)
{
    for (const std::string& item : switches) {
        // The first match decides, even if its value is unusable: "-dx" before "-d5" gives 0.
        if (!item.starts_with(prefix))
            continue;
        // The prefixes in use ("-d", "-s") are two characters long.
        const std::string valueText = item.size() > 2 ? item.substr(2, 10) : std::string();
        // "-d65535" gives 65535, "-d65536" gives 0 and "-d-5" gives -5. The cut at ten characters
        // still leaves an overlong value above the limit of five.
        if (valueText.empty() || valueText.size() > 5)
            return 0;
        const int32_t value = DecimalOrZero(valueText);
        return value >= 65536 ? 0 : value;
    }
    return 0;
}

std::string StopBitsToText(TdStopBits stopBits)
{
    switch (stopBits) {
    case sbOnePointFive: return "1.5";
    case sbTwo: return "2";
    default: return "1";
    }
}

TdStopBits StopBitsFromSettings(const std::string& settings)
{
    if (settings.size() > 2 && settings[2] == '2')
        return sbTwo;
    // The rest must be exactly "1.5", whereas for two stop bits only the third character counts.
    if (settings.size() > 2 && settings.substr(2) == "1.5")
        return sbOnePointFive;
    return sbOne;
}

TdParityBits ParityFromLetter(char letter)
{
    switch (letter) {
    case 'E': case 'e': return pbEven;
    case 'M': case 'm': return pbMark;
    case 'O': case 'o': return pbOdd;
    case 'S': case 's': return pbSpace;
    default: return pbNoParity;
    }
}

std::string ParityToText(TdParityBits parity)
{
    switch (parity) {
    case pbNoParity: return "N";
    case pbOdd: return "O";
    case pbEven: return "E";
    case pbMark: return "M";
    case pbSpace: return "S";
    }
    return "?";
}

