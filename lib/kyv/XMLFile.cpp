#include "XMLFile.h"

#include "Exception.h"
#include "StreamString.h"
#include "SysUtils.h"

#include <cstring>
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

// The bytes the writer may have to replace, as a table: millions of texts pass through it.
struct TSpecialBytes {
    bool special[256] = {};
    constexpr TSpecialBytes()
    {
        for (const unsigned char c : {'&', '<', '>', '\r', '\n'})
            special[c] = true;
    }
};
constexpr TSpecialBytes kSpecialBytes;

bool IsSpecial(char c) { return kSpecialBytes.special[static_cast<unsigned char>(c)]; }

// Names and values may hold any byte; <, >, CR and LF would break the one-item-per-line layout.
// A "&" is written as an entity only where what follows it would read as one, so that a text such
// as "R&D" is written as files have always held it.
// Appends the encoded text to encoded.
void AppendEncoded(std::string& encoded, std::string_view text)
{
    size_t run = 0; // start of the bytes still to copy as they are
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (!IsSpecial(c) || (c == '&' && !EntityAt(text, pos)))
            continue;
        encoded.append(text.data() + run, pos - run);
        run = pos + 1;
        switch (c) {
        case '&': encoded += "&amp;"; break;
        case '<': encoded += "&lt;"; break;
        case '>': encoded += "&gt;"; break;
        case '\r': encoded += "&#13;"; break;
        default: encoded += "&#10;";
        }
    }
    encoded.append(text.data() + run, text.size() - run);
}

