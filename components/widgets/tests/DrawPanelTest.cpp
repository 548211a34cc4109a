// The drawing panel under the offscreen platform: its operations and their edge cases, handlers
// that delete what they were given, and pixel probes of the drawing at computed points.
#include "DrawPanel.h"

#include "DPThread.h"
#include "Exception.h"
#include "FileSizeLimit.h"
#include "ImageList.h"
#include "QtColor.h"
#include "TestFolders.h"
#include "ShownDrawPanel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

// Drives a shown drawing panel through its public operations and checks the resulting positions,
// selection, recorded events and painted pixels. The fixture's handlers append short strings to a
// shared event list, and some tests replace those handlers to delete objects in the middle of an
// operation. Drawing tests change the panel, call Paint and then probe the back plane at computed
// points, so a probe made before Paint would see the previous frame. A derived fixture further
// down adds helpers that compare the scroll bars with the view, and uses icon positions at the
// edges and at the ends of int.
class DrawPanelTest : public ShownDrawPanel {
protected:
    // The base SetUp runs first because the handlers are attached through the panel pointer. Links
    // are recorded by label on creation but by their two icon names on deletion, since the delete
    // handler receives names and no object.
    void SetUp() override
    {
        ShownDrawPanel::SetUp();
        panel->OnIconCreated = [this](TDPIconObject* icon) { events.push_back("icon+" + icon->Name); };
        panel->AfterIconDelete = [this](const std::string& name) { events.push_back("icon-" + name); };
        panel->OnLinkCreated = [this](TDPLinkObject* link) { events.push_back("link+" + link->Label); };
        panel->AfterLinkDelete = [this](const std::string& source, const std::string& target) {
            events.push_back("link-" + source + ">" + target);
        };
    }


    // The label rectangle as the panel measures it.
    TRect LabelRect(const TDPLinkObject* link) const
    {
        // Size, weight and antialiasing strategy all influence text measurements, and the metrics
        // are taken for the back plane picture rather than the screen. A difference in any of
        // these would shift the rectangle against the one that is painted.
        QFont font;
        font.setPointSize(panel->LabelFontSize());
        font.setBold(true);
        font.setStyleStrategy(QFont::NoAntialias);
        const QFontMetrics metrics(font, &panel->BackPlanePicture());
        return link->GetLabelRect(metrics.height(), metrics.horizontalAdvance(QString::fromStdString(link->Label)));
    }

    // Whether the line from a to b is drawn in colour at fraction f of its length: at the column
    // (or row, for a steep line) nearest that point, one of the two pixels nearest the line.
    bool OnLine(TPoint a, TPoint b, double f, QRgb colour) const
    {
        // Stepping along the longer axis gives one drawn pixel per column or row. The ends must
        // differ, or the division for t has a zero divisor.
        const bool steep = std::abs(b.Y - a.Y) > std::abs(b.X - a.X);
        const int major = static_cast<int>(std::lround(steep ? a.Y + (b.Y - a.Y) * f : a.X + (b.X - a.X) * f));
        const double t = steep ? double(major - a.Y) / (b.Y - a.Y) : double(major - a.X) / (b.X - a.X);
        // t is recomputed from the rounded column or row, so minor belongs to that exact pixel
        // line. From (272, 100) to (253, 91) at f = 0.5 the column is 263, t is 9/19 and minor is
        // about 95.7, so row 95 or 96 may carry the colour.
        const double minor = steep ? a.X + (b.X - a.X) * t : a.Y + (b.Y - a.Y) * t;
        for (int m : {static_cast<int>(std::floor(minor)), static_cast<int>(std::ceil(minor))})
            if ((steep ? Pixel(m, major) : Pixel(major, m)) == colour)
                return true;
        return false;
    }

    std::vector<std::string> Selected() const { return {panel->ActiveIconsList.begin(), panel->ActiveIconsList.end()}; }

};

