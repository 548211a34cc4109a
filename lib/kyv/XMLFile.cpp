#include "XMLFile.h"

#include "Exception.h"
#include "StreamString.h"
#include "SysUtils.h"

#include <string_view>

namespace {

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

struct TEntity {
    std::string_view text;
    char character;
};
constexpr TEntity kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&#13;", '\r'}, {"&#10;", '\n'}};

// The entity that starts at pos, if any.
const TEntity* EntityAt(std::string_view text, size_t pos)
{
    for (const TEntity& entity : kEntities)
        if (text.compare(pos, entity.text.size(), entity.text) == 0)
            return &entity;
    return nullptr;
}

// Names and values may hold any byte; <, >, CR and LF would break the one-item-per-line layout.
// A "&" is written as an entity only where what follows it would read as one, so that a text such
// as "R&D" is written as files have always held it.
// Appends the encoded text to encoded.
void AppendEncoded(std::string& encoded, std::string_view text)
{
    for (size_t pos = 0; pos < text.size(); ++pos) {
        switch (text[pos]) {
        case '&': encoded += EntityAt(text, pos) ? "&amp;" : "&"; break;
        case '<': encoded += "&lt;"; break;
        case '>': encoded += "&gt;"; break;
        case '\r': encoded += "&#13;"; break;
        case '\n': encoded += "&#10;"; break;
        default: encoded += text[pos];
        }
    }
}

std::string EncodeText(const std::string& text)
{
    std::string encoded;
    encoded.reserve(text.size());
    AppendEncoded(encoded, text);
    return encoded;
}

std::string DecodeText(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const TEntity* entity = text[pos] == '&' ? EntityAt(text, pos) : nullptr;
        if (entity) {
            decoded += entity->character;
            pos += entity->text.size();
        } else {
            decoded += text[pos++];
        }
    }
    return decoded;
}