// Most texts hold no entity: they are taken as they stand.
std::string DecodeText(std::string_view text)
{
    const void* ampersand = text.empty() ? nullptr : std::memchr(text.data(), '&', text.size());
    if (ampersand == nullptr)
        return std::string(text);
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

size_t Count(std::string_view text, char c)
{
    size_t count = 0;
    for (size_t pos = 0; (pos = text.find(c, pos)) != std::string_view::npos; ++pos)
        ++count;
    return count;
}

// <name>value</name>, encoded.
void AppendValueLine(std::string& text, std::string_view name, std::string_view value)
{
    text += '<';
    AppendEncoded(text, name);
    text += '>';
    AppendEncoded(text, value);
    text += "</";
    AppendEncoded(text, name);
    text += '>';
}

std::string_view Trimmed(std::string_view line)
{
    size_t first = 0;
    size_t last = line.size();
    while (first < last && IsBlankOrTab(line[first]))
        ++first;
    while (last > first && IsBlankOrTab(line[last - 1]))
        --last;
    return line.substr(first, last - first);
}

std::string_view ElementName(std::string_view line)
{
    if (line.starts_with("</"))
        line.remove_prefix(2);
    if (line.starts_with("<"))
        line.remove_prefix(1);
    // Only the first "/>" and the first ">" count, and only where they end the name.
    const size_t selfClose = line.find("/>");
    if (selfClose != std::string_view::npos && selfClose + 2 == line.size())
        line.remove_suffix(2);
    const size_t close = line.find('>');
    if (close != std::string_view::npos && close + 1 == line.size())
        line.remove_suffix(1);
    return line;
}

// A text saved with a UTF-8 byte order mark by another editor: the mark is no part of the first line.
std::string_view WithoutByteOrderMark(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    return text;
}

// Hands each line of text to line, with the CR or LF that ended it (a CR LF pair gives an empty
// line between them, which the reader skips like any blank line). Returns the bytes after the
// last break: the start of a line that the next piece of a file continues.
template <class Line>
std::string_view SplitLines(std::string_view text, const Line& line)
{
    const char* pos = text.data();
    const char* const end = pos + text.size();
    while (pos < end) {
        const auto* feed = static_cast<const char*>(std::memchr(pos, '\n', static_cast<size_t>(end - pos)));
        const char* stop = feed ? feed : end;
        const auto* ret = static_cast<const char*>(std::memchr(pos, '\r', static_cast<size_t>(stop - pos)));
        const char* lineEnd = ret ? ret : feed;
        if (lineEnd == nullptr)
            break;
        line(std::string_view(pos, static_cast<size_t>(lineEnd - pos)), *lineEnd);
        pos = lineEnd + 1;
    }
    return std::string_view(pos, static_cast<size_t>(end - pos));
}

// The element tree, built one line at a time as the lines come: a value line goes to the open
// element, an opening line opens a child of it, any closing line closes it; outside every element
// only opening lines count. The first end line that does not match, or the end of the text with
// elements open, is kept as the damage.
class TTreeBuilder {
public:
    TTreeBuilder(TXMLNodes& top, TXMLFile* document) : top_(top), document_(document) {}

    // One line as read, blanks and tabs around it included, with the CR or LF that ended it
    // ('\0' for the last line of the text): the breaks give the line numbers.
    void Line(std::string_view raw, char lineBreak)
    {
        // A CR LF pair ends one line.
        const bool pairEnd = afterReturn_ && lineBreak == '\n' && raw.empty();
        afterReturn_ = lineBreak == '\r';
        if (pairEnd)
            return;
        ++number_;
        const std::string_view line = Trimmed(raw);
        if (line.empty())
            return;
        const uint32_t index = lines_++;
        const TXMLLineKind kind = ClassifyLine(line);
        if (open_.empty()) {
            if (kind == TXMLLineKind::Opening)
                Open(top_, line, index);
            else if (kind == TXMLLineKind::Closing)
                EndOfNoElement(line);
            return;
        }
        switch (kind) {
        case TXMLLineKind::Closing:
            // The end line as the writer writes it is checked without taking the line apart.
            if (!IsPlainEndOf(line, *open_.back()))
                CheckEnd(line);
            open_.pop_back();
            break;
        case TXMLLineKind::Value:
            {
                const size_t nameEnd = line.find('>');
                const size_t valueEnd = line.find('<', nameEnd + 1);
                const std::string_view value =
                    valueEnd == std::string_view::npos ? std::string_view() : line.substr(nameEnd + 1, valueEnd - nameEnd - 1);
                const std::string_view name = line.substr(1, nameEnd - 1);
                if (!IsEndOfValue(line, valueEnd, name))
                    NoteLineDamage(TXMLDamage::ValueEndNotMatching(number_, line));
                open_.back()->Attributes.Add(DecodeText(name), DecodeText(value));
            }
            break;
        case TXMLLineKind::Opening:
            Open(open_.back()->Nodes, line, index);
            break;
        case TXMLLineKind::Other:
            // A text cut inside a line is told as cut, at its end.
            if (lineBreak != '\0')
                NoteLineDamage(TXMLDamage::NoLineOfTheFormat(number_, line));
            break;
        default:
            break;
        }
    }

    // After the last line: elements still open are damage.
    void End()
    {
        if (!open_.empty() && damage_.Line == 0)
            damage_ = TXMLDamage::EndOfText(number_, open_.back()->Name, open_.back()->Line);
    }

    uint32_t Lines() const { return lines_; }
    // Elements still open: each would have read one line past the end.
    uint32_t OpenCount() const { return static_cast<uint32_t>(open_.size()); }
    bool TooDeep() const { return tooDeep_; }
    TXMLDamage& Damage() { return damage_; }

private:
    void Open(TXMLNodes& siblings, std::string_view line, uint32_t index)
    {
        if (open_.size() >= TXMLNode::MaxDepth) {
            tooDeep_ = true;
            throw Exception("The XML text nests elements deeper than " + IntToStr(TXMLNode::MaxDepth) +
                            " levels (line " + IntToStr(static_cast<int32_t>(index + 1)) + ")");
        }
        TXMLNode* node = siblings.Add(DecodeText(ElementName(line)));
        node->Line = number_;
        node->Document = document_;
        open_.push_back(node);
    }

    // "</" + name + ">"; the line is a closing line.
    static bool IsPlainEndOf(std::string_view line, const TXMLNode& open)
    {
        return line.size() == open.Name.size() + 3 && std::memcmp(line.data() + 2, open.Name.data(), open.Name.size()) == 0;
    }

    static bool SameText(std::string_view text, const std::string& other)
    {
        return text.size() == other.size() && std::memcmp(text.data(), other.data(), text.size()) == 0;
    }

    // Any end line closes the innermost element; one of another name is damage all the same. Out
    // of line: rarely needed, and kept out of the loop over every line.
    [[gnu::noinline, gnu::cold]] void CheckEnd(std::string_view line)
    {
        const TXMLNode& open = *open_.back();
        const std::string_view name = ElementName(line);
        const bool plain = std::memchr(name.data(), '&', name.size()) == nullptr;
        if (damage_.Line == 0 && !SameText(plain ? name : std::string_view(DecodeText(name)), open.Name))
            damage_ = TXMLDamage::EndNotMatching(number_, line, open.Name, open.Line);
    }

    // "</" + name + ">" after the value, as the writer ends a value line (both names encoded alike).
    static bool IsEndOfValue(std::string_view line, size_t valueEnd, std::string_view name)
    {
        return valueEnd != std::string_view::npos && line.size() == valueEnd + name.size() + 3 &&
               line[valueEnd + 1] == '/' && std::memcmp(line.data() + valueEnd + 2, name.data(), name.size()) == 0;
    }

    [[gnu::noinline, gnu::cold]] void NoteLineDamage(TXMLDamage damage)
    {
        if (damage_.Line == 0)
            damage_ = std::move(damage);
    }

    [[gnu::noinline, gnu::cold]] void EndOfNoElement(std::string_view line)
    {
        if (damage_.Line == 0)
            damage_ = TXMLDamage::EndOfNoElement(number_, line);
    }

    TXMLNodes& top_;
    TXMLFile* const document_;
    std::vector<TXMLNode*> open_;
    uint32_t lines_ = 0;
    uint32_t number_ = 0;
    bool afterReturn_ = false;
    bool tooDeep_ = false;
    TXMLDamage damage_;
};

// Writes elements as indented lines into text; a full piece goes to flush when there is one.
class TTextWriter {
public:
    TTextWriter(std::string& text, bool indent, const TStreamString::TPieceWriter* flush = nullptr)
        : text_(text), indent_(indent), flush_(flush)
    {
    }

    void Element(const TXMLNode& node, size_t depth)
    {
        if (!node.Name.empty())
            Tag(depth, "<", node.Name);
        const size_t inner = node.Name.empty() ? depth : depth + 1;
        node.Attributes.ForEach([this, inner](const TXMLAttribute& attribute) {
            Tabs(inner);
            AppendValueLine(text_, attribute.Name, attribute.Value);
            EndLine();
        });
        node.Nodes.ForEach([this, inner](const TXMLNode& child) { Element(child, inner); });
        if (!node.Name.empty())
            Tag(depth, "</", node.Name);
    }

private:
    static constexpr size_t kPieceSize = 1 << 20;

    void Tag(size_t depth, const char* open, const std::string& name)
    {
        Tabs(depth);
        text_ += open;
        AppendEncoded(text_, name);
        text_ += '>';
        EndLine();
    }

    void Tabs(size_t depth)
    {
        if (indent_)
            text_.append(depth, '\t');
    }

    void EndLine()
    {
        text_ += "\r\n";
        if (flush_ != nullptr && text_.size() >= kPieceSize) {
            (*flush_)(text_);
            text_.clear();
        }
    }

    std::string& text_;
    const bool indent_;
    const TStreamString::TPieceWriter* flush_;
};

} // namespace