TEST_F(DrawPanelTest, CreateIconPlacesAndClamps)
{
    // The expected positions follow from this radius and the plane of 2000 x 2000: a centre stays
    // between 28 and 2000 - 28 = 1972. Two negative coordinates ask for the middle of the view,
    // while a single negative one is just clamped to 28.
    ASSERT_EQ(panel->GetMaxRadius(), 28);
    const struct {
        TPoint asked;
        TPoint placed;
    } cases[] = {
        {{-1, -1}, {400, 300}}, // the middle of the visible area
        {{-1, 50}, {28, 50}},
        {{50, -7}, {50, 28}},
        {{5000, 5000}, {1972, 1972}},
        {{0, 1999}, {28, 1972}},
        {{500, 400}, {500, 400}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "I" + std::to_string(n++);
        panel->CreateIcon(name, "", c.asked, 0);
        EXPECT_EQ(panel->GetIconObject(name)->Position, c.placed) << c.asked.X << "," << c.asked.Y;
    }
    panel->HorzScrollBar->setValue(100);
    panel->VertScrollBar->setValue(40);
    panel->CreateIcon("scrolled", "", -1, -1, 0);
    // The middle of the view moves with the scroll bars: 100 + 800 / 2 = 500 and 40 + 600 / 2 =
    // 340. The halves are those of the whole control, without taking off the bars.
    EXPECT_EQ(panel->GetIconObject("scrolled")->Position, TPoint(500, 340));
    EXPECT_EQ(panel->GetIconObject(""), nullptr);
    // Six icons from the table and the scrolled one. Looking up an empty name added nothing.
    EXPECT_EQ(events.size(), 7u);
}

TEST_F(DrawPanelTest, WidthAndSizeRules)
{
    // The font size is clamped to the range 9 to 30 instead of being refused. The radius grows
    // with it: with the default picture the three values checked here are the font size plus 18.
    panel->vSetLabelFontSize(5);
    EXPECT_EQ(panel->LabelFontSize(), 9);
    EXPECT_EQ(panel->GetMaxRadius(), 27);
    panel->vSetLabelFontSize(40);
    EXPECT_EQ(panel->LabelFontSize(), 30);
    EXPECT_EQ(panel->GetMaxRadius(), 48);
    panel->vSetLabelFontSize(10);

    EXPECT_EQ(panel->LineWidth_Path(), 6);
    panel->vSetPathWidth(panel->LineWidth_Link() + 2);
    EXPECT_EQ(panel->LineWidth_Path(), 6);
    // A path width that is too small for the link width is ignored, so the old 6 stays.
    panel->vSetPathWidth(3);
    EXPECT_EQ(panel->LineWidth_Path(), 6);
    // A wider link pushes the path up to stay 2 wider: 5 + 2 = 7. Narrowing the link later does
    // not pull the path back, which is why 8 survives the link width of 1.
    panel->vSetLinkWidth(5);
    EXPECT_EQ(panel->LineWidth_Link(), 5);
    EXPECT_EQ(panel->LineWidth_Path(), 7);
    panel->vSetPathWidth(8);
    EXPECT_EQ(panel->LineWidth_Path(), 8);
    panel->vSetLinkWidth(0);
    EXPECT_EQ(panel->LineWidth_Link(), 1);
    EXPECT_EQ(panel->LineWidth_Path(), 8);

    panel->CreateIcon("far", "", 1900, 1900, 0);
    // Sizes above 2000 or below the control's 800 are refused and leave the plane as it was,
    // unlike the font size, which is clamped.
    panel->vSetBackPlaneWidth(2001);
    EXPECT_EQ(panel->GetBackPlaneWidth(), 2000);
    panel->vSetBackPlaneWidth(799); // narrower than the control
    EXPECT_EQ(panel->GetBackPlaneWidth(), 2000);
    panel->vSetBackPlaneWidth(1000);
    panel->vSetBackPlaneHeight(900);
    EXPECT_EQ(panel->GetBackPlaneWidth(), 1000);
    EXPECT_EQ(panel->GetBackPlaneHeight(), 900);
    // Shrinking the plane moves the icons that no longer fit: 1000 - 28 = 972 and 900 - 28 = 872.
    EXPECT_EQ(panel->GetIconObject("far")->Position, TPoint(972, 872));
    // The vertical bar hides a strip of the view, so the range is 1000 - (800 - bar width), which
    // is 200 plus the bar width. The height works the same way with 900 and 600.
    EXPECT_EQ(panel->HorzScrollBar->maximum(), 200 + panel->VertScrollBar->width());
    EXPECT_EQ(panel->VertScrollBar->maximum(), 300 + panel->HorzScrollBar->height());
    panel->vSetBackPlaneWidth(2000);
    EXPECT_EQ(panel->GetBackPlaneWidth(), 2000);

    // Without a virtual back plane the plane takes the size of the control and follows it on a
    // resize, so there is nothing left to scroll.
    panel->vSetVirtualBackPlane(false);
    EXPECT_EQ(panel->GetBackPlaneWidth(), 800);
    EXPECT_EQ(panel->GetBackPlaneHeight(), 600);
    EXPECT_FALSE(panel->HorzScrollBar->isVisible());
    panel->resize(700, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->GetBackPlaneWidth(), 700);
    EXPECT_EQ(panel->GetBackPlaneHeight(), 500);
    panel->resize(20, 20); // below 2 R + 2 AutoScrollWidth
    QCoreApplication::processEvents();
    // The control refuses to become narrower than a whole icon circle plus an auto-scroll strip on
    // both sides: 56 + 100 = 156.
    EXPECT_EQ(panel->width(), 2 * 28 + 2 * 50);
}

TEST_F(DrawPanelTest, HitTestsAndLinkCreation)
{
    panel->CreateIcon("A", "", 100, 100, 0);
    panel->CreateIcon("B", "", 300, 100, 0);
    // The string "0" is the answer for a point without an icon, where the object lookup gives
    // nullptr.
    EXPECT_EQ(panel->strGetIconName(500, 500), "0");
    EXPECT_EQ(panel->pGetIconObject(500, 500), nullptr);
    EXPECT_EQ(panel->strGetIconName(119, 119), "A"); // the hit box is twice the picture
    // The picture is 20 wide, so the hit box reaches 20 from the centre at 100: 119 is inside and
    // 120 is already outside. On the near side, 300 - 19 = 281 still hits B.
    EXPECT_EQ(panel->strGetIconName(120, 100), "0");
    EXPECT_TRUE(panel->bCheckIconPos(281, 81));

    EXPECT_FALSE(panel->CreateLink("X", "B", ""));
    EXPECT_TRUE(panel->CreateLink("A", "B", ""));
    // The return value tells whether both icons exist, not whether a link was added. The repeated
    // call returns true, yet the count stays 1 and the event list at the end shows a single
    // creation.
    EXPECT_TRUE(panel->CreateLink("A", "B", "again")); // both icons exist; the pair stays
    EXPECT_EQ(panel->u32GetLinkCount(), 1u);
    EXPECT_EQ(panel->GetLinkObject("A", ""), nullptr);
    TDPLinkObject* link = panel->GetLinkObject("A", "B");
    EXPECT_EQ(link->Color, clGreen);
    EXPECT_EQ(panel->pGetLinkObject(200, 100), link);
    EXPECT_EQ(panel->pGetLinkObject(200, 130), nullptr);

    panel->GetIconObject("B")->Position = TPoint(300, 300); // the link follows its icon
    // Nobody told the link about the move. Its centre is computed from the icons' current
    // positions: (100 + 300) / 2 = 200 on both axes.
    EXPECT_EQ(link->GetLabelCenter(), TPoint(200, 200));
    // A link created with an empty label gets one made of its two names, here "A:B".
    EXPECT_EQ(events, (std::vector<std::string>{"icon+A", "icon+B", "link+A:B"}));
}

TEST_F(DrawPanelTest, SelectionAfterDeletions)
{
    for (const char* name : {"A", "B", "C"})
        panel->CreateIcon(name, "", 100 + 100 * (name[0] - 'A'), 100, 0);
    panel->CreateLink("A", "B", "");
    // The icons stand at x = 100, 200 and 300, so a rectangle ending at 250 takes A and B. The
    // last one selected becomes the active icon.
    panel->vGroupSelectIcons(TPoint(50, 50), TPoint(250, 150));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(panel->ActiveIcon.Name, "B");

    // Removing the active icon from a larger selection hands its role to a remaining icon. The
    // flag, the object pointer and the copy in ActiveIcon must change together, or one of them
    // would still describe B.
    panel->DelIcon("B"); // the active icon of two
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(panel->bIconActive);
    EXPECT_EQ(panel->ActiveIconObject, panel->GetIconObject("A"));
    EXPECT_EQ(panel->ActiveIcon.Name, "A");
    EXPECT_FALSE(panel->LinkExists("A", "B"));

    panel->DelIcon("A");
    EXPECT_FALSE(panel->bIconActive);
    EXPECT_EQ(panel->ActiveIconObject, nullptr);
    EXPECT_EQ(panel->ActiveIcon.Name, "");

    panel->CreateIcon("D", "", 500, 100, 0);
    panel->CreateLink("C", "D", "");
    panel->vSetActiveLink("C", "D");
    EXPECT_TRUE(panel->bLinkActive);
    EXPECT_EQ(panel->ActiveLink.Label, "C:D");
    // Deleting an icon removes its links too, so the active link's pointer has to be reset in the
    // same operation. It would otherwise point to a destroyed link.
    panel->DelIcon("D"); // takes the active link with it
    EXPECT_FALSE(panel->bLinkActive);
    EXPECT_EQ(panel->ActiveLinkObject, nullptr);
    EXPECT_EQ(panel->ActiveLink.SourceName, "");
    EXPECT_EQ(panel->ActiveLink.Label, "C:D"); // Clear keeps the label

    panel->SetActiveIcon("C");
    // The recorded list is emptied first so that the next check sees just what Clear raises. Clear
    // drops icons and links without calling the delete handlers.
    events.clear();
    panel->Clear();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(panel->bIconActive);
    EXPECT_FALSE(panel->bLinkActive);
    EXPECT_EQ(panel->u32GetActiveIconCount(), 0u);
    EXPECT_EQ(panel->ActiveIconObject, nullptr);
    EXPECT_EQ(panel->u32GetIconCount(), 0u);
}

TEST_F(DrawPanelTest, ActiveIconAndLinkSelection)
{
    panel->CreateIcon("A", "", 100, 100, 0);
    panel->CreateIcon("B", "", 110, 100, 0); // overlaps A: the last one is on top
    panel->CreateIcon("C", "", 400, 100, 0);
    panel->CreateLink("A", "C", "");
    // The point lies in the hit boxes of both A and B, so it is the order of creation that
    // decides.
    panel->vSetActiveIcon(105, 100);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B"}));
    // The point is on the line from A to C and outside the icons' hit boxes. Activating a link
    // ends the active icon but keeps the list of selected names, so the two states must not be
    // taken for one.
    panel->vSetActiveLink(250, 100);
    EXPECT_TRUE(panel->bLinkActive);
    EXPECT_FALSE(panel->bIconActive);
    EXPECT_EQ(panel->ActiveIconObject, nullptr);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B"})); // the list stays
    // An unknown name works as a deselection: it ends the active link and empties the icon list.
    panel->vSetActiveIcon("nothing");
    EXPECT_FALSE(panel->bLinkActive);
    EXPECT_EQ(panel->u32GetActiveIconCount(), 0u);
    panel->vSetActiveLink("A", "C");
    panel->ChangeActiveLinkColor(1, 2, 3);
    EXPECT_EQ(panel->GetLinkObject("A", "C")->Color, RGBToColor(1, 2, 3));
    panel->DelActiveLink();
    EXPECT_EQ(panel->u32GetLinkCount(), 0u);
    EXPECT_FALSE(panel->bLinkActive);
    EXPECT_EQ(events.back(), "link-A>C");
}

// Handlers that delete the new link, or the icons, inside the panel's own events: nothing
// dangles (the sanitizers watch), and the panel ends in a consistent state.
TEST_F(DrawPanelTest, HandlersDeletingWhatTheyAreGiven)
{
    // This replaces the fixture's recording handler. It runs inside CreateLink and destroys the
    // very link that is being announced, so CreateLink must not touch the link once the handler
    // has returned.
    panel->OnLinkCreated = [this](TDPLinkObject* link) {
        if (link->TargetName == "C")
            panel->DelLink(link->SourceName, link->TargetName);
    };
    for (const char* name : {"A", "B", "C", "D"})
        panel->CreateIcon(name, "", 100 + 100 * (name[0] - 'A'), 100, 0);
    // The result is still true although the link is gone by the time the caller sees it. A caller
    // that needs the link has to look it up again.
    EXPECT_TRUE(panel->CreateLink("A", "C", ""));
    EXPECT_FALSE(panel->LinkExists("A", "C"));
    panel->CreateLink("A", "B", "");
    panel->CreateLink("B", "D", "");
    panel->CreateLink("D", "A", "");

    // Deleting one link of A deletes the icons at both ends of the next.
    panel->AfterLinkDelete = [this](const std::string& source, const std::string& target) {
        events.push_back("link-" + source + ">" + target);
        // The handler runs in the middle of a deletion and deletes icons that have links of their
        // own, so deletions can nest. A loop over links or selected icons must therefore not keep
        // a pointer or iterator across the call, and deleting an icon that is already gone must do
        // nothing.
        panel->DelIcon("D");
        panel->DelIcon("B");
    };
    // The rectangle covers the four icons at x = 100 to 400, so the selected names include B and
    // D, which the handler removes before the loop may reach them.
    panel->vGroupSelectIcons(TPoint(0, 0), TPoint(500, 200));
    panel->DelActiveIcon();
    EXPECT_EQ(panel->u32GetIconCount(), 0u);
    EXPECT_EQ(panel->u32GetLinkCount(), 0u);
    EXPECT_FALSE(panel->bIconActive);
    EXPECT_EQ(panel->ActiveIconObject, nullptr);
    panel->Paint();
}

TEST_F(DrawPanelTest, FixedIconPositionAfterTheFrame)
{
    panel->CreateIcon("A", "", 100, 100, 0);
    panel->CreateIcon("B", "", 200, 100, 0);
    // Writing Position directly goes past the clamping in CreateIcon. Both icons end up outside
    // the range 28 to 1972, A by its x and B by its y, so both would be due for a report.
    panel->GetIconObject("A")->Position = TPoint(5, 100);
    panel->GetIconObject("B")->Position = TPoint(200, 1999);
    panel->AutoFixIconPosition = true;
    std::vector<std::string> fixed;
    panel->FixedIconPosition = [&](TDPIconObject* icon) {
        fixed.push_back(icon->Name);
        // The check sits inside the handler to pin the order: clamp, draw the frame, then report.
        // A is red at its corrected x of 28 before the host hears of it.
        EXPECT_EQ(Pixel(28, 100), Rgb(clRed)); // already drawn where it was put
        // B is still waiting for its own report here, so the panel has to find out that it has
        // gone instead of using a remembered pointer.
        panel->DelIcon("B");
    };
    panel->Paint();
    EXPECT_EQ(fixed, (std::vector<std::string>{"A"})); // B went in A's handler
    EXPECT_EQ(panel->GetIconObject("A")->Position, TPoint(28, 100));
}

TEST_F(DrawPanelTest, PathOfOneNameOrAMissingIconIsDropped)
{
    panel->CreateIcon("A", "", 100, 100, 0);
    panel->CreateIcon("B", "", 300, 100, 0);
    const struct {
        std::vector<std::string> names;
        bool kept;
    } cases[] = {{{"A"}, false}, {{"A", "X"}, false}, {{}, false}, {{"A", "B"}, true}};
    // The valid path comes last because the pixel probes after the loop look at the frame it
    // leaves.
    for (const auto& c : cases) {
        TStringList names;
        for (const std::string& name : c.names)
            names.Add(name);
        panel->DrawPath(&names);
        // DrawPath accepts any list and sets the flag. The names are judged during Paint, which
        // drops the path and empties PathList when fewer than two names are given or an icon is
        // missing.
        EXPECT_TRUE(panel->bDrawPath);
        panel->Paint();
        EXPECT_EQ(panel->bDrawPath, c.kept) << c.names.size();
        EXPECT_EQ(panel->PathList.Count(), c.kept ? 2 : 0);
    }
    // The path runs from circle to circle: (128, 100) to (272, 100), 6 wide.
    EXPECT_EQ(Pixel(130, 100), Rgb(clRed));
    // Two rows below the centre still belong to the 6 pixel line. Column 126 lies between the
    // icon's picture, which ends at 109, and the path's start at 128, so it stays background.
    EXPECT_EQ(Pixel(130, 102), Rgb(clRed));
    EXPECT_EQ(Pixel(126, 100), Rgb(clWhite));
}

// The drawing at points computed from the description's examples (R = 28, arrow 20).
TEST_F(DrawPanelTest, LinksAndArrowsAtComputedPoints)
{
    // On the diagonal the offset of 28 is 19.8 per axis: 119.8 becomes 119 and 380.2 becomes 380,
    // so fractions are cut off. The same rounding makes the wings uneven, as in the first row,
    // where they end 8 below and 9 above the line.
    const struct {
        const char* what;
        TPoint source, target;
        TPoint from, to, wing1, wing2;
    } cases[] = {
        {"right", {100, 100}, {300, 100}, {128, 100}, {272, 100}, {253, 108}, {253, 91}},
        {"down", {100, 200}, {100, 400}, {100, 228}, {100, 372}, {109, 352}, {91, 352}},
        {"diagonal", {100, 100}, {400, 400}, {119, 119}, {380, 380}, {373, 361}, {361, 373}},
    };
    for (const auto& c : cases) {
        // The names S and T are used again in the next row, so the icons of the previous one must
        // go first.
        panel->Clear();
        panel->CreateIcon("S", "", c.source, 0);
        panel->CreateIcon("T", "", c.target, 0);
        panel->CreateLink("S", "T", "x");
        panel->Paint();
        // The target comes first: the arrow's tip lies at the given radius from that point, on the
        // side facing the second one. The results are left in the panel's ArrowTip, ArrowWing1 and
        // ArrowWing2.
        panel->vCountArrowPoints(c.target, c.source, 28);
        EXPECT_EQ(panel->ArrowTip, c.to) << c.what;
        EXPECT_EQ(panel->ArrowWing1, c.wing1) << c.what;
        EXPECT_EQ(panel->ArrowWing2, c.wing2) << c.what;
        EXPECT_EQ(TDrawPanel::CountRPos(c.source, c.target, 28), c.from) << c.what;
        EXPECT_EQ(TDrawPanel::CountRPos(c.target, c.source, 28), c.to) << c.what;

        // The label sits at the middle of the line and covers it, which is why the fractions
        // probed below leave out the part around 0.5.
        const TRect label = LabelRect(panel->GetLinkObject("S", "T"));
        // Along the line, off the label; and along both wings.
        for (double f : {0.05, 0.2, 0.8, 0.95})
            EXPECT_TRUE(OnLine(c.from, c.to, f, Rgb(clGreen))) << c.what << " line at " << f;
        for (TPoint wing : {c.wing1, c.wing2})
            for (double f : {0.25, 0.5, 0.75})
                EXPECT_TRUE(OnLine(c.to, wing, f, Rgb(clGreen))) << c.what << " wing " << wing.X << "," << wing.Y << " at " << f;
        // Just before the line's start is background; the label is on yellow.
        const TPoint before = TDrawPanel::CountRPos(c.source, c.target, 24);
        EXPECT_EQ(Pixel(before.X, before.Y), Rgb(clWhite)) << c.what;
        EXPECT_EQ(Pixel(label.Left, label.Top), Rgb(clYellow)) << c.what;
    }
}

TEST_F(DrawPanelTest, DefaultIconAndLabels)
{
    panel->CreateIcon("A", "Alpha", 100, 100, 0);
    panel->CreateIcon("B", "", 300, 100, 0);
    // With a transparent label background there would be no box to probe.
    panel->SetIconLabelBgTransparent(false);
    panel->Paint();
    // A red disc in a 20 x 20 picture at (90, 90), outlined in black, corners in the background.
    EXPECT_EQ(Pixel(100, 100), Rgb(clRed));
    EXPECT_EQ(Pixel(100, 90), Rgb(clBlack));
    EXPECT_EQ(Pixel(90, 100), Rgb(clBlack));
    EXPECT_EQ(Pixel(90, 90), Rgb(clWhite));
    EXPECT_EQ(Pixel(109, 109), Rgb(clWhite));
    // The label ends 3 pixels inside the circle of R under the centre, on yellow.
    QFont font;
    font.setPointSize(10);
    font.setBold(true);
    const QFontMetrics metrics(font, &panel->BackPlanePicture());
    const int textWidth = metrics.horizontalAdvance("Alpha");
    const TPoint origin = panel->GetIconObject("A")->GetLabelOrigin(metrics.height(), textWidth, 28);
    EXPECT_EQ(Pixel(origin.X, origin.Y), Rgb(clYellow));
    EXPECT_EQ(Pixel(origin.X + textWidth - 1, origin.Y + metrics.height() - 1), Rgb(clYellow));
    // The last row of the box is origin.Y + height - 1, so the row after it must be background
    // again.
    EXPECT_EQ(Pixel(origin.X, origin.Y + metrics.height()), Rgb(clWhite));
    // No label box under an icon without a label.
    for (int y = 110; y < 130; ++y)
        EXPECT_EQ(Pixel(300, y), Rgb(clWhite)) << y;
}

TEST_F(DrawPanelTest, ActiveLinkLabelFrameAndSelectedIconFrame)
{
    panel->CreateIcon("A", "", 100, 100, 0);
    panel->CreateIcon("B", "", 300, 100, 0);
    panel->CreateLink("A", "B", "");
    // The label is measured before the link becomes active; the frame's columns are then counted
    // from it. With d = 1 and a pen of 2 the outline runs 3 columns left of the label.
    const TRect label = LabelRect(panel->GetLinkObject("A", "B"));
    const int frameLeft = label.Left - 1 - 2; // d = 1
    const int middle = (label.Top + label.Bottom) / 2;
    panel->vSetActiveLink("A", "B");
    panel->Paint();
    EXPECT_EQ(Pixel(frameLeft - 1, middle), Rgb(clBlue)); // 2 wide, the odd pixel outward
    EXPECT_EQ(Pixel(frameLeft, middle), Rgb(clBlue));
    EXPECT_EQ(Pixel(frameLeft + 1, middle), Rgb(clWhite));
    EXPECT_EQ(Pixel(frameLeft + 2, label.Top - 1), Rgb(clWhite)); // the frame is filled with the background
    // Selecting an icon ends the active link, so the next frame must be drawn without the label's
    // outline.
    panel->vSetActiveIcon("A");
    panel->Paint();
    EXPECT_NE(Pixel(frameLeft, middle), Rgb(clBlue));
    // The selected icon's frame: (X - W/2 - d, ..., X + W/2 + d + 1, ...) = (89, 89, 112, 112),
    // 2 wide: its outline runs on columns 89 and 111.
    EXPECT_EQ(Pixel(87, 100), Rgb(clWhite));
    EXPECT_EQ(Pixel(88, 100), Rgb(clBlue));
    EXPECT_EQ(Pixel(89, 100), Rgb(clBlue));
    EXPECT_EQ(Pixel(110, 100), Rgb(clBlue));
    EXPECT_EQ(Pixel(111, 100), Rgb(clBlue));
    EXPECT_EQ(Pixel(112, 100), Rgb(clWhite));
    EXPECT_EQ(Pixel(100, 89), Rgb(clBlue));
    // Column 289 is where B's own frame would run: 300 - 10 - 1. B is not selected and must not
    // get one.
    EXPECT_NE(Pixel(289, 100), Rgb(clBlue));
}

TEST_F(DrawPanelTest, WithoutIconsOnlyBackgroundImageAndScrollFrame)
{
    TTempFolder folder;
    QImage background(40, 30, QImage::Format_RGB32);
    background.fill(Qt::cyan);
    ASSERT_TRUE(background.save(QString::fromStdString(folder.File("bg.png"))));
    panel->LoadBackgroundImage(folder.File("bg.png"));
    EXPECT_TRUE(panel->UseBackgroundImage());
    // A load that fails throws and must leave the image already in use untouched.
    EXPECT_THROW(panel->LoadBackgroundImage(folder.File("missing.png")), Exception);
    EXPECT_TRUE(panel->UseBackgroundImage());
    panel->SetShowAutoScrollArea(true);
    // The rubber band's state is set by hand instead of dragging the mouse. Column 100 would be
    // the band's left edge, so the probe at (100, 200) shows whether it was drawn.
    panel->bMultiSelect = true;
    panel->MultiSelectStart = TPoint(100, 100);
    panel->MultiSelectEnd = TPoint(300, 300);
    panel->Paint();
    // qRgb sets the alpha byte, which the values from Pixel do not carry, so it is masked off
    // before comparing.
    EXPECT_EQ(Pixel(10, 10), qRgb(0, 255, 255) & 0xFFFFFF);
    EXPECT_EQ(Pixel(50, 300), Rgb(clBlack)); // the dotted frame at A = 50
    EXPECT_EQ(Pixel(100, 200), Rgb(clWhite)); // no rubber band without icons
    panel->ClearBackgroundImage();
    panel->Paint();
    EXPECT_EQ(Pixel(10, 10), Rgb(clWhite));
}

TEST_F(DrawPanelTest, SavesTheDrawingWholeOrNotAtAll)
{
    TTempFolder folder;
    panel->CreateIcon("far", "", 1900, 1900, 0); // outside the visible part
    panel->Paint();
    panel->SaveDrawPanelAs(folder.File("whole.png"));
    const QImage whole(QString::fromStdString(folder.File("whole.png")));
    ASSERT_EQ(whole.size(), QSize(2000, 2000));
    // The icon lies far outside the 800 x 600 view, so finding it in the file proves that saving
    // draws the whole plane and not just the part last painted.
    EXPECT_EQ(whole.pixel(1900, 1900) & 0xFFFFFF, Rgb(clRed));
    EXPECT_EQ(whole.pixel(1500, 1000) & 0xFFFFFF, Rgb(clWhite)); // cleared, not left as it was

    panel->SaveVisibleDrawPanelAs(folder.File("visible.bmp"));
    // The visible picture has the full size of the control; the strips under the scroll bars are
    // not cut off.
    EXPECT_EQ(QImage(QString::fromStdString(folder.File("visible.bmp"))).size(), QSize(800, 600));

    folder.WriteFile("kept.png", "old");
    {
        // The inner block ends the limit before the file is read back. The write must fail, throw
        // and leave the earlier contents in place, so the target may not be truncated before the
        // new picture is complete.
        TFileSizeLimit limit(1000);
        EXPECT_THROW(panel->SaveDrawPanelAs(folder.File("kept.png")), Exception);
    }
    EXPECT_TRUE(folder.ReadFile("kept.png") == "old");
    EXPECT_THROW(panel->SaveDrawPanelAs(folder.File("no/such/folder.png")), Exception);
}

TEST_F(DrawPanelTest, PictureOfASampleNetwork)
{
    // The pictures are built with a solid colour field in columns 4 to 27 and rows 8 to 23, on a
    // magenta ground that AddMasked treats as transparent. The field covers the picture's centre,
    // which is probed below.
    TImageList images(32, 32);
    for (QColor colour : {QColor(Qt::darkBlue), QColor(Qt::darkGreen)}) {
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::magenta); // transparent
        QPainter painter(&picture);
        painter.fillRect(4, 8, 24, 16, colour);
        painter.fillRect(14, 2, 4, 8, Qt::black);
        painter.end();
        images.AddMasked(picture, clFuchsia);
    }
    panel->IconImageList = &images;
    const struct {
        const char* name;
        const char* label;
        int x, y, image;
    } modems[] = {{"M1", "Master", 120, 100, 0}, {"M2", "Hill", 420, 90, 1}, {"M3", "Harbour", 300, 320, 1},
                  {"M4", "Mill", 620, 300, 0},   {"M5", "Farm", 520, 500, 1}};
    for (const auto& m : modems)
        panel->CreateIcon(m.name, m.label, m.x, m.y, m.image);
    panel->CreateLink("M1", "M2", "");
    panel->CreateLink("M2", "M1", "back");
    panel->CreateLink("M1", "M3", "");
    panel->CreateLink("M3", "M4", "-72 dBm");
    panel->CreateLink("M4", "M5", "");
    panel->ChangeLinkColor("M4", "M5", clRed);
    TStringList path;
    // M3 and M5 have no link between them. A path needs existing icons, not existing links, so
    // this stretch is drawn as well.
    for (const char* name : {"M1", "M3", "M5"})
        path.Add(name);
    panel->DrawPath(&path);
    panel->vSetActiveLink("M3", "M4");
    panel->Paint();
    // The second part is half the picture's diagonal rounded up: 22.6 becomes 23 for 32 x 32. The
    // default 20 x 20 picture gives 14.1, so 15, and with the same 13 the radius of 28 used
    // elsewhere.
    EXPECT_EQ(panel->GetMaxRadius(), 13 + 23); // 32 x 32 pictures
    // The masked colour shows the background; the picture itself is drawn.
    EXPECT_EQ(Pixel(120 - 16, 100 - 16), Rgb(clWhite));
    // The icon's centre shows picture pixel (16, 16), which lies in the coloured field of image 0.
    // The corner probed before it is picture pixel (0, 0), where the masked colour lets the
    // background through.
    EXPECT_EQ(Pixel(120, 100), qRgb(0, 0, 128) & 0xFFFFFF);
    SaveWidgetPicture(panel.get(), "DrawPanelSampleNetwork");
}

} // namespace

