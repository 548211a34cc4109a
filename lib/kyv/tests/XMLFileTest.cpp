/*
 * Exercises a line-based XML reader and writer in which a line is an opening tag, a closing tag, a
 * value line or something passed over. LoadFromText and LoadFromFile build a tree of TXMLNode
 * elements with TXMLAttribute value lines, and strGetAsText and SaveToFile turn it back into
 * lines. Many checks go round: load, write, load again and compare. Reading is forgiving about
 * structure and records the first fault in Damage(), while unreadable files, failed saves and too
 * deep nesting raise an Exception.
 */
#include "XMLFile.h"

#include "Exception.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Binary mode keeps the CR LF pairs, which the byte comparison with strGetAsText depends on.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The tree as one text, so that two trees compare in one assertion and a failure shows both.
std::string Dump(const TXMLNode& node, int depth = 0)
{
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    std::string out = indent + "[" + node.Name + "]\n";
    for (uint32_t i = 0; i < node.Attributes.u32GetCount(); ++i) {
        const TXMLAttribute* a = node.Attributes.pGetAt(i);
        // The closing bar makes blanks at the end of a value visible in the dump.
        out += indent + "  " + a->Name + "=" + a->Value + "|\n";
    }
    for (uint32_t i = 0; i < node.Nodes.u32GetCount(); ++i)
        out += Dump(*node[i], depth + 1);
    return out;
}

std::string Dump(const TXMLFile& file)
{
    std::string out;
    for (uint32_t i = 0; i < file.Nodes.u32GetCount(); ++i)
        out += Dump(*file[i]);
    return out;
}

// A document in the form the writer produces: tabs per depth, value lines first, CR LF everywhere.
const std::string kSystemText =
    "<System>\r\n"
    "\t<Name>North ridge</Name>\r\n"
    "\t<ID>12</ID>\r\n"
    "\t<Empty></Empty>\r\n"
    "\t<Network>\r\n"
    "\t\t<Name>Net 1</Name>\r\n"
    "\t\t<Modem>\r\n"
    "\t\t\t<Address>3</Address>\r\n"
    "\t\t</Modem>\r\n"
    "\t</Network>\r\n"
    "</System>\r\n"
    "<FileInfo>\r\n"
    "\t<Version>2</Version>\r\n"
    "</FileInfo>\r\n";

TEST(XMLFileTest, ReadsAndWritesTheWrittenFormByteForByte)
{
    TXMLFile file;
    file.LoadFromText(kSystemText);
    // Top-level elements start at depth 0, and <Empty></Empty> is a value line with an empty
    // value, not a child.
    EXPECT_EQ(Dump(file),
              "[System]\n  Name=North ridge|\n  ID=12|\n  Empty=|\n"
              "  [Network]\n    Name=Net 1|\n    [Modem]\n      Address=3|\n"
              "[FileInfo]\n  Version=2|\n");
    EXPECT_EQ(file.strGetAsText(), kSystemText);

    // The same document made by calls alone must give the same bytes, so tabs, order and line ends
    // come from the writer and not from remembered input.
    TXMLFile built;
    TXMLNode* system = built.AddNode("System");
    system->AddAttribute("Name", "North ridge");
    system->AddAttribute("ID", "12");
    system->AddAttribute("Empty");
    TXMLNode* network = system->AddNode("Network");
    network->AddAttribute("Name", "Net 1");
    network->AddNode("Modem")->AddAttribute("Address", "3");
    built.AddNode("FileInfo")->AddAttribute("Version", "2");
    EXPECT_EQ(built.strGetAsText(), kSystemText);
}

TEST(XMLFileTest, IdentifierFileRoundTripsUnchanged)
{
    const std::string path = std::string(TIRAX_TEST_DATA_DIR) + "/VarovUZA.ID";
    TXMLFile file;
    file.LoadFromFile(path);
    ASSERT_NE(file["VAROVUZA_ID"], nullptr);
    EXPECT_EQ(file.strGetAsText(), ReadFile(path));
    EXPECT_EQ(file.u32GetProgressStatus(), 100u);
}