// Text between the first `open` and the next `close` after it.
std::string_view TextBetween(std::string_view line, char open, char close)
{
    const size_t start = line.find(open);
    if (start == std::string::npos)
        return {};
    const size_t end = line.find(close, start + 1);
    if (end == std::string::npos)
        return {};
    return line.substr(start + 1, end - start - 1);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A break is CR, LF or CR LF; a break at the very end opens no further line.
TXMLLines SplitLines(const std::string& text)
{
    TXMLLines lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

std::string JoinLines(const TXMLLines& lines)
{
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// The first element or value line of the list whose name equals name exactly.
template <class T>
T* FindByName(const TDynamicList<T>& list, const std::string& name)
{
    for (uint32_t i = 0; i < list.u32GetCount(); ++i) {
        T* item = list.pGetAt(i);
        if (item->Name == name)
            return item;
    }
    return nullptr;
}

TXMLNode* AppendNode(TXMLNodes& nodes, const std::string& name)
{
    auto* node = new TXMLNode();
    node->Name = name;
    nodes.strAdd(node, "");
    return node;
}

} // namespace

uint32_t CountChar(const std::string& line, const std::string& text)
{
    if (text.empty())
        return 0;
    uint32_t count = 0;
    for (char c : line)
        if (c == text[0])
            ++count;
    return count;
}

std::string TagOfLine(const std::string& line)
{
    return std::string(TextBetween(line, '<', '>'));
}

std::string ValueOfLine(const std::string& line)
{
    return std::string(TextBetween(line, '>', '<'));
}

TXMLLineKind ClassifyLine(const std::string& line)
{
    if (line.empty() || line.front() != '<' || line.back() != '>')
        return TXMLLineKind::Other;
    if (Contains(line, "<?"))
        return TXMLLineKind::Other;
    if (line.starts_with("<!--") && Contains(line, "-->"))
        return TXMLLineKind::Comment;
    if (CountChar(line, "<") == 2 && CountChar(line, ">") == 2 && Contains(line, "</"))
        return TXMLLineKind::Value;
    if (line.size() > 1 && line[1] == '/')
        return TXMLLineKind::Closing;
    return TXMLLineKind::Opening;
}

std::string ElementNameOfLine(const std::string& line)
{
    std::string name = line;
    if (name.starts_with("</"))
        name.erase(0, 2);
    if (name.starts_with("<"))
        name.erase(0, 1);
    const size_t selfClose = name.find("/>");
    if (selfClose != std::string::npos && selfClose + 2 == name.size())
        name.erase(selfClose);
    const size_t close = name.find('>');
    if (close != std::string::npos && close + 1 == name.size())
        name.erase(close);
    return name;
}

void TrimLines(TXMLLines& lines)
{
    // In place: a large file's lines are neither copied nor allocated again.
    size_t kept = 0;
    for (std::string& line : lines) {
        size_t first = 0;
        size_t last = line.size();
        while (first < last && IsBlankOrTab(line[first]))
            ++first;
        while (last > first && IsBlankOrTab(line[last - 1]))
            --last;
        if (first == last)
            continue;
        line.erase(last);
        line.erase(0, first);
        if (&lines[kept] != &line)
            lines[kept] = std::move(line);
        ++kept;
    }
    lines.resize(kept);
}

void IndentLines(TXMLLines& lines)
{
    size_t depth = 0;
    for (std::string& line : lines) {
        if (line.empty())
            continue;
        const TXMLLineKind kind = ClassifyLine(line);
        if (kind == TXMLLineKind::Closing && depth > 0)
            --depth;
        line.insert(0, depth, '\t');
        if (kind == TXMLLineKind::Opening)
            ++depth;
    }
}

void TXMLAttribute::SetText(const std::string& line)
{
    Name = DecodeText(TextBetween(line, '<', '>'));
    Value = DecodeText(TextBetween(line, '>', '<'));
}

std::string TXMLAttribute::GetText() const
{
    return GetText(0);
}

std::string TXMLAttribute::GetText(size_t indent) const
{
    std::string line;
    AppendText(line, indent);
    return line;
}

void TXMLAttribute::AppendText(std::string& text, size_t indent) const
{
    const std::string name = EncodeText(Name);
    text.append(indent, '\t');
    text += '<';
    text += name;
    text += '>';
    AppendEncoded(text, Value);
    text += "</";
    text += name;
    text += '>';
}

TXMLNode* TXMLNode::operator[](unsigned index) const
{
    return Nodes.pGetAt(index);
}

TXMLNode* TXMLNode::AddNode(const std::string& name)
{
    return AppendNode(Nodes, name);
}

TXMLAttribute* TXMLNode::AddAttribute(const std::string& name, const std::string& value)
{
    auto* attribute = new TXMLAttribute(name, value);
    Attributes.strAdd(attribute, "");
    return attribute;
}

TXMLAttribute* TXMLNode::AddAttribute(const std::string& name)
{
    return AddAttribute(name, "");
}

TXMLAttribute* TXMLNode::AddAttribute()
{
    return AddAttribute("", "");
}

TXMLNode* TXMLNode::GetNode(const std::string& name, bool create)
{
    TXMLNode* node = FindByName(Nodes, name);
    if (!node && create)
        node = AddNode(name);
    return node;
}

TXMLAttribute* TXMLNode::GetAttribute(const std::string& name, bool create)
{
    TXMLAttribute* attribute = FindByName(Attributes, name);
    if (!attribute && create)
        attribute = AddAttribute(name);
    return attribute;
}

std::string TXMLNode::strGetAttribute(const std::string& name, const std::string& defaultText) const
{
    const TXMLAttribute* attribute = FindByName(Attributes, name);
    return attribute ? attribute->Value : defaultText;
}

int32_t TXMLNode::i32GetAttribute(const TXMLNode* node, const std::string& name, const std::string& defaultText)
{
    int32_t value = 0;
    if (node && TryStrToInt(node->strGetAttribute(name, defaultText), value))
        return value;
    return StrToInt(defaultText);
}

void TXMLNode::ReadLines(const TXMLLines& lines, uint32_t& index)
{
    ReadLines(lines, index, 1);
}

void TXMLNode::ReadLines(const TXMLLines& lines, uint32_t& index, uint32_t depth)
{
    if (index >= lines.size())
        return;
    if (depth > MaxDepth)
        throw Exception("The XML text nests elements deeper than " + IntToStr(MaxDepth) + " levels (line " +
                        IntToStr(index + 1) + ")");
    Name = DecodeText(ElementNameOfLine(lines[index]));
    ++index;
    while (index < lines.size()) {
        switch (ClassifyLine(lines[index])) {
        case TXMLLineKind::Closing:
            return;
        case TXMLLineKind::Value:
            {
                auto* attribute = new TXMLAttribute();
                attribute->SetText(lines[index]);
                Attributes.strAdd(attribute, "");
            }
            break;
        case TXMLLineKind::Opening:
            AppendNode(Nodes, "")->ReadLines(lines, index, depth + 1);
            break;
        default:
            break;
        }
        ++index;
    }
}

void TXMLNode::WriteLines(TXMLLines& lines) const
{
    WriteLines(lines, 0, false);
}

void TXMLNode::WriteLines(TXMLLines& lines, size_t depth, bool indent) const
{
    Write([&lines](std::string&& line) { lines.push_back(std::move(line)); }, depth, indent);
}

void TXMLNode::AppendText(std::string& text, size_t depth) const
{
    Write(
        [&text](std::string&& line) {
            text += line;
            text += "\r\n";
        },
        depth, true);
}

template <class Sink> void TXMLNode::Write(const Sink& sink, size_t depth, bool indent) const
{
    const std::string name = EncodeText(Name);
    const size_t tabs = indent ? depth : 0;
    if (!Name.empty())
        sink(std::string(tabs, '\t') + "<" + name + ">");
    const size_t inner = Name.empty() ? depth : depth + 1;
    std::string line;
    for (uint32_t i = 0; i < Attributes.u32GetCount(); ++i) {
        line.clear();
        Attributes.pGetAt(i)->AppendText(line, indent ? inner : 0);
        sink(std::move(line));
    }
    for (uint32_t i = 0; i < Nodes.u32GetCount(); ++i)
        Nodes.pGetAt(i)->Write(sink, inner, indent);
    if (!Name.empty())
        sink(std::string(tabs, '\t') + "</" + name + ">");
}

void TXMLFile::Clear()
{
    Nodes.vClear();
}

void TXMLFile::LoadFromFile(const std::string& path)
{
    const std::string text = TStreamString::ReadFile(path);
    Clear();
    Lines.clear();
    LoadFromText(text);
}

void TXMLFile::LoadFromText(const std::string& text)
{
    if (!text.empty())
        Lines = SplitLines(text);
    TrimLines(Lines);
    Parse();
}

void TXMLFile::Parse()
{
    Nodes.vClear();
    lineTotal_ = static_cast<uint32_t>(Lines.size());
    try {
        for (lineIndex_ = 0; lineIndex_ < Lines.size(); ++lineIndex_) {
            if (ClassifyLine(Lines[lineIndex_]) == TXMLLineKind::Opening)
                AppendNode(Nodes, "")->ReadLines(Lines, lineIndex_);
        }
    } catch (...) {
        Nodes.vClear();
        throw;
    }
}

void TXMLFile::SaveToFile(const std::string& path)
{
    // Straight into one text: a large document's lines are not kept as well.
    std::string text;
    for (uint32_t i = 0; i < Nodes.u32GetCount(); ++i)
        Nodes.pGetAt(i)->AppendText(text, 0);
    TStreamString::WriteFile(path, text);
}

std::string TXMLFile::strGetAsText()
{
    // The lines come out indented as IndentLines would indent them, without a second pass.
    Lines.clear();
    for (uint32_t i = 0; i < Nodes.u32GetCount(); ++i)
        Nodes.pGetAt(i)->WriteLines(Lines, 0, true);
    return JoinLines(Lines);
}

void TXMLFile::BuildLines()
{
    Lines.clear();
    for (uint32_t i = 0; i < Nodes.u32GetCount(); ++i)
        Nodes.pGetAt(i)->WriteLines(Lines);
}

TXMLNode* TXMLFile::operator[](unsigned index) const
{
    return Nodes.pGetAt(index);
}

TXMLNode* TXMLFile::operator[](const std::string& name) const
{
    return FindByName(Nodes, name);
}

TXMLNode* TXMLFile::AddNode(const std::string& name)
{
    return AppendNode(Nodes, name);
}

TXMLNode* TXMLFile::AddNode(TXMLNode* parent)
{
    return AppendNode(parent ? parent->Nodes : Nodes, "");
}

TXMLNode* TXMLFile::GetNode(const std::string& name, bool create)
{
    for (uint32_t i = 0; i < Nodes.u32GetCount(); ++i) {
        TXMLNode* top = Nodes.pGetAt(i);
        if (top->Name == name)
            return top;
        if (TXMLNode* child = top->GetNode(name, false))
            return child;
    }
    return create ? AddNode(name) : nullptr;
}

TXMLAttribute* TXMLFile::AddAttribute(const std::string& elementName)
{
    TXMLNode* node = (*this)[elementName];
    return node ? node->AddAttribute() : nullptr;
}

uint32_t TXMLFile::u32GetProgressStatus() const
{
    if (lineTotal_ == 0)
        return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(lineIndex_) * 100 / lineTotal_);
}