// --- scroll bars, labels at the edges and positions at the ends of int -----------------------------

class DrawPanelViewTest : public DrawPanelTest {
protected:
    void Icons(std::initializer_list<std::pair<const char*, TPoint>> icons)
    {
        for (const auto& [name, at] : icons)
            panel->CreateIcon(name, "", at, 0);
    }
    // The name must exist: GetIconObject gives nullptr for an unknown one, and this dereferences
    // it.
    TPoint At(const char* name) const { return panel->GetIconObject(name)->Position; }
    QSize Shown() const
    {
        // Both bars are subtracted whether or not they are visible, so the result is the visible
        // part just when both of them show.
        return QSize(panel->width() - panel->VertScrollBar->width(), panel->height() - panel->HorzScrollBar->height());
    }
    // Where the bar's thumb is drawn (the pixels of its colour along the bar's middle), as the
    // fraction of the way it can travel along the groove.
    static double ThumbAt(QScrollBar& bar)
    {
        const bool horizontal = bar.orientation() == Qt::Horizontal;
        // The bar's own method for filling this option is protected, so the fields are copied by
        // hand. The style needs range, page and orientation to place the groove.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar.orientation();
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.singleStep = bar.singleStep();
        option.pageStep = bar.pageStep();
        if (horizontal)
            option.state |= QStyle::State_Horizontal;
        const QRect groove = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
        const QImage image = bar.grab().toImage();
        const int length = horizontal ? image.width() : image.height();
        int first = -1;
        int last = -1;
        for (int i = 0; i < length; ++i) {
            const QRgb pixel = horizontal ? image.pixel(i, image.height() / 2) : image.pixel(image.width() / 2, i);
            // The scan keeps the first and the last pixel in the thumb's colour along the bar's
            // middle line, and their distance gives the drawn length.
            if ((pixel & 0xFFFFFF) == 0x808080) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
        // No thumb was found. The result of -1 lies outside the valid range of 0 to 1, so the
        // caller's comparison fails instead of passing by chance.
        if (first < 0)
            return -1;
        const int grooveStart = horizontal ? groove.left() : groove.top();
        const int grooveLength = horizontal ? groove.width() : groove.height();
        const int thumb = last - first + 1 + 4; // drawn 2 pixels inside the style's slider
        // The thumb can travel the groove's length less its own. For example, with a groove of 500
        // starting at 16 and a thumb of 200 drawn from 168, the fraction is (168 - 2 - 16) / 300 =
        // 0.5.
        return double(first - 2 - grooveStart) / (grooveLength - thumb);
    }
    // The bars' values, their thumbs and the view shown all agree on (h, v).
    void ExpectViewAt(int h, int v)
    {
        QCoreApplication::processEvents();
        QScrollBar& horz = *panel->HorzScrollBar;
        QScrollBar& vert = *panel->VertScrollBar;
        EXPECT_EQ(horz.value(), h);
        EXPECT_EQ(vert.value(), v);
        // Both maxima must be above zero, so this helper needs a plane larger than the view. The
        // tolerance allows for the thumb standing on whole pixels.
        EXPECT_NEAR(ThumbAt(horz), double(h) / horz.maximum(), 0.02) << "h " << h;
        EXPECT_NEAR(ThumbAt(vert), double(v) / vert.maximum(), 0.02) << "v " << v;
        // The bars are cropped away, and the format is converted because images of different
        // formats do not compare equal. The rest must match the back plane's section that starts
        // at (h, v), pixel for pixel.
        const QImage view = panel->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(QRect(QPoint(), Shown()));
        EXPECT_EQ(view, panel->BackPlanePicture().copy(h, v, Shown().width(), Shown().height())) << h << ", " << v;
    }
};

TEST_F(DrawPanelViewTest, ScrollBarsFollowTheViewBothWays)
{
    // Marks at the four corners of the back plane, so that each edge is seen when it shows.
    const int R = panel->GetMaxRadius();
    Icons({{"NW", {R, R}}, {"NE", {2000 - R, R}}, {"SW", {R, 2000 - R}}, {"SE", {2000 - R, 2000 - R}}, {"M", {1000, 1000}}});
    panel->Paint();
    QScrollBar& horz = *panel->HorzScrollBar;
    QScrollBar& vert = *panel->VertScrollBar;
    // A page is what shows beside the bars; the far edges of the back plane come into view.
    EXPECT_EQ(horz.pageStep(), Shown().width());
    EXPECT_EQ(vert.pageStep(), Shown().height());
    EXPECT_EQ(horz.maximum(), 2000 - Shown().width());
    EXPECT_EQ(vert.maximum(), 2000 - Shown().height());
    ExpectViewAt(0, 0);

    const int speed = panel->PanelScrollSpeed();
    const int page = Shown().width();
    const int pageDown = Shown().height();
    // The rows build on one another: h and v are where both bars stand after the step, so rows
    // cannot be moved or removed alone. In the third row a page back from page - speed would give
    // -speed, which the bar clamps to 0.
    const struct {
        QScrollBar* bar;
        QAbstractSlider::SliderAction action;
        int h, v;
    } steps[] = {
        {&horz, QAbstractSlider::SliderPageStepAdd, page, 0},
        {&horz, QAbstractSlider::SliderSingleStepSub, page - speed, 0},
        {&horz, QAbstractSlider::SliderPageStepSub, 0, 0},
        {&vert, QAbstractSlider::SliderPageStepAdd, 0, pageDown},
        {&vert, QAbstractSlider::SliderSingleStepAdd, 0, pageDown + speed},
        {&horz, QAbstractSlider::SliderToMaximum, 2000 - page, pageDown + speed},
        {&vert, QAbstractSlider::SliderToMaximum, 2000 - page, 2000 - pageDown},
        {&horz, QAbstractSlider::SliderSingleStepSub, 2000 - page - speed, 2000 - pageDown},
        {&vert, QAbstractSlider::SliderPageStepSub, 2000 - page - speed, 2000 - 2 * pageDown},
        {&horz, QAbstractSlider::SliderToMinimum, 0, 2000 - 2 * pageDown},
        {&vert, QAbstractSlider::SliderToMinimum, 0, 0},
    };
    for (const auto& step : steps) {
        step.bar->triggerAction(step.action);
        ExpectViewAt(step.h, step.v);
    }
    EXPECT_EQ(ThumbAt(vert), 0.0);

    // The view scrolled by dragging an icon against the right and bottom edges moves the thumbs.
    panel->HorzScrollBar->setValue(500);
    panel->VertScrollBar->setValue(500);
    const TPoint m = At("M");
    // Mouse points are relative to the view, so the scroll offset is taken off: M at 1000 is
    // grabbed at 500.
    const QPoint grab(m.X - 500, m.Y - 500);
    QTest::mousePress(panel.get(), Qt::LeftButton, Qt::NoModifier, grab);
    QTest::mouseMove(panel.get(), QPoint(Shown().width() - 5, Shown().height() - 5));
    for (int i = 0; i < 3; ++i)
        panel->ScrollThread->vScrollStep();
    QTest::mouseRelease(panel.get(), Qt::LeftButton, Qt::NoModifier, QPoint(Shown().width() - 5, Shown().height() - 5));
    EXPECT_GT(horz.value(), 500);
    EXPECT_GT(vert.value(), 500);
    // The drag moved the icon, so the back plane is painted afresh before the view is compared
    // with it.
    panel->Paint();
    ExpectViewAt(horz.value(), vert.value());
}

TEST_F(DrawPanelViewTest, ScrollBarsOnlyForAPlaneLargerThanWhatShows)
{
    const int R = panel->GetMaxRadius();
    Icons({{"NW", {R, R}}, {"SE", {2000 - R, 2000 - R}}});
    // Size hints are used because the bars are hidden in the first row, where their current
    // geometry need not be the final one.
    const int vertWidth = panel->VertScrollBar->sizeHint().width();
    const int horzHeight = panel->HorzScrollBar->sizeHint().height();
    // The panel is 800 x 600; a bar covers an edge, so that one bar can call for the other.
    const struct {
        // One extra column is enough for both bars: at 801 x 600 the horizontal bar covers part of
        // the 600 rows, so the height no longer fits either and the vertical bar follows.
        int width, height;
        bool horz, vert;
    } cases[] = {
        {800, 600, false, false},
        {801, 600, true, true},
        {800, 601, true, true},
        {1000, 900, true, true},
    };
    for (const auto& c : cases) {
        panel->vSetBackPlaneWidth(c.width);
        panel->vSetBackPlaneHeight(c.height);
        ASSERT_EQ(panel->GetBackPlaneWidth(), c.width);
        ASSERT_EQ(panel->GetBackPlaneHeight(), c.height);
        panel->Paint();
        QCoreApplication::processEvents();
        QScrollBar& horz = *panel->HorzScrollBar;
        QScrollBar& vert = *panel->VertScrollBar;
        const std::string row = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_EQ(horz.isVisible(), c.horz) << row;
        EXPECT_EQ(vert.isVisible(), c.vert) << row;
        const int shownWidth = 800 - (c.vert ? vertWidth : 0);
        const int shownHeight = 600 - (c.horz ? horzHeight : 0);
        EXPECT_EQ(horz.maximum(), c.width - shownWidth) << row;
        EXPECT_EQ(vert.maximum(), c.height - shownHeight) << row;
        // Scrolled to its far corner, the view ends at the plane's far corner.
        horz.triggerAction(QAbstractSlider::SliderToMaximum);
        vert.triggerAction(QAbstractSlider::SliderToMaximum);
        QCoreApplication::processEvents();
        const QImage view = panel->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, shownWidth, shownHeight);
        EXPECT_EQ(view, panel->BackPlanePicture().copy(c.width - shownWidth, c.height - shownHeight, shownWidth, shownHeight))
            << row;
        // The bars go back to the start so that the next row does not begin with an offset left by
        // this one.
        horz.setValue(0);
        vert.setValue(0);
    }
    // The icons were kept whole on the plane when it shrank to the panel.
    EXPECT_EQ(At("SE"), TPoint(800 - R, 600 - R));
    EXPECT_EQ(At("NW"), TPoint(R, R));
}