TEST(XMLFileTest, EveryKindOfLineIsReadAsDocumented)
{
    // Before <Root> nothing is kept, not even the value line. <Self/> opens an element like <Self>
    // and needs the end line that follows Inner; </Whatever> closes the element above it despite
    // its name. Blanks around a line go, blanks inside a value stay.
    const std::string text =
        "<?xml version=\"1.0\"?>\n"
        "   \t\n"
        "<!-- a comment at the top -->\n"
        "<Loose>dropped at the top level</Loose>\n"
        "</Stray>\n"
        "plain text line\n"
        "  <Root>\t \r\n"
        "<Spaced>  a = b\tc  </Spaced>\r"
        "\t\t<Blank></Blank>\n"
        "<!-- inside -->\n"
        "just text\n"
        "<Self/>\n"
        "<Inner>x</Inner>\n"
        "</Self>\n"
        "<Name with blanks=1>\n"
        "</Whatever>\n"
        "<Late>after children</Late>\n"
        "</Root>\n";
    TXMLFile file;
    file.LoadFromText(text);
    // Value lines of an element come first on writing, so the late one moves up.
    const std::string tree =
        "[Root]\n  Spaced=  a = b\tc  |\n  Blank=|\n  Late=after children|\n"
        "  [Self]\n    Inner=x|\n"
        "  [Name with blanks=1]\n";
    EXPECT_EQ(Dump(file), tree);

    // One pass normalises order and indentation; a second must change nothing more.
    TXMLFile again;
    again.LoadFromText(file.strGetAsText());
    EXPECT_EQ(Dump(again), tree);
    EXPECT_EQ(again.strGetAsText(), file.strGetAsText());
}

TEST(XMLFileTest, ReservedCharactersSurviveARoundTrip)
{
    const std::string tricky[] = {
        "Relay <North>", "a > b", "Tom & Jerry", "line one\r\nline two", "cr\ronly", "lf\nonly",
        "&amp; typed literally", "&lt;&gt;&#13;&#10;", "& alone", "</Name>", "<Name>", "trailing &",
    };
    TXMLFile file;
    TXMLNode* root = file.AddNode("Root");
    for (const std::string& value : tricky)
        root->AddAttribute("V", value);
    root->AddAttribute("Name<&>\r\n", "odd name");
    root->AddNode("Child<1>")->AddAttribute("After", "still here");
    root->AddAttribute("Last", "fine");

    // strGetAsText also fills file.Lines, which the next checks read, so it has to be called
    // first.
    const std::string text = file.strGetAsText();
    // 12 values plus 7: the odd name, Last and After, and an opening and a closing line each for
    // Root and Child.
    EXPECT_EQ(file.Lines.size(), std::size(tricky) + 7); // each item stays on its own line
    for (const std::string& line : file.Lines) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        EXPECT_NE(ClassifyLine(line.substr(line.find('<'))), TXMLLineKind::Other) << line;
    }
    EXPECT_NE(text.find("\t<V>Relay &lt;North&gt;</V>\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t<V>line one&#13;&#10;line two</V>\r\n"), std::string::npos);
    EXPECT_NE(text.find("\t<V>&amp;amp; typed literally</V>\r\n"), std::string::npos);

    TXMLFile again;
    again.LoadFromText(text);
    EXPECT_EQ(Dump(again), Dump(file));
    EXPECT_EQ(again.strGetAsText(), text);
}