uint32_t CountChar(const std::string& line, const std::string& text)
{
    return text.empty() ? 0 : static_cast<uint32_t>(Count(line, text[0]));
}

std::string TagOfLine(const std::string& line)
{
    return std::string(TextBetween(line, '<', '>'));
}

std::string ValueOfLine(const std::string& line)
{
    return std::string(TextBetween(line, '>', '<'));
}

TXMLLineKind ClassifyLine(std::string_view line)
{
    if (line.empty() || line.front() != '<' || line.back() != '>')
        return TXMLLineKind::Other;
    // One walk over the "<" gives their number and what follows each.
    size_t opens = 0;
    bool closingTag = false;
    for (size_t pos = 0; (pos = line.find('<', pos)) != std::string_view::npos; ++pos) {
        ++opens;
        if (pos + 1 < line.size()) {
            if (line[pos + 1] == '?')
                return TXMLLineKind::Other;
            closingTag = closingTag || line[pos + 1] == '/';
        }
    }
    if (line.starts_with("<!--") && line.find("-->") != std::string_view::npos)
        return TXMLLineKind::Comment;
    if (opens == 2 && closingTag && Count(line, '>') == 2)
        return TXMLLineKind::Value;
    if (line.size() > 1 && line[1] == '/')
        return TXMLLineKind::Closing;
    return TXMLLineKind::Opening;
}