TEST_F(DrawPanelViewTest, LabelsAtTheEdgesAreDrawnWhole)
{
    panel->vSetVirtualBackPlane(false); // the back plane is the 800 x 600 control
    panel->SetIconLabelBgTransparent(false);
    panel->SetColor_IconLabelBg(clAqua);
    panel->SetColor_IconLabel(clFuchsia);
    const std::string label = "Control room";
    const int R = panel->GetMaxRadius();
    // Centred under the icon the label would start left of 0 or end beyond 800.
    const struct {
        const char* name;
        TPoint position;
    } icons[] = {{"left", {0, 100}}, {"middle", {400, 250}}, {"right", {800, 400}}};
    for (const auto& icon : icons) {
        // The icon is created at x = 400 and moved afterwards, because CreateIcon would clamp an x
        // of 0 or 800 to keep the circle on the plane.
        panel->CreateIcon(icon.name, label, 400, icon.position.Y, 0);
        panel->GetIconObject(icon.name)->Position = icon.position; // as hosts write positions
    }
    panel->Paint();
    QFont font;
    font.setPointSize(panel->LabelFontSize());
    font.setBold(true);
    // Without antialiasing a pixel of the box is either background or letter colour. Blended
    // shades would belong to neither count, and the sum below would fall short.
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font, &panel->BackPlanePicture());
    const int width = metrics.horizontalAdvance(QString::fromStdString(label));
    const int height = metrics.height();
    // Below the icon's own picture the label's box and its letters, counted row by row.
    const auto count = [&](int y, QRgb colour) {
        int n = 0;
        // The first row of the label is skipped, which leaves height - 1 rows. With y = 250, R =
        // 28 and a height of 17, the label ends around 275 and the rows counted are 260 to 275,
        // just below the icon's picture, which ends at 259.
        for (int row = y + R - 3 - 2 * (height / 2) + 1; row < y + R - 3 - 2 * (height / 2) + height; ++row)
            for (int x = 0; x < 800; ++x)
                n += Pixel(x, row) == colour ? 1 : 0;
        return n;
    };
    const int box = (height - 1) * width;
    // The middle icon's label has room on both sides, so its letter count is the measure for the
    // two at the edges. A label that is cut off would show fewer letter pixels.
    const int letters = count(250, Rgb(clFuchsia));
    ASSERT_GT(letters, 0);
    for (const auto& icon : icons) {
        EXPECT_EQ(count(icon.position.Y, Rgb(clAqua)) + count(icon.position.Y, Rgb(clFuchsia)), box) << icon.name;
        EXPECT_EQ(count(icon.position.Y, Rgb(clFuchsia)), letters) << icon.name;
    }
}