// "&" becomes an entity only where the text after it would otherwise read as one, so texts that
// never held one of the five are written as the format always wrote them.
TEST(XMLFileTest, WritesAmpersandAsAnEntityOnlyWhereItWouldReadAsOne)
{
    // In "&&lt;" the first & has no entity behind it and stays, while the second would read as one
    // and becomes &amp;. In "&<" the & stays and just the < is replaced; reading "&&lt;" then
    // gives "&<" back.
    const struct {
        std::string value;
        std::string written;
    } cases[] = {
        {"R&D", "R&D"},
        {"AT&amp;T", "AT&amp;amp;T"},
        {"<", "&lt;"},
        {">", "&gt;"},
        {"\r", "&#13;"},
        {"\n", "&#10;"},
        {"&#13;", "&amp;#13;"},
        {"&#10;&lt;&gt;", "&amp;#10;&amp;lt;&amp;gt;"},
        {"&&lt;", "&&amp;lt;"},
        {"&<", "&&lt;"},
        {"&#14; &gt &", "&#14; &gt &"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        TXMLFile file;
        file.AddNode("Site")->AddAttribute("Name", c.value);
        const std::string text = file.strGetAsText();
        EXPECT_EQ(text, "<Site>\r\n\t<Name>" + c.written + "</Name>\r\n</Site>\r\n");
        TXMLFile again;
        again.LoadFromText(text);
        EXPECT_EQ(again["Site"]->strGetAttribute("Name", "?"), c.value);
        EXPECT_EQ(again.strGetAsText(), text);
    }
}

TEST(XMLFileTest, DecodesOnlyTheFiveEntities)
{
    TXMLFile file;
    // &quot; and &#65; are valid XML but stay as text, as do &amp without a semicolon and &AMP; in
    // capitals.
    file.LoadFromText("<R>\n<V>&quot;&#65;&amp&AMP;&lt;x&gt;&#13;&#10;</V>\n</R>\n");
    EXPECT_EQ(file[0u]->strGetAttribute("V", "?"), "&quot;&#65;&amp&AMP;<x>\r\n");
}

TEST(XMLFileTest, ClassifiesLines)
{
    // A bracket inside the value spoils a value line: <a>x<y</a> falls back to an opening line,
    // whose name is everything between the outer brackets. <a/> is an opening line as well, and
    // its name loses the slash. A null name skips the name check.
    const struct {
        const char* line;
        TXMLLineKind kind;
        const char* name; // ElementNameOfLine for opening and closing lines
    } cases[] = {
        {"<a>", TXMLLineKind::Opening, "a"},
        {"</a>", TXMLLineKind::Closing, "a"},
        {"<a/>", TXMLLineKind::Opening, "a"},
        {"<a b=\"1\">", TXMLLineKind::Opening, "a b=\"1\""},
        {"<a>v</a>", TXMLLineKind::Value, nullptr},
        {"<a></a>", TXMLLineKind::Value, nullptr},
        {"<a>x<y</a>", TXMLLineKind::Opening, "a>x<y</a>"},
        {"<a>x>y</a>", TXMLLineKind::Opening, "a>x>y</a>"},
        {"<?xml version=\"1.0\"?>", TXMLLineKind::Other, nullptr},
        {"<a><?b></a>", TXMLLineKind::Other, nullptr},
        {"<!-- note -->", TXMLLineKind::Comment, nullptr},
        {"<!-- open", TXMLLineKind::Other, nullptr},
        {"text", TXMLLineKind::Other, nullptr},
        {"<a", TXMLLineKind::Other, nullptr},
        {"a>", TXMLLineKind::Other, nullptr},
        {"<>", TXMLLineKind::Opening, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ClassifyLine(c.line), c.kind);
        if (c.name) {
            EXPECT_EQ(ElementNameOfLine(c.line), c.name);
        }
    }
    EXPECT_EQ(TagOfLine("<Name>v</Name>"), "Name");
    EXPECT_EQ(ValueOfLine("<Name> v </Name>"), " v ");
    // "<x" occurs nowhere in the text, yet the answer is 2: single characters are counted, not the
    // whole second argument.
    EXPECT_EQ(CountChar("a<b<c", "<x"), 2u);
    EXPECT_EQ(CountChar("a<b<c", ""), 0u);
}

TEST(XMLFileTest, TrimsAndIndentsLines)
{
    // Blanks and tabs go and lines left empty are dropped, but a vertical tab does not count as a
    // blank and stays.
    TXMLLines lines = {" \t<a>\t", "", "   ", "x y", "\v<b>\v"};
    TrimLines(lines);
    EXPECT_EQ(lines, (TXMLLines{"<a>", "x y", "\v<b>\v"}));

    // The depth does not fall below zero: the stray </x> and the second </a> stay at the margin,
    // and <c> after them is not shifted. An empty line gets no tabs.
    lines = {"</x>", "<a>", "<v>1</v>", "", "<b>", "text", "</b>", "</a>", "</a>", "<c>"};
    IndentLines(lines);
    EXPECT_EQ(lines, (TXMLLines{"</x>", "<a>", "\t<v>1</v>", "", "\t<b>", "\t\ttext", "\t</b>", "</a>", "</a>", "<c>"}));
}

TEST(XMLFileTest, UnnamedElementsWriteOnlyTheirContent)
{
    // An element without a name writes no tags, so its content lands one level up when read again.
    TXMLFile file;
    TXMLNode* top = file.AddNode(nullptr);
    EXPECT_EQ(file.Nodes.u32GetCount(), 1u);
    // Moved up, this value line stands at the top level, where the reader drops it; the one in
    // nested moves into <Outer> and is kept.
    top->AddAttribute("Dropped", "1");
    file.AddNode("Named")->AddAttribute("Kept", "2");
    TXMLNode* inner = file.AddNode(top);
    EXPECT_EQ(top->Nodes.u32GetCount(), 1u);
    inner->AddNode("Child")->AddAttribute("Deep", "3");

    file.LoadFromText(file.strGetAsText());
    EXPECT_EQ(Dump(file), "[Child]\n  Deep=3|\n[Named]\n  Kept=2|\n");

    TXMLFile nested;
    TXMLNode* outer = nested.AddNode("Outer");
    nested.AddNode(outer)->AddAttribute("Moved", "up");
    nested.LoadFromText(nested.strGetAsText());
    EXPECT_EQ(Dump(nested), "[Outer]\n  Moved=up|\n");
}

TEST(XMLFileTest, MissingClosingLinesEndAtTheEnd)
{
    // In the first text </a> closes <b>, so v goes to a, which then stays open. An element left
    // open takes the progress past 100: 125 is five of four lines and 200 is two of one.
    const struct {
        const char* text;
        const char* tree;
        uint32_t progress;
    } cases[] = {
        {"<a>\n<b>\n</a>\n<v>1</v>\n", "[a]\n  v=1|\n  [b]\n", 125},
        {"<only>\n", "[only]\n", 200},
        {"<a>\n</a>\n<c>\n</c>\n", "[a]\n[c]\n", 100},
        {"<a>\n<v>1</v>\n</b>\n", "[a]\n  v=1|\n", 100}, // any closing line closes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TXMLFile file;
        file.LoadFromText(c.text);
        EXPECT_EQ(Dump(file), c.tree);
        EXPECT_EQ(file.u32GetProgressStatus(), c.progress);
    }
    EXPECT_EQ(TXMLFile().u32GetProgressStatus(), 0u);
}

// The reader still builds what it can, but tells where the text first went wrong, by the line
// number an editor shows (CR LF, CR and LF each end one line).
TEST(XMLFileTest, TellsTheFirstDamageAndItsLine)
{
    const struct {
        const char* name;
        const char* text;
        uint32_t line;
        const char* damage;
    } cases[] = {
        {"whole", "<a>\r\n\t<v>1</v>\r\n</a>\r\n", 0, ""},
        {"entity in the name", "<a&amp;b>\n</a&amp;b>\n", 0, ""},
        {"UTF-8 byte order mark of another editor", "\xEF\xBB\xBF<a>\r\n</a>\r\n", 0, ""},
        {"cut inside an element", "<System>\r\n\t<Network>\r\n\t\t<Name>N</Name>\r\n\t\t<Mo", 4,
         "the text ends inside <Network> of line 2"},
        {"flipped end line", "<a>\n<b>\n<v>1</v>\n</c>\n</a>\n", 4, "the end line </c> does not match <b> of line 2"},
        {"missing end line", "<a>\n<b>\n</a>\n<c>\n</c>\n", 3, "the end line </a> does not match <b> of line 2"},
        {"empty element written as <Name/>",
         "<System>\n<Network>\n<Name/>\n<V>1</V>\n</Network>\n<Network>\n</Network>\n</System>\n", 5,
         "the end line </Network> does not match <Name> of line 3"},
        {"end line outside every element", "<a>\n</a>\n</a>\n", 3, "the end line </a> closes no element"},
        {"blank lines count, CR LF", "<a>\r\n\r\n  \r\n<b>\r\n</c>\r\n", 5, "the end line </c> does not match <b> of line 4"},
        {"CR alone ends a line", "<a>\r<b>\r\r</c>\r", 4, "the end line </c> does not match <b> of line 2"},
        {"the first damage counts", "<a>\n</b>\n<c>\n", 2, "the end line </b> does not match <a> of line 1"},
        {"value line without its end", "<a>\r\n\t<Value>9600 bps\r\n</a>\r\n", 2,
         "the line <Value>9600 bps is no tag, end line or value line"},
        {"value line with a damaged name", "<a>\n<b>\n<Vblue>9600</Value>\n</b>\n</a>\n", 3,
         "the value line <Vblue>9600</Value> does not end with its own name"},
        {"stray bytes before a value line", "<a>\n\t\x01x<Value>9600</Value>\n</a>\n", 2,
         "the line \x01x<Value>9600</Value> is no tag, end line or value line"},
        {"free text inside an element", "<a>\njust text\n</a>\n", 2, "the line just text is no tag, end line or value line"},
        {"free text at the top level is no damage", "<?xml version=\"1.0\"?>\nplain text\n<a>\n</a>\n", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TXMLFile file;
        file.LoadFromText(c.text);
        EXPECT_EQ(file.Damage().Line, c.line);
        EXPECT_EQ(file.Damage().Text, c.damage);
        // A file read in pieces says the same as its text.
        TTempFolder folder;
        folder.WriteFile("f.xml", c.text);
        TXMLFile fromFile;
        fromFile.LoadFromFile(folder.File("f.xml"));
        EXPECT_EQ(fromFile.Damage().Line, c.line);
        EXPECT_EQ(fromFile.Damage().Text, c.damage);
    }

    TXMLFile file;
    file.LoadFromText("<System>\r\n\t<Network>\r\n\t\t<Modem>\r\n");
    EXPECT_EQ(file["System"]->Line, 1u);
    EXPECT_EQ(file.GetNode("Network", false)->Line, 2u);
    EXPECT_EQ((*file.GetNode("Network", false))[0]->Line, 3u);
    // A reader of the elements may tell damage too: damaged lines stay what is told, being the
    // cause of what a reader then misses; else the first the readers told.
    (*file.GetNode("Network", false))[0]->NoteDamage("the modem's");
    EXPECT_EQ(file.Damage().Text, "the text ends inside <Modem> of line 3");
    TXMLFile whole;
    whole.LoadFromText("<System>\r\n\t<Network>\r\n\t\t<Modem>\r\n\t\t</Modem>\r\n\t</Network>\r\n</System>\r\n");
    whole.NoteDamage({0, "no line"});
    EXPECT_EQ(whole.Damage().Line, 0u);
    (*whole.GetNode("Network", false))[0]->NoteDamage("the modem's");
    whole.GetNode("Network", false)->NoteDamage("the network's");
    EXPECT_EQ(whole.Damage().Line, 3u);
    EXPECT_EQ(whole.Damage().Text, "the modem's");
    // A document built in memory, or emptied, is whole.
    file.Clear();
    EXPECT_EQ(file.Damage().Line, 0u);
    EXPECT_EQ(TXMLFile().AddNode("Built")->Line, 0u);
    TXMLFile built;
    built.AddNode("Built")->NoteDamage("not read from a text");
    EXPECT_EQ(built.Damage().Line, 0u);
}

TEST(XMLFileTest, FindsElementsOnTheFirstTwoLevelsOnly)
{
    TXMLFile file;
    // B stands both as a child of A and at the top level, and C on the third level, so the lookups
    // below tell search order and depth apart.
    file.LoadFromText("<A>\n<B>\n<C>\n</C>\n</B>\n</A>\n<B>\n</B>\n");
    EXPECT_EQ(file.GetNode("A", false), file[0u]);
    EXPECT_EQ(file.GetNode("B", false), (*file[0u])[0]); // the child of A comes first
    EXPECT_EQ(file["B"], file[1u]);                      // operator[] stays on the top level
    EXPECT_EQ(file.GetNode("C", false), nullptr);
    EXPECT_EQ(file[2u], nullptr);
    EXPECT_EQ(file["C"], nullptr);

    // With true, a lookup that fails adds the element at the top level, although a <C> exists
    // deeper down; the second call finds it instead of adding another.
    TXMLNode* created = file.GetNode("C", true);
    EXPECT_EQ(file[2u], created);
    EXPECT_EQ(created->Name, "C");
    EXPECT_EQ(file.GetNode("C", true), created);

    TXMLNode* a = file["A"];
    // On an element the search covers its direct children; the <C> below <B> is one level too
    // deep.
    EXPECT_EQ(a->GetNode("C", false), nullptr);
    TXMLNode* child = a->GetNode("C", true);
    EXPECT_EQ((*a)[1], child);
    EXPECT_EQ((*a)[2], nullptr);

    EXPECT_EQ(file.AddAttribute("Missing"), nullptr);
    // The argument names the element, not the value line: a nameless empty line is added to the
    // top-level <B>, not to the one inside A.
    TXMLAttribute* added = file.AddAttribute("B");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(file[1u]->Attributes.pGetAt(0), added);
    EXPECT_EQ(added->Name + added->Value, "");
}

TEST(XMLFileTest, ReadsValueLines)
{
    TXMLFile file;
    file.LoadFromText("<R>\n<N>12</N>\n<N>13</N>\n<T>x</T>\n<Hex>$10</Hex>\n</R>\n");
    TXMLNode* r = file["R"];
    // Of two lines with one name the first counts, though both are part of the count of 4 below.
    EXPECT_EQ(r->strGetAttribute("N", "d"), "12");
    EXPECT_EQ(r->strGetAttribute("n", "d"), "d");
    EXPECT_EQ(r->u32GetAttributeCount(), 4u);
    EXPECT_EQ(r->GetAttribute("T", false)->Value, "x");
    EXPECT_EQ(r->GetAttribute("Missing", false), nullptr);
    TXMLAttribute* created = r->GetAttribute("Missing", true);
    EXPECT_EQ(r->Attributes.pGetAt(4), created);
    EXPECT_EQ(created->Name, "Missing");

    // The default applies when the text is no number (T), when it is empty (Missing, just
    // created), when the line is absent and when the node is null.
    const struct {
        const TXMLNode* node;
        const char* name;
        const char* defaultText;
        int32_t expected;
    } cases[] = {
        {r, "N", "5", 12},       {r, "T", "5", 5},         {r, "Missing", "-7", -7},
        {r, "Nothing", "5", 5},  {nullptr, "N", "9", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TXMLNode::i32GetAttribute(c.node, c.name, c.defaultText), c.expected);
    }
    // The default is converted as well, so one that is no number raises as soon as it is needed.
    EXPECT_THROW(TXMLNode::i32GetAttribute(r, "T", "five"), EConvertError);
    EXPECT_THROW(TXMLNode::i32GetAttribute(nullptr, "N", ""), EConvertError);
}

TEST(XMLFileTest, EmptyTextParsesTheCurrentLinesAgain)
{
    TXMLFile file;
    file.AddNode("Saved")->AddAttribute("V", "1");
    // Called for its side effect: it fills the lines that Clear leaves in place and that the empty
    // text then parses again.
    file.strGetAsText();
    file.Clear();
    EXPECT_EQ(file.Nodes.u32GetCount(), 0u);
    file.LoadFromText("");
    EXPECT_EQ(Dump(file), "[Saved]\n  V=1|\n");
}

TEST(XMLFileTest, SavesAndLoadsFiles)
{
    TTempFolder folder;
    const std::string path = folder.File("system.xml");
    TXMLFile file;
    file.LoadFromText(kSystemText);
    file.SaveToFile(path);
    EXPECT_EQ(folder.ReadFile("system.xml"), kSystemText);

    // Line breaks of any kind are read.
    for (const char* lineBreak : {"\n", "\r", "\r\n"}) {
        std::string text = kSystemText;
        // Stepping by the length of the new break skips what was just written; with CR LF replaced
        // by itself the loop would otherwise find the same pair for ever.
        for (size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos; pos += std::strlen(lineBreak))
            text.replace(pos, 2, lineBreak);
        folder.WriteFile("system.xml", text);
        TXMLFile loaded;
        loaded.LoadFromFile(path);
        EXPECT_EQ(loaded.strGetAsText(), kSystemText);
    }

    // A failed load keeps the document; a failed save raises.
    EXPECT_THROW(file.LoadFromFile(folder.File("missing.xml")), Exception);
    EXPECT_NE(file["System"], nullptr);
    EXPECT_THROW(file.SaveToFile(folder.File("no/such/folder.xml")), Exception);

    // A FIFO is refused at once instead of waiting for a writer.
    ASSERT_EQ(mkfifo(folder.File("pipe.xml").c_str(), 0600), 0);
    try {
        file.LoadFromFile(folder.File("pipe.xml"));
        ADD_FAILURE() << "a FIFO was read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "Cannot open file \"" + folder.File("pipe.xml") + "\". Cannot read " + folder.File("pipe.xml") +
                                 ": not a regular file");
    }
    EXPECT_NE(file["System"], nullptr);
}

TEST(XMLFileTest, FailedSaveLeavesTheOldFileWhole)
{
    TTempFolder folder;
    const std::string path = folder.File("system.xml");
    folder.WriteFile("system.xml", kSystemText);
    TXMLFile file;
    file.AddNode("Big")->AddAttribute("Data", std::string(100000, 'x'));

    // A file size limit makes the write fail part way, as a full disk would.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Exceeding the limit sends SIGXFSZ, which ends the process by default; ignored, it turns into
    // a failed write that SaveToFile can report.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Lowering just the soft limit lets the test raise it again without privileges.
    limited.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limited);
    // An EXPECT rather than an ASSERT, so that a failure here still reaches the lines that restore
    // the limit and the handler; both belong to the whole process.
    EXPECT_THROW(file.SaveToFile(path), Exception);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(folder.ReadFile("system.xml"), kSystemText);
}

