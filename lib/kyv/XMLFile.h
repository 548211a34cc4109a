#pragma once
// The system's own line XML document: every tag and every value sits on a line of its own, so the
// reader parses one line at a time and the writer only indents. Not a general XML parser.
#include "DynamicList.h"

#include <cstdint>
#include <string>
#include <vector>

class TXMLNode;
class TXMLAttribute;

using TXMLNodes = TDynamicList<TXMLNode>;
using TXMLAttributes = TDynamicList<TXMLAttribute>;
using TXMLLines = std::vector<std::string>;

enum class TXMLLineKind { Other, Comment, Value, Opening, Closing };

// Number of bytes of the line equal to the first character of text (0 for an empty text).
uint32_t CountChar(const std::string& line, const std::string& text);
// Text between the first "<" and the next ">"; empty when the line lacks them.
std::string TagOfLine(const std::string& line);
// Text between the first ">" and the next "<"; empty when the line lacks them.
std::string ValueOfLine(const std::string& line);
// For a trimmed, non-empty line.
TXMLLineKind ClassifyLine(const std::string& line);
// Name of an opening or closing line: everything between the brackets.
std::string ElementNameOfLine(const std::string& line);
// Strips blanks and tabs at both ends of every line and drops the lines left empty.
void TrimLines(TXMLLines& lines);
// Puts one tab per open element in front of every line.
void IndentLines(TXMLLines& lines);

// One value line: <Name>Value</Name>.
class TXMLAttribute
{
public:
    TXMLAttribute() = default;
    TXMLAttribute(std::string name, std::string value) : Name(std::move(name)), Value(std::move(value)) {}

    void SetText(const std::string& line);
    std::string GetText() const;
    // The line after that many tabs.
    std::string GetText(size_t indent) const;
    // The same appended to text.
    void AppendText(std::string& text, size_t indent) const;

    std::string Name;
    std::string Value;
};

class TXMLNode
{
public:
    // Elements and value lines are found by their own names: the lists draw no names of their own,
    // which would cost a random text and an index entry per line of a large file.
    TXMLNode()
    {
        Nodes.bGenerateNames = 0;
        Attributes.bGenerateNames = 0;
    }
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    // Child at the index; null when out of range.
    TXMLNode* operator[](unsigned index) const;
    TXMLNode* AddNode(const std::string& name);
    // Appends without looking for an existing value line of that name.
    TXMLAttribute* AddAttribute(const std::string& name, const std::string& value);
    TXMLAttribute* AddAttribute(const std::string& name);
    TXMLAttribute* AddAttribute();
    // First direct child of that name; appended when missing and create is true, else null.
    TXMLNode* GetNode(const std::string& name, bool create);
    TXMLAttribute* GetAttribute(const std::string& name, bool create);
    std::string strGetAttribute(const std::string& name, const std::string& defaultText) const;
    // The value as a decimal integer, else defaultText converted; works for a null node too.
    // Raises EConvertError when neither text is an integer.
    static int32_t i32GetAttribute(const TXMLNode* node, const std::string& name, const std::string& defaultText);
    uint32_t u32GetAttributeCount() const { return Attributes.u32GetCount(); }

    // Elements nested deeper than this are refused: each level costs a frame of the stack, and a
    // damaged or hostile file would otherwise overflow it.
    static constexpr uint32_t MaxDepth = 1000;

    // From the opening line at index; leaves index on the closing line (or past the end). Raises
    // Exception for elements nested deeper than MaxDepth.
    void ReadLines(const TXMLLines& lines, uint32_t& index);
    void WriteLines(TXMLLines& lines) const;
    // With indent, each line starts with one tab per element open around it (depth of them
    // around this element), as IndentLines gives.
    void WriteLines(TXMLLines& lines, size_t depth, bool indent) const;
    // The indented lines, each ended by CR LF, appended to text.
    void AppendText(std::string& text, size_t depth) const;

    TXMLNodes Nodes{"TXMLNode::NodeList"};
    TXMLAttributes Attributes{""};
    // Free text lines: neither read nor written.
    TXMLLines Texts;
    std::string Name;

private:
    void ReadLines(const TXMLLines& lines, uint32_t& index, uint32_t depth);
    // Hands each line to sink, in order.
    template <class Sink> void Write(const Sink& sink, size_t depth, bool indent) const;
};

class TXMLFile
{
public:
    TXMLFile() { Nodes.bGenerateNames = 0; }
    TXMLFile(const TXMLFile&) = delete;
    TXMLFile& operator=(const TXMLFile&) = delete;

    // Empties the element tree; the lines stay.
    void Clear();
    // Raises Exception when the file cannot be read; the document is then unchanged.
    void LoadFromFile(const std::string& path);
    // An empty text parses the current lines again. Raises Exception, and leaves no element, for
    // elements nested deeper than TXMLNode::MaxDepth.
    void LoadFromText(const std::string& text);
    void Parse();
    // Replaces the file as a whole: a failed save raises and leaves the old file as it was.
    void SaveToFile(const std::string& path);
    std::string strGetAsText();
    void BuildLines();

    TXMLNode* operator[](unsigned index) const;
    // First top-level element of that name; children are not searched.
    TXMLNode* operator[](const std::string& name) const;
    TXMLNode* AddNode(const std::string& name);
    // An unnamed element below parent, or at the top level when parent is null.
    TXMLNode* AddNode(TXMLNode* parent);
    // Searches the top level and the children of each top-level element, in document order.
    TXMLNode* GetNode(const std::string& name, bool create);
    // An empty value line in the first top-level element of that name; null when there is none.
    TXMLAttribute* AddAttribute(const std::string& elementName);
    uint32_t u32GetProgressStatus() const;

    TXMLNodes Nodes{"TXMLFile::NodeList"};
    TXMLLines Lines;

private:
    uint32_t lineIndex_ = 0;
    uint32_t lineTotal_ = 0;
};