std::string ElementNameOfLine(const std::string& line)
{
    return std::string(ElementName(line));
}

void TrimLines(TXMLLines& lines)
{
    // In place: a large file's lines are neither copied nor allocated again.
    size_t kept = 0;
    for (std::string& line : lines) {
        const std::string_view trimmed = Trimmed(line);
        if (trimmed.empty())
            continue;
        const size_t first = static_cast<size_t>(trimmed.data() - line.data());
        line.erase(first + trimmed.size());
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
    text.append(indent, '\t');
    AppendValueLine(text, Name, Value);
}

TXMLNode* TXMLNode::operator[](unsigned index) const
{
    return Nodes.pGetAt(index);
}

TXMLNode* TXMLNode::AddNode(const std::string& name)
{
    return Nodes.Add(name);
}

TXMLAttribute* TXMLNode::AddAttribute(std::string name, std::string value)
{
    return Attributes.Add(std::move(name), std::move(value));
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
    TXMLNode* node = Nodes.Find([&name](const TXMLNode& child) { return child.Name == name; });
    if (!node && create)
        node = AddNode(name);
    return node;
}

TXMLAttribute* TXMLNode::GetAttribute(const std::string& name, bool create)
{
    TXMLAttribute* attribute = Attributes.Find([&name](const TXMLAttribute& line) { return line.Name == name; });
    if (!attribute && create)
        attribute = AddAttribute(name);
    return attribute;
}

std::string TXMLNode::strGetAttribute(const std::string& name, const std::string& defaultText) const
{
    const TXMLAttribute* attribute =
        Attributes.Find([&name](const TXMLAttribute& line) { return line.Name == name; });
    return attribute ? attribute->Value : defaultText;
}

int32_t TXMLNode::i32GetAttribute(const TXMLNode* node, const std::string& name, const std::string& defaultText)
{
    int32_t value = 0;
    if (node && TryStrToInt(node->strGetAttribute(name, defaultText), value))
        return value;
    return StrToInt(defaultText);
}

void TXMLNode::WriteLines(TXMLLines& lines) const
{
    WriteLines(lines, 0, false);
}

void TXMLNode::WriteLines(TXMLLines& lines, size_t depth, bool indent) const
{
    std::string text;
    TTextWriter(text, indent).Element(*this, depth);
    SplitLines(text, [&lines](std::string_view line, char) {
        if (!line.empty())
            lines.emplace_back(line);
    });
}

void TXMLNode::AppendText(std::string& text, size_t depth) const
{
    TTextWriter(text, true).Element(*this, depth);
}

void TXMLNode::NoteDamage(std::string text) const
{
    if (Document != nullptr)
        Document->NoteDamage({Line, std::move(text)});
}

void TXMLFile::NoteDamage(TXMLDamage damage)
{
    if (damage.Line != 0 && damage_.Line == 0)
        damage_ = std::move(damage);
}

void TXMLFile::Clear()
{
    Nodes.vClear();
    damage_ = TXMLDamage();
}

template <class Feed> void TXMLFile::Build(const Feed& feed)
{
    TXMLNodes built;
    TTreeBuilder builder(built, this);
    try {
        feed(builder);
    } catch (...) {
        if (builder.TooDeep()) {
            Clear();
            lineTotal_ = builder.Lines();
            lineIndex_ = builder.Lines() - 1;
        }
        throw;
    }
    builder.End();
    damage_ = std::move(builder.Damage());
    Nodes.Swap(built);
    lineTotal_ = builder.Lines();
    lineIndex_ = builder.Lines() + builder.OpenCount();
}

void TXMLFile::LoadFromFile(const std::string& path)
{
    // Pieces of the file go straight into the tree; a line cut at a piece's end waits for the rest.
    Build([&path](TTreeBuilder& builder) {
        std::string carried;
        bool first = true;
        TStreamString::ReadFilePieces(path, 1 << 20, [&builder, &carried, &first](std::string_view piece) {
            if (first)
                piece = WithoutByteOrderMark(piece);
            first = false;
            if (!carried.empty()) {
                const size_t end = piece.find_first_of("\r\n");
                carried.append(piece.substr(0, end));
                if (end == std::string_view::npos)
                    return;
                builder.Line(carried, piece[end]);
                carried.clear();
                piece.remove_prefix(end + 1);
            }
            carried = SplitLines(piece, [&builder](std::string_view line, char lineBreak) { builder.Line(line, lineBreak); });
        });
        if (!carried.empty())
            builder.Line(carried, '\0');
    });
    Lines.clear();
}

void TXMLFile::LoadFromText(const std::string& text)
{
    if (text.empty()) {
        Parse();
        return;
    }
    Build([&text](TTreeBuilder& builder) {
        const std::string_view rest =
            SplitLines(WithoutByteOrderMark(text), [&builder](std::string_view line, char lineBreak) { builder.Line(line, lineBreak); });
        if (!rest.empty())
            builder.Line(rest, '\0');
    });
    Lines.clear();
}

void TXMLFile::Parse()
{
    Build([this](TTreeBuilder& builder) {
        for (const std::string& line : Lines)
            builder.Line(line, '\n');
    });
}

void TXMLFile::SaveToFile(const std::string& path)
{
    // Piece by piece: a large document is never held as one text as well.
    TStreamString::WriteFilePieces(path, [this](const TStreamString::TPieceWriter& write) {
        std::string piece;
        TTextWriter writer(piece, true, &write);
        Nodes.ForEach([&writer](const TXMLNode& node) { writer.Element(node, 0); });
        write(piece);
    });
}

std::string TXMLFile::GetText() const
{
    std::string text;
    TTextWriter writer(text, true);
    Nodes.ForEach([&writer](const TXMLNode& node) { writer.Element(node, 0); });
    return text;
}

std::string TXMLFile::strGetAsText()
{
    std::string text = GetText();
    Lines.clear();
    SplitLines(text, [this](std::string_view line, char) {
        if (!line.empty())
            Lines.emplace_back(line);
    });
    return text;
}

void TXMLFile::BuildLines()
{
    Lines.clear();
    Nodes.ForEach([this](const TXMLNode& node) { node.WriteLines(Lines); });
}

TXMLNode* TXMLFile::operator[](unsigned index) const
{
    return Nodes.pGetAt(index);
}

TXMLNode* TXMLFile::operator[](const std::string& name) const
{
    return Nodes.Find([&name](const TXMLNode& node) { return node.Name == name; });
}

TXMLNode* TXMLFile::AddNode(const std::string& name)
{
    return Nodes.Add(name);
}

TXMLNode* TXMLFile::AddNode(TXMLNode* parent)
{
    return (parent ? parent->Nodes : Nodes).Add();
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