// A damaged or hostile file must not overflow the stack: nesting beyond the limit is refused with
// a clear error and leaves no half-read tree, while the deepest allowed nesting still reads.
TEST(XMLFileTest, RefusesNestingBeyondTheLimit)
{
    // No end lines are written: the reader closes open elements at the end, so the text stays
    // short and the value line lands in the deepest one.
    const auto nested = [](uint32_t depth) {
        std::string text;
        for (uint32_t i = 0; i < depth; ++i)
            text += "<E>\r\n";
        return text + "<Value>deep</Value>\r\n";
    };
    TXMLFile file;
    file.LoadFromText(nested(TXMLNode::MaxDepth));
    const TXMLNode* node = file[0u];
    // file[0u] is already level 1, so MaxDepth - 1 steps lead to the deepest element; the null
    // test stops at a tree that is too shallow.
    for (uint32_t level = 1; node && level < TXMLNode::MaxDepth; ++level)
        node = (*node)[0];
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->strGetAttribute("Value", ""), "deep");

    for (const uint32_t depth : {TXMLNode::MaxDepth + 1, uint32_t{200000}}) {
        SCOPED_TRACE(depth);
        EXPECT_THROW(file.LoadFromText(nested(depth)), Exception);
        // In the first round file still held the deep tree of the load before, so a count of 0
        // also shows that a refused load discards the old content.
        EXPECT_EQ(file.Nodes.u32GetCount(), 0u);
    }
}

