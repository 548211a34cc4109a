// The drawing panel driven by mouse input under the offscreen platform: selection, Ctrl toggle,
// rubber band, group drag, free-line linking, double clicks, the release rules, pop-ups and the
// auto-scroll steps; and handlers that delete links and icons meanwhile.
#include "DPThread.h"
#include "DrawPanel.h"

#include "ShownDrawPanel.h"

#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <string>
#include <vector>

namespace {

class DrawPanelMouse : public ShownDrawPanel {
protected:
    void SetUp() override
    {
        ShownDrawPanel::SetUp();
        panel->OnIconActive = [this](TDrawPanel*) { events.push_back("active"); };
        panel->OnLinkActive = [this](TDrawPanel*) { events.push_back("link active"); };
        panel->OnIconDoubleClicked = [this](TDPIconObject* icon) { events.push_back("double " + icon->Name); };
        panel->OnLinkDoubleClicked = [this](TDPLinkObject* link) { events.push_back("double " + link->Label); };
        panel->OnLinkCreated = [this](TDPLinkObject* link) { events.push_back("link+" + link->Label); };
    }

    void Icons(std::initializer_list<std::pair<const char*, TPoint>> icons)
    {
        for (const auto& [name, at] : icons)
            panel->CreateIcon(name, "", at, 0);
    }

    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held, Qt::KeyboardModifiers keys)
    {
        QMouseEvent event(type, QPointF(at), QPointF(panel->mapToGlobal(at)), button, held, keys);
        QApplication::sendEvent(panel.get(), &event);
    }
    void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        held |= button;
        QTest::mousePress(panel.get(), button, keys, at);
    }
    // QTest's moves go through the cursor and carry neither held buttons nor keys here.
    void Move(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Send(QEvent::MouseMove, at, Qt::NoButton, held, keys);
    }
    void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        held &= ~button;
        QTest::mouseRelease(panel.get(), button, keys, at);
    }
    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Press(at, button, keys);
        Release(at, button, keys);
    }
    // As the window system reports it: the second press comes as a double click.
    void DoubleClick(QPoint at)
    {
        Click(at);
        held |= Qt::LeftButton;
        Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, held, Qt::NoModifier);
        Release(at);
    }

    std::vector<std::string> Selected() const { return {panel->ActiveIconsList.begin(), panel->ActiveIconsList.end()}; }
    TPoint At(const char* name) const { return panel->GetIconObject(name)->Position; }

    Qt::MouseButtons held;
};

TEST_F(DrawPanelMouse, RubberBandSelectsTheIconsStrictlyInside)
{
    Icons({{"A", {100, 100}}, {"B", {200, 100}}, {"C", {400, 400}}, {"D", {300, 150}}});
    Press({50, 50});
    Move({52, 51}); // the band starts at the first move
    EXPECT_TRUE(panel->bMultiSelect);
    EXPECT_EQ(panel->MultiSelectStart, TPoint(52, 51));
    Move({300, 160});
    EXPECT_EQ(panel->MultiSelectEnd, TPoint(300, 160));
    Release({300, 160});
    EXPECT_FALSE(panel->bMultiSelect);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "B"})); // D lies on the border
    EXPECT_EQ(events, (std::vector<std::string>{"active"}));
    // With icons selected, Ctrl turns a drag into a band as well.
    events.clear();
    Press({390, 390}, Qt::LeftButton, Qt::ControlModifier);
    Move({391, 391}, Qt::ControlModifier);
    EXPECT_TRUE(panel->bMultiSelect);
    Move({420, 420}, Qt::ControlModifier);
    Release({420, 420}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"C"}));
    EXPECT_EQ(At("A"), TPoint(100, 100)); // nothing dragged
    EXPECT_TRUE(events.empty());          // a release with Ctrl fires nothing
    // An empty band selects nothing and fires nothing.
    events.clear();
    Press({600, 500});
    Move({700, 550});
    Release({700, 550});
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(DrawPanelMouse, CtrlTogglesAndAPlainPressKeepsTheGroupForDragging)
{
    Icons({{"A", {100, 100}}, {"B", {200, 100}}, {"C", {300, 300}}});
    Click({100, 100}, Qt::LeftButton, Qt::ControlModifier);
    Click({200, 100}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(panel->ActiveIcon.Name, "B");
    Click({100, 100}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(events.empty()); // a release with Ctrl fires nothing
    Click({100, 100}, Qt::LeftButton, Qt::ControlModifier);

    Press({100, 100}); // on one of the two: both stay
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B", "A"}));
    Move({105, 102}); // the first move only takes the start
    Move({135, 122});
    Move({145, 132});
    Release({145, 132});
    EXPECT_EQ(At("A"), TPoint(140, 130));
    EXPECT_EQ(At("B"), TPoint(240, 130));
    EXPECT_EQ(At("C"), TPoint(300, 300));
    EXPECT_FALSE(panel->bGroupDrag);
    EXPECT_EQ(events, (std::vector<std::string>{"active"}));

    Click({300, 300}); // a plain click selects one
    EXPECT_EQ(Selected(), (std::vector<std::string>{"C"}));
}

TEST_F(DrawPanelMouse, FreeLineLinksTheSelectionToTheIconUnderTheRelease)
{
    const struct {
        const char* what;
        QPoint release;
        std::vector<std::string> links;
        std::vector<std::string> selected;
    } cases[] = {
        {"over C", {400, 300}, {"link+A:C", "link+B:C"}, {"C"}},
        {"over A", {100, 100}, {"link+B:A"}, {"A"}},
        {"over nothing", {600, 500}, {}, {}},
    };
    for (const auto& c : cases) {
        panel->Clear();
        events.clear();
        Icons({{"A", {100, 100}}, {"B", {200, 100}}, {"C", {400, 300}}});
        panel->vGroupSelectIcons({0, 0}, {300, 200});
        panel->bDrawFreeLine = true;
        Move({250, 250});
        EXPECT_TRUE(panel->ScrollThread->bStepping()) << c.what;
        Press(c.release);
        EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "B"})) << c.what; // a press changes nothing
        Release(c.release);
        std::vector<std::string> links(events.begin(), events.end());
        std::erase(links, "active");
        EXPECT_EQ(links, c.links) << c.what;
        EXPECT_EQ(Selected(), c.selected) << c.what;
        EXPECT_FALSE(panel->bDrawFreeLine) << c.what;
        EXPECT_FALSE(panel->ScrollThread->bStepping()) << c.what;
    }
}

