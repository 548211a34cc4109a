// The icon and link lists of the drawing panel: names, keys, callbacks, name lists and the
// geometry of a link, without a window.
#include "DrawPanelObjects.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Drives the icon list and the link list directly, with no panel around them, and checks what they
// return and which callbacks they fire. The fixture's handlers turn each callback into a short
// text in one shared event log, so a test can compare what happened and in which order. Links are
// made from icons looked up by name and are given the addresses of those icons' positions, so the
// icons have to be created first. Tests interested only in later callbacks empty the log after
// their setup. The geometry test at the end needs neither list and builds its objects directly.
class IconAndLinkLists : public testing::Test {
protected:
    // Creations are logged with the label, deletions with the two icon names: an unlabelled link
    // from A to B gives "link+A:B" when made and "link-A>B" when removed.
    void SetUp() override
    {
        icons.OnItemCreated = [this](TDPIconObject* icon) { events.push_back("icon+" + icon->Name); };
        icons.AfterItemDelete = [this](const std::string& name) { events.push_back("icon-" + name); };
        links.OnItemCreated = [this](TDPLinkObject* link) { events.push_back("link+" + link->Label); };
        links.AfterItemDelete = [this](const std::string& source, const std::string& target) {
            events.push_back("link-" + source + ">" + target);
        };
    }

    // Both icons must already exist, because GetIconObject gives nullptr for an unknown name and
    // the result is dereferenced here.
    TDPLinkObject* Link(const std::string& source, const std::string& target, const std::string& label = "")
    {
        return links.CreateLink(source, target, label, &icons.GetIconObject(source)->Position,
                                &icons.GetIconObject(target)->Position, clGreen);
    }

    // Returns a copy, so a later change to the list does not alter names already taken.
    std::vector<std::string> Names(TStringList* list) const { return {list->begin(), list->end()}; }

    TDPIconObjectList icons;
    // Declared after the icons and therefore destroyed before them, as links are given addresses
    // inside icons.
    TDPLinkObjectList links;
    std::vector<std::string> events;
};

TEST_F(IconAndLinkLists, DuplicateNamesFindTheFirstUntilItIsDeleted)
{
    TDPIconObject* first = icons.CreateIcon("A", "first", TPoint(10, 10), 0);
    TDPIconObject* second = icons.CreateIcon("A", "second", TPoint(20, 20), 1);
    EXPECT_EQ(icons.GetIconObject("A"), first);
    EXPECT_TRUE(icons.IconExists("A"));
    EXPECT_FALSE(icons.IconExists("a")); // letter case counts
    EXPECT_EQ(Names(icons.pGetIconNameList()), (std::vector<std::string>{"A", "A"}));

    icons.DelIcon("A");
    EXPECT_EQ(icons.GetIconObject("A"), second);
    // The name A still resolves at this point, so only the pointer shows that the first icon was
    // the one removed.
    EXPECT_FALSE(icons.bHolds(first));
    icons.DelIcon("A");
    EXPECT_FALSE(icons.IconExists("A"));
    icons.DelIcon("A"); // nothing left: no callback
    EXPECT_EQ(events, (std::vector<std::string>{"icon+A", "icon+A", "icon-A", "icon-A"}));
}

TEST_F(IconAndLinkLists, AnEmptyNameIsListedUnderAGeneratedOne)
{
    TDPIconObject* icon = icons.CreateIcon("", "x", TPoint(), 0);
    EXPECT_TRUE(icon->Name.empty());
    const std::vector<std::string> names = Names(icons.pGetIconNameList());
    // Asserted rather than expected, since names[0] is read next.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], std::regex("[0-9A-F]{4}"))) << names[0];
    // The generated name also works as a lookup key, although the icon's own Name stays empty.
    EXPECT_EQ(icons.GetIconObject(names[0]), icon);
}

TEST_F(IconAndLinkLists, LinkKeysAndLabels)
{
    icons.CreateIcon("A", "", TPoint(0, 0), 0);
    icons.CreateIcon("B", "", TPoint(10, 0), 0);
    events.clear();

    TDPLinkObject* ab = Link("A", "B");
    EXPECT_EQ(ab->Label, "A:B");
    EXPECT_EQ(Link("A", "B", "again"), nullptr); // same key: nothing changes, no callback
    EXPECT_EQ(links.u32GetCount(), 1u);
    // The key is directed: B to A is a different link from A to B, so this one is created.
    TDPLinkObject* ba = Link("B", "A", "back");
    ASSERT_NE(ba, nullptr);
    EXPECT_EQ(ba->Label, "back");
    EXPECT_EQ(links.GetLinkObject("A", "B"), ab);
    EXPECT_TRUE(links.LinkExists("B", "A"));
    EXPECT_FALSE(links.LinkExists("A", "A"));
    EXPECT_EQ(events, (std::vector<std::string>{"link+A:B", "link+back"}));

    links.ChangeLinkColor("B", "A", clRed);
    links.ChangeLinkColor("A", "C", clRed); // no such link: nothing
    EXPECT_EQ(ba->Color, clRed);
    EXPECT_EQ(ab->Color, clGreen);
}

