// How long the drawing panel takes to paint a large network: 2 000 icons and 5 000 links on the
// full back plane, shown in an 800 x 600 view. Prints the median and worst time of a full
// repaint (drawing into the back plane and copying the visible part), at the top-left corner
// and in the middle of the back plane, and of one mouse move while 100 selected icons are
// dragged, repaint included. Then, on a panel of its own, a repaint of one link between two
// ordinary icons against the same with the target at each extreme of int.
//
//   drawpanel [repaints per view]
#include "DrawPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIcons = 2000;
constexpr int kLinks = 5000;

std::string IconName(int index)
{
    return "MODEM" + std::to_string(index);
}

// Modems spread over the back plane; each links to modems near it, as radio links do.
void BuildNetwork(TDrawPanel& panel)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> place(30, 1970);
    std::vector<TPoint> positions;
    for (int i = 0; i < kIcons; ++i) {
        positions.emplace_back(place(random), place(random));
        panel.CreateIcon(IconName(i), "Modem " + std::to_string(i), positions.back(), 0);
    }
    std::uniform_int_distribution<int> pick(0, kIcons - 1);
    int links = 0;
    while (links < kLinks) {
        const int a = pick(random);
        const int b = pick(random);
        const int dx = positions[a].X - positions[b].X;
        const int dy = positions[a].Y - positions[b].Y;
        if (a == b || dx * dx + dy * dy > 300 * 300 || panel.LinkExists(IconName(a), IconName(b)))
            continue;
        panel.CreateLink(IconName(a), IconName(b), "-" + std::to_string(60 + links % 40) + " dBm");
        ++links;
    }
}

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void Report(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("%-34s median %7.2f ms   worst %7.2f ms   (%zu runs)\n", what, times[times.size() / 2], times.back(),
                times.size());
}

std::vector<double> TimeRepaints(TDrawPanel& panel, int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        panel.Paint();
        times.push_back(Milliseconds(Clock::now() - start));
    }
    return times;
}

void SendMouse(TDrawPanel& panel, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), QPointF(panel.mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&panel, &event);
}

// Selects about 100 icons of the visible part and drags them in small steps, each move handled
// and painted before the next.
std::vector<double> TimeGroupDrag(TDrawPanel& panel, int moves)
{
    const int h = panel.HorzScrollBar->value();
    const int v = panel.VertScrollBar->value();
    panel.vGroupSelectIcons(TPoint(h + 150, v + 60), TPoint(h + 598, v + 500));
    std::printf("dragging %u selected icons\n", panel.u32GetActiveIconCount());
    const TPoint grab = panel.ActiveIconObject->Position;
    QPoint at(grab.X - h, grab.Y - v);
    SendMouse(panel, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < moves; ++i) {
        at += QPoint(i % 40 < 20 ? 2 : -2, i % 20 < 10 ? 1 : -1);
        const auto start = Clock::now();
        SendMouse(panel, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        panel.Paint();
        times.push_back(Milliseconds(Clock::now() - start));
        QApplication::processEvents();
    }
    SendMouse(panel, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    return times;
}

// One link from an icon at (100, 100) to an icon at the given place, written straight into the
// icon as hosts do (CreateIcon would keep it inside the back plane).
void TimeLinkTo(TPoint far, const char* what, int runs)
{
    TDrawPanel panel;
    panel.resize(800, 600);
    panel.show();
    QApplication::processEvents();
    panel.CreateIcon("NEAR", "Near", 100, 100, 0);
    panel.CreateIcon("FAR", "Far", 300, 300, 0);
    panel.GetIconObject("FAR")->Position = far;
    panel.CreateLink("NEAR", "FAR", "");
    Report(what, TimeRepaints(panel, runs));
}

void TimeExtremeLinks(int runs)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    TimeLinkTo(TPoint(300, 300), "link to (300, 300)", runs);
    TimeLinkTo(TPoint(kMax, kMax), "link to (2147483647, 2147483647)", runs);
    TimeLinkTo(TPoint(kMin, kMax), "link to (-2147483648, 2147483647)", runs);
    TimeLinkTo(TPoint(kMin, kMin), "link to (-2147483648, -2147483648)", runs);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    TDrawPanel panel;
    panel.resize(800, 600);
    panel.show();
    QApplication::processEvents();

    const auto built = Clock::now();
    BuildNetwork(panel);
    std::printf("built %u icons and %u links in %.1f ms\n", panel.u32GetIconCount(), panel.u32GetLinkCount(),
                Milliseconds(Clock::now() - built));
    QApplication::processEvents();

    Report("full repaint, top-left view", TimeRepaints(panel, runs));
    panel.HorzScrollBar->setValue(600);
    panel.VertScrollBar->setValue(700);
    Report("full repaint, middle view", TimeRepaints(panel, runs));
    panel.vSetActiveLink(panel.GetLinkObjectByIndex(0)->SourceName, panel.GetLinkObjectByIndex(0)->TargetName);
    panel.SetShowAutoScrollArea(true);
    Report("with active link and scroll frame", TimeRepaints(panel, runs));
    panel.SetShowAutoScrollArea(false);
    Report("mouse move dragging the selection", TimeGroupDrag(panel, runs));
    TimeExtremeLinks(runs);
    return 0;
}