TEST_F(DrawPanelMouse, ARightPressOrCtrlEndsTheFreeLineWithoutLinks)
{
    for (Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        panel->Clear();
        Icons({{"A", {100, 100}}, {"C", {400, 300}}});
        panel->SetActiveIcon("A");
        panel->bDrawFreeLine = true;
        const Qt::KeyboardModifiers keys = button == Qt::LeftButton ? Qt::ControlModifier : Qt::NoModifier;
        Press({400, 300}, button, keys);
        EXPECT_FALSE(panel->bDrawFreeLine);
        Release({400, 300}, button, keys);
        EXPECT_EQ(panel->u32GetLinkCount(), 0u);
    }
}

// OnLinkCreated handlers delete links and, as a view's refresh does, icons of the selection.
TEST_F(DrawPanelMouse, HandlersDeletingLinksAndIconsWhileLinking)
{
    Icons({{"A", {100, 100}}, {"B", {200, 100}}, {"D", {150, 200}}, {"C", {400, 300}}});
    panel->vGroupSelectIcons({0, 0}, {300, 250});
    ASSERT_EQ(Selected(), (std::vector<std::string>{"A", "B", "D"}));
    panel->OnLinkCreated = [this](TDPLinkObject* link) {
        events.push_back("link+" + link->Label);
        panel->DelLink(link->SourceName, link->TargetName); // breaks a rule: undone at once
        panel->DelIcon("B");
    };
    panel->bDrawFreeLine = true;
    Move({390, 290});
    Press({400, 300});
    Release({400, 300});
    EXPECT_EQ(events, (std::vector<std::string>{"link+A:C", "link+D:C", "active"}));
    EXPECT_EQ(panel->u32GetLinkCount(), 0u);
    EXPECT_FALSE(panel->IconExists("B"));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"C"}));

    // An OnIconActive handler that deletes the icon just selected.
    panel->OnIconActive = [this](TDrawPanel*) { panel->DelIcon("C"); };
    Click({400, 300});
    EXPECT_FALSE(panel->bIconActive);
    EXPECT_EQ(panel->ActiveIconObject, nullptr);
}

TEST_F(DrawPanelMouse, DoubleClicksAndTheirRelease)
{
    Icons({{"A", {100, 100}}, {"B", {300, 100}}});
    panel->CreateLink("A", "B", "");
    DoubleClick({600, 500}); // empty space
    EXPECT_FALSE(panel->bDoubleClicked);
    events.clear();
    Click({100, 100});
    EXPECT_EQ(events, (std::vector<std::string>{"active"}));

    events.clear();
    DoubleClick({100, 100});
    EXPECT_EQ(events, (std::vector<std::string>{"active", "double A"}));
    events.clear();
    DoubleClick({200, 100}); // the link's label
    EXPECT_EQ(events, (std::vector<std::string>{"link active", "double A:B"}));
    EXPECT_TRUE(panel->bLinkActive);
}

