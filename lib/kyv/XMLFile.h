#pragma once
// The system's own line XML document: every tag and every value sits on a line of its own, so the
// reader parses one line at a time and the writer only indents. Not a general XML parser.
#include "XMLDamage.h"
#include "XMLList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TXMLFile;
class TXMLNode;
class TXMLAttribute;

// Most elements of a system file hold a handful of value lines (a property eight).
using TXMLNodes = TXMLList<TXMLNode, 4>;
using TXMLAttributes = TXMLList<TXMLAttribute, 8>;
using TXMLLines = std::vector<std::string>;

enum class TXMLLineKind { Other, Comment, Value, Opening, Closing };

// Number of bytes of the line equal to the first character of text (0 for an empty text).
uint32_t CountChar(const std::string& line, const std::string& text);
// Text between the first "<" and the next ">"; empty when the line lacks them.
std::string TagOfLine(const std::string& line);
// Text between the first ">" and the next "<"; empty when the line lacks them.
std::string ValueOfLine(const std::string& line);
// For a trimmed, non-empty line.
TXMLLineKind ClassifyLine(std::string_view line);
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
    TXMLNode() = default;
    explicit TXMLNode(std::string name) : Name(std::move(name)) {}
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    // Child at the index; null when out of range.
    TXMLNode* operator[](unsigned index) const;
    TXMLNode* AddNode(const std::string& name);
    // Appends without looking for an existing value line of that name.
    TXMLAttribute* AddAttribute(std::string name, std::string value);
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

    void WriteLines(TXMLLines& lines) const;
    // With indent, each line starts with one tab per element open around it (depth of them
    // around this element), as IndentLines gives.
    void WriteLines(TXMLLines& lines, size_t depth, bool indent) const;
    // The indented lines, each ended by CR LF, appended to text.
    void AppendText(std::string& text, size_t depth) const;

    TXMLNodes Nodes;
    TXMLAttributes Attributes;
    // Free text lines: neither read nor written.
    TXMLLines Texts;
    std::string Name;
    // Line of the text that opened it (counted from 1); 0 for an element not read from a text.
    uint32_t Line = 0;
    // The document that read it; null for an element not read from a text.
    TXMLFile* Document = nullptr;

    // For a reader that finds the element's content cannot mean what was written (an identifier
    // that is no identifier, a link to no modem): the document's Damage tells it at the element's
    // line, as damage of the lines themselves is told. Nothing for an element not read from a text.
    void NoteDamage(std::string text) const;
};

class TXMLFile
{
public:
    TXMLFile() = default;
    TXMLFile(const TXMLFile&) = delete;
    TXMLFile& operator=(const TXMLFile&) = delete;

    // Empties the element tree; the lines stay.
    void Clear();
    // Raises Exception when the file cannot be read; the document is then unchanged. Read piece by
    // piece straight into the tree; the lines are emptied. A UTF-8 byte order mark at the start is
    // skipped (as by LoadFromText). Damage tells where the text went wrong.
    void LoadFromFile(const std::string& path);
    // Straight into the tree; the lines are emptied. An empty text parses the current lines
    // again. Raises Exception, and leaves no element, for elements nested deeper than
    // TXMLNode::MaxDepth (as LoadFromFile does).
    void LoadFromText(const std::string& text);
    // The tree from the current lines.
    void Parse();
    // Replaces the file as a whole, written piece by piece: a failed save raises and leaves the
    // old file as it was.
    void SaveToFile(const std::string& path);
    // The indented text, each line ended by CR LF; the lines are left as they were.
    std::string GetText() const;
    // The same, with the lines set to its lines.
    std::string strGetAsText();
    // The lines without indentation.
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
    // What the last load or parse found damaged, else what a reader of its elements told first;
    // Line 0 when nothing (also after Clear). Damaged lines come first: they may leave elements
    // where they do not belong, and what a reader then misses is no cause of its own.
    const TXMLDamage& Damage() const { return damage_; }
    // Keeps the damage when none is known yet; a Line of 0 is ignored.
    void NoteDamage(TXMLDamage damage);

    TXMLNodes Nodes;
    // The lines of the last strGetAsText or BuildLines.
    TXMLLines Lines;

private:
    // Builds a new tree from the lines feed hands over and puts it in place of the old one;
    // an element nested too deeply raises and leaves no tree.
    template <class Feed> void Build(const Feed& feed);

    uint32_t lineIndex_ = 0;
    uint32_t lineTotal_ = 0;
    TXMLDamage damage_;
};