TEST_F(DrawPanelViewTest, LinksToIconsAtTheEndsOfIntArePaintedAsFarAsTheyShow)
{
    // With such positions a plain int difference overflows: kMin - 300 does not fit. Distances and
    // slopes therefore have to be worked out in a wider type.
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    const TPoint places[] = {{kMax, kMax}, {kMin, kMax}, {kMin, kMin}, {kMax, kMin}, {kMax, 200}, {300, kMin}};
    for (const TPoint far : places) {
        panel->Clear();
        Icons({{"near", {300, 200}}, {"far", {400, 400}}});
        // The position is written after creation, since CreateIcon would pull the icon back onto
        // the plane.
        panel->GetIconObject("far")->Position = far;
        ASSERT_TRUE(panel->CreateLink("near", "far", ""));
        RunWithHangGuard("a paint with a link to a far icon", [this] { panel->Paint(); }); // costs what shows
        // The line leaves the near icon at distance R toward the far one, in the link's colour.
        const TPoint start = TDrawPanel::CountRPos(TPoint(300, 200), far, panel->GetMaxRadius());
        // For the target (kMax, 200) the line starts at (328, 200), 28 to the right of the near
        // icon. A wrapped difference would send it the other way and leave this pixel in the
        // background colour.
        EXPECT_EQ(Pixel(start.X, start.Y), Rgb(panel->Color_Link())) << far.X << ", " << far.Y;
        EXPECT_EQ(panel->strGetIconName(0, 0), "0");
        // Hit tests must cope with the same distances. Even the line toward (kMin, kMin) misses
        // the origin: going from (300, 200) at 45 degrees it reaches x = 0 at y = -100.
        EXPECT_EQ(panel->pGetLinkObject(0, 0), nullptr);
    }
}