TEST_F(DrawPanelMouse, ReleaseBringsTheIconBackIntoView)
{
    Icons({{"A", {100, 100}}, {"B", {200, 200}}});
    const struct {
        QPoint to;
        TPoint placed;
    } cases[] = {
        {{820, 100}, {820, 100}}, // beyond the right edge by at most R: stays
        {{828, 100}, {828, 100}},
        {{829, 100}, {772, 100}}, // by more than R: R inside the edge
        {{900, 100}, {772, 100}},
        {{300, 700}, {300, 572}},
        {{10, 10}, {28, 28}},     // kept R away from the back plane's edges while dragged
    };
    for (const auto& c : cases) {
        Press({At("A").X, At("A").Y});
        Move(c.to);
        Release(c.to);
        EXPECT_EQ(At("A"), c.placed) << c.to.x() << "," << c.to.y();
    }
    EXPECT_EQ(At("B"), TPoint(200, 200));
}

TEST_F(DrawPanelMouse, PopUpMenusOpenOnARightRelease)
{
    Icons({{"A", {100, 100}}, {"B", {300, 100}}});
    panel->CreateLink("A", "B", "");
    QMenu iconMenu;
    QMenu linkMenu;
    iconMenu.addAction("Properties");
    linkMenu.addAction("Delete");
    panel->IconPopupMenu = &iconMenu;
    panel->LinkPopupMenu = &linkMenu;
    Click({100, 100}, Qt::RightButton);
    EXPECT_TRUE(iconMenu.isVisible());
    EXPECT_FALSE(linkMenu.isVisible());
    iconMenu.hide();
    Click({200, 100}, Qt::RightButton);
    EXPECT_TRUE(linkMenu.isVisible());
    EXPECT_FALSE(iconMenu.isVisible());
    linkMenu.hide();
}

TEST_F(DrawPanelMouse, AutoScrollStepsMoveTheViewAndTheDraggedIcon)
{
    panel->vSetPanelScrollSpeed(15);
    Icons({{"A", {700, 300}}, {"B", {400, 300}}});
    Press({700, 300});
    Move({790, 300}); // R = 28 inside the right edge, and the mouse within 50 of it
    ASSERT_EQ(At("A"), TPoint(790, 300));
    EXPECT_TRUE(panel->ScrollThread->bStepping());
    panel->ScrollThread->vScrollStep();
    EXPECT_EQ(At("A"), TPoint(805, 300));
    EXPECT_EQ(panel->HorzScrollBar->value(), 15);
    // The timer keeps stepping while the button is held.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->HorzScrollBar->value() >= 60; }, 5000));
    Release({790, 300});
    EXPECT_FALSE(panel->ScrollThread->bStepping());
    const int stoppedAt = panel->HorzScrollBar->value();
    QTest::qWait(50);
    EXPECT_EQ(panel->HorzScrollBar->value(), stoppedAt);

    // Top edge: pushed up whatever the mouse; bottom: only with the mouse near it.
    panel->HorzScrollBar->setValue(0);
    panel->VertScrollBar->setValue(100);
    Press({400, 200}); // B, seen 100 pixels scrolled down
    Move({400, 120});
    ASSERT_EQ(At("B"), TPoint(400, 220));
    panel->ScrollThread->vScrollStep();
    EXPECT_EQ(At("B"), TPoint(400, 220));
    Move({400, 10});
    ASSERT_EQ(At("B"), TPoint(400, 110));
    panel->ScrollThread->vScrollStep();
    EXPECT_EQ(At("B"), TPoint(400, 95));
    EXPECT_EQ(panel->VertScrollBar->value(), 85);
    Release({400, 10}); // and the release puts it R inside the view
    EXPECT_EQ(At("B"), TPoint(400, 113));

    // A free line scrolls every way near the edges, without moving icons.
    panel->HorzScrollBar->setValue(100);
    panel->VertScrollBar->setValue(100);
    panel->SetActiveIcon("B");
    panel->bDrawFreeLine = true;
    const struct {
        QPoint mouse;
        int h, v;
    } steps[] = {{{790, 300}, 115, 100}, {{10, 300}, 100, 100}, {{400, 590}, 100, 115}, {{400, 5}, 100, 100}};
    for (const auto& s : steps) {
        Move(s.mouse);
        panel->ScrollThread->vScrollStep();
        EXPECT_EQ(panel->HorzScrollBar->value(), s.h) << s.mouse.x() << "," << s.mouse.y();
        EXPECT_EQ(panel->VertScrollBar->value(), s.v) << s.mouse.x() << "," << s.mouse.y();
    }
    panel->bDrawFreeLine = false;
    EXPECT_EQ(At("B"), TPoint(400, 113));
    panel->Clear();
    EXPECT_FALSE(panel->ScrollThread->bStepping());
    EXPECT_TRUE(panel->ScrollThread->bSuspended());
}

} // namespace