// A file is read in pieces of a mebibyte: lines cut at a piece's end, a CR LF pair split between
// two pieces and a line longer than a piece must read as the same text does.
TEST(XMLFileTest, AFileReadsInPiecesAsItsTextDoes)
{
    std::string text = "<System>\r\n";
    const char* breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n"};
    // The loop fills three mebibytes. Break styles rotate by i % 4 and names grow by up to 96
    // characters, so the piece ends can fall at varying points of a line.
    for (int i = 0; text.size() < 3u << 20; ++i) {
        text += "\t<Modem>" + std::string(breaks[i % 4]);
        text += "\t\t<Name>Modem " + std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'x') + "</Name>" +
                breaks[(i + 1) % 4];
        text += " </Modem>\t" + std::string(breaks[(i + 2) % 4]);
    }
    // 1500000 characters exceed one piece of 1048576. <Tail> has no end line and the last line no
    // break, so the end of input is tested too.
    text += "\t<Long>" + std::string(1500000, 'L') + "</Long>\n</System>\n<Tail>\n<V>end</V>";
    TTempFolder folder;
    folder.WriteFile("big.xml", text);

    TXMLFile fromText;
    fromText.LoadFromText(text);
    TXMLFile fromFile;
    fromFile.LoadFromFile(folder.File("big.xml"));
    ASSERT_EQ(fromFile.Nodes.u32GetCount(), 2u);
    EXPECT_EQ(fromFile["System"]->strGetAttribute("Long", "").size(), 1500000u);
    EXPECT_EQ(fromFile["Tail"]->strGetAttribute("V", ""), "end");
    // EXPECT_TRUE instead of EXPECT_EQ keeps megabytes of text out of the output on failure.
    EXPECT_TRUE(Dump(fromFile) == Dump(fromText));
    EXPECT_EQ(fromFile.u32GetProgressStatus(), fromText.u32GetProgressStatus());
    // <Tail> is left open: the same line of the text, whatever the pieces.
    EXPECT_NE(fromText.Damage().Line, 0u);
    EXPECT_EQ(fromFile.Damage().Line, fromText.Damage().Line);
    EXPECT_EQ(fromFile.Damage().Text, fromText.Damage().Text);

    fromFile.SaveToFile(folder.File("again.xml"));
    EXPECT_TRUE(folder.ReadFile("again.xml") == fromText.strGetAsText());
}

// Elements and value lines live in chunks: what AddNode and AddAttribute gave stays valid while
// the element grows, and each keeps its place.
TEST(XMLFileTest, AddedItemsKeepTheirAddressesWhileTheElementGrows)
{
    TXMLFile file;
    TXMLNode* root = file.AddNode("Root");
    std::vector<TXMLNode*> nodes;
    std::vector<TXMLAttribute*> lines;
    for (int i = 0; i < 1000; ++i) {
        nodes.push_back(root->AddNode("N" + std::to_string(i)));
        lines.push_back(root->AddAttribute("V", std::to_string(i)));
    }
    for (uint32_t i = 0; i < 1000; ++i) {
        // Addresses are compared before the saved pointers are used, and a mismatch ends the test.
        ASSERT_EQ((*root)[i], nodes[i]);
        ASSERT_EQ(root->Attributes.pGetAt(i), lines[i]);
        EXPECT_EQ(nodes[i]->Name, "N" + std::to_string(i));
        EXPECT_EQ(lines[i]->Value, std::to_string(i));
    }
    EXPECT_EQ((*root)[1000], nullptr);
    EXPECT_EQ(root->GetNode("N999", false), nodes[999]);
}

} // namespace