TEST_F(IconAndLinkLists, NameListsLineUpWithTheLinks)
{
    EXPECT_TRUE(links.pGetLinkNameList()->Count() == 0);
    for (const char* name : {"A", "B", "C"})
        icons.CreateIcon(name, "", TPoint(), 0);
    Link("A", "B");
    Link("C", "A");
    Link("B", "C");
    // Removes the middle of three links, so the lists must close the gap: B=C moves from index 2
    // to 1 in all of them.
    links.DelLink("C", "A");
    EXPECT_EQ(Names(links.pGetLinkNameList()), (std::vector<std::string>{"A=B", "B=C"}));
    EXPECT_EQ(Names(links.pGetLinkSourceNameList()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Names(links.pGetLinkTargetNameList()), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(links.pGetLinkNameList()->Names(1), "B");
    EXPECT_EQ(links.pGetLinkNameList()->ValueFromIndex(1), "C");
    links.Clear();
    EXPECT_EQ(links.pGetLinkNameList()->Count(), 0);
}

TEST_F(IconAndLinkLists, DelIconLinksRemovesBothDirectionsOneCallbackEach)
{
    for (const char* name : {"A", "B", "C"})
        icons.CreateIcon(name, "", TPoint(), 0);
    Link("A", "B");
    Link("B", "C");
    Link("C", "B");
    // The only link that does not touch B, and so the only one to survive.
    Link("A", "C");
    events.clear();
    links.DelIconLinks("B");
    EXPECT_EQ(events, (std::vector<std::string>{"link-A>B", "link-B>C", "link-C>B"}));
    EXPECT_EQ(Names(links.pGetLinkNameList()), (std::vector<std::string>{"A=C"}));
}

TEST_F(IconAndLinkLists, ACallbackDeletingLinksDuringDelIconLinks)
{
    for (const char* name : {"A", "B", "C"})
        icons.CreateIcon(name, "", TPoint(), 0);
    Link("A", "B");
    Link("B", "C");
    Link("A", "C");
    // Replaces the fixture's handler. The first callback, for A>B, already removes B>C, which
    // DelIconLinks would otherwise still have to delete itself, and the unrelated A>C.
    links.AfterItemDelete = [this](const std::string& source, const std::string& target) {
        events.push_back("link-" + source + ">" + target);
        links.DelLink("A", "C");
        links.DelLink("B", "C");
    };
    events.clear();
    links.DelIconLinks("B");
    EXPECT_EQ(links.u32GetCount(), 0u);
    // Only the first event and the final count are checked; the order of later callbacks is left
    // open.
    EXPECT_EQ(events.front(), "link-A>B");
}

TEST_F(IconAndLinkLists, ClearCallsNothing)
{
    icons.CreateIcon("A", "", TPoint(), 0);
    icons.CreateIcon("B", "", TPoint(), 0);
    Link("A", "B");
    events.clear();
    // Links go first, while the icons whose positions they were given still exist.
    links.Clear();
    icons.Clear();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(icons.u32GetCount(), 0u);
    EXPECT_EQ(icons.GetIconObject("A"), nullptr);
    EXPECT_EQ(links.GetLinkObject("A", "B"), nullptr);
}

// Lengths drop the fraction: 300 by 300 gives 424.26, hence 424. A centre can depend on the
// direction: between 100 and 301 the middle is 200.5, expected as 201 going down and 200 going up.
TEST(DrawPanelLinkGeometry, LengthLabelCentreAndRectangle)
{
    const struct {
        const char* what;
        TPoint source, target;
        uint32_t length;
        TPoint centre;
    } cases[] = {
        {"same place", {50, 50}, {50, 50}, 0, {50, 50}},
        {"right", {100, 100}, {300, 100}, 200, {200, 100}},
        {"left", {300, 100}, {100, 100}, 200, {200, 100}},
        {"down", {100, 100}, {100, 301}, 201, {100, 201}},
        {"up", {100, 301}, {100, 100}, 201, {100, 200}},
        {"diagonal", {100, 100}, {400, 400}, 424, {250, 250}},
        {"steep back", {400, 400}, {100, 100}, 424, {249, 249}},
    };
    for (const auto& c : cases) {
        // The link takes addresses, so the end points are locals declared before it and outlive
        // it.
        TPoint source = c.source;
        TPoint target = c.target;
        const TDPLinkObject link("", "S", "T", &source, &target, 0);
        EXPECT_EQ(link.u32GetLength(), c.length) << c.what;
        EXPECT_EQ(link.GetLabelCenter(), c.centre) << c.what;
        // Height comes first, then width. Both are halved as integers, 13 to 6 and 31 to 15, so a
        // centre of (200, 100) gives the rectangle 185, 94, 215, 106.
        const TRect rect = link.GetLabelRect(13, 31);
        EXPECT_EQ(rect, TRect(c.centre.X - 15, c.centre.Y - 6, c.centre.X + 15, c.centre.Y + 6)) << c.what;
    }
    const TRect rect(10, 10, 20, 20);
    EXPECT_TRUE(TDPLinkObject::bPointInRect(rect, 11, 19));
    EXPECT_FALSE(TDPLinkObject::bPointInRect(rect, 10, 15)); // the border does not count
    EXPECT_FALSE(TDPLinkObject::bPointInRect(rect, 15, 20));
    const TDPIconObject icon("I", "label", TPoint(100, 100), 0);
    // The label is centred horizontally on the icon: 100 minus half of 31, rounded down to 15, is
    // 85.
    EXPECT_EQ(icon.GetLabelOrigin(13, 31, 28), TPoint(85, 113));
}

} // namespace
