#include "StringList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Items = std::vector<std::string>;

TStringList ListOf(const Items& items)
{
    TStringList list;
    for (const std::string& item : items)
        list.Add(item);
    return list;
}

Items ItemsOf(const TStringList& list) { return Items(list.begin(), list.end()); }

TEST(StringList, CommaTextQuotesAsTheClassLibraryDoes)
{
    struct Case {
        Items items;
        std::string text;
    };
    const Case cases[] = {
        // An empty last item leaves a trailing comma, which reads back as that empty item.
        {{"a", "b c", "d,e", "f\"g", ""}, "a,\"b c\",\"d,e\",\"f\"\"g\","},
        {{"Master Station", "Substation", "Repeater", "Mobile"}, "\"Master Station\",Substation,Repeater,Mobile"},
        {{"COM1", "9600", "8N1", "0"}, "COM1,9600,8N1,0"},
        {{"tab\there", "\\41\\0A"}, "\"tab\there\",\\41\\0A"},
        {{"", "a", "", "b"}, ",a,,b"},
        {{""}, "\"\""},  // a lone empty item would otherwise vanish
        {{"", ""}, ","},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListOf(c.items).CommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        EXPECT_EQ(ItemsOf(back), c.items) << c.text;
    }
}

TEST(StringList, ReadsDelimitedTextByTheClassLibraryRules)
{
    struct Case {
        std::string text;
        Items items;
    };
    const Case cases[] = {
        {" a , b ", {"a", "b"}},
        {"a b", {"a", "b"}},                       // a blank also separates
        {"\"x\"y,z", {"x", "y", "z"}},             // text after a closing quote starts the next item
        {"\"a \"\"q\"\" b\"", {"a \"q\" b"}},
        {"\"un closed", {"un closed"}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}},
        {"x\"y", {"x\"y"}},                        // a quote inside an unquoted item is kept
        {std::string("a,b\0c", 5), {"a", "b"}},  // NUL ends the text
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(ItemsOf(list), c.items) << c.text;
    }

    // The command line of the serial server: blank as delimiter, control bytes separate too.
    TStringList words;
    words.Delimiter = ' ';
    words.SetDelimitedText("\tsetport  \"My Port\" com1\x1b" "9600\r\n");
    EXPECT_EQ(ItemsOf(words), (Items{"setport", "My Port", "com1", "9600"}));
    EXPECT_EQ(words.DelimitedText(), "setport \"My Port\" com1 9600");
    // CommaText keeps its own delimiter whatever Delimiter says.
    EXPECT_EQ(words.CommaText(), "setport,\"My Port\",com1,9600");
}

TEST(StringList, TextEndsEveryLineWithCrLfAndReadsAnyLineEnd)
{
    EXPECT_EQ(ListOf({"a", "", "b"}).Text(), "a\r\n\r\nb\r\n");
    struct Case {
        std::string text;
        Items items;
    };
    const Case cases[] = {
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"x\r\n", {"x"}},
        {"x\n\r", {"x", ""}},  // LF then CR are two line ends
        {"\n", {""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetText(c.text);
        EXPECT_EQ(ItemsOf(list), c.items);
    }
}

TEST(StringList, FindsAndSortsIgnoringCase)
{
    TStringList list = ListOf({"COM2", "com10", "Com1", "b", "B"});
    EXPECT_EQ(list.IndexOf("COM1"), 2);
    EXPECT_EQ(list.IndexOf("COM"), -1);
    list.Sort();
    EXPECT_EQ(ItemsOf(list), (Items{"b", "B", "Com1", "com10", "COM2"}));
    int index = -1;
    EXPECT_TRUE(list.Find("COM10", index));
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(list.Find("B", index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(list.Find("COM15", index));
    EXPECT_EQ(index, 4);
}

TEST(StringList, EditsByIndexAndRefusesBadIndexes)
{
    TStringList list = ListOf({"a", "c"});
    list.Insert(1, "b");
    list.Insert(3, "d");
    list.Delete(0);
    list[0] = "B";
    EXPECT_EQ(ItemsOf(list), (Items{"B", "c", "d"}));
    EXPECT_EQ(list.Count(), 3);
    try {
        list.Delete(3);
        FAIL() << "no error";
    } catch (const EStringListError& error) {
        EXPECT_EQ(error.Message, "List index out of bounds (3)");
    }
    EXPECT_THROW(list.Insert(5, "x"), EStringListError);
    EXPECT_THROW(static_cast<void>(list[-1]), EStringListError);
}

TEST(StringList, NameValueItems)
{
    TStringList list;
    list.SetCommaText("0=12,1=34,0=99,flag,Port=COM1=x");
    EXPECT_EQ(list.Names(0), "0");
    EXPECT_EQ(list.Values("0"), "12");  // the first of two equal names
    EXPECT_EQ(list.Names(3), "");
    EXPECT_EQ(list.ValueFromIndex(3), "");
    EXPECT_EQ(list.IndexOfName("flag"), -1);
    EXPECT_EQ(list.Values("PORT"), "COM1=x");
    EXPECT_EQ(list.Values("missing"), "");

    list.SetValue("port", "COM2");
    EXPECT_EQ(list[4], "port=COM2");
    list.SetValue("new", "x");
    EXPECT_EQ(list[5], "new=x");
    list.SetValue("0", "");  // an empty value removes the item
    EXPECT_EQ(list.CommaText(), "1=34,0=99,flag,port=COM2,new=x");
}

} // namespace
