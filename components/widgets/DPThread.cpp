/*
 * Moves the view, and in one mode the active icon with it, by one ScrollStep for each timer tick.
 * The condition for stepping is tested both in vWatch and at each tick, so the timer also ends by
 * itself once the button is up and no free line is being drawn.
 */
#include "DPThread.h"

#include "DrawPanel.h"

#include <QScrollBar>

TDPThread::TDPThread(TDrawPanel* panel) : Panel(panel), ScrollStep(panel->PanelScrollSpeed())
{
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (!bWanted()) {
            timer_.stop();
            return;
        }
        vScrollStep();
    });
}

void TDPThread::Resume()
{
    // Cleared first, because vWatch decides through bWanted, which reads it.
    suspended_ = false;
    vWatch();
}

void TDPThread::Suspend()
{
    suspended_ = true;
    timer_.stop();
}

bool TDPThread::bWanted() const
{
    return !suspended_ && (Panel->GetShiftStateOnParentPlane().bLeft() || Panel->bDrawFreeLine);
}

void TDPThread::vWatch()
{
    if (bWanted()) {
        // Starting a running QTimer begins its interval anew; mouse events less than 10 ms apart
        // would then keep putting off the next step.
        if (!timer_.isActive())
            timer_.start();
    } else {
        timer_.stop();
    }
}

void TDPThread::vScrollStep()
{
    TDrawPanel& panel = *Panel;
    QScrollBar& horz = *panel.HorzScrollBar;
    QScrollBar& vert = *panel.VertScrollBar;
    const int right = panel.width();
    const int bottom = panel.height();
    const TPoint mouse = panel.GetMousePosOnParentPlane();
    const int w = panel.GetBackPlaneWidth();
    const int hgt = panel.GetBackPlaneHeight();
    const int a = panel.AutoScrollWidth();
    const int s = ScrollStep;
    const int h = horz.value();
    const int v = vert.value();
    if (panel.bDrawFreeLine || panel.bGroupDrag) {
        if (mouse.X > right - a && h < w - horz.pageStep())
            horz.setValue(h + s);
        if (mouse.X < a)
            horz.setValue(h - s);
        if (mouse.Y > bottom - a && v < hgt - vert.pageStep())
            vert.setValue(v + s);
        if (mouse.Y < a)
            vert.setValue(v - s);
        return;
    }
    TDPIconObject* icon = panel.ActiveIconObject;
    if (!panel.bIconActive || icon == nullptr || !panel.GetShiftStateOnParentPlane().bLeft())
        return;
    // 50 is a fixed distance from the edge, not the auto-scroll width.
    constexpr int kPushZone = 50;
    const int r = panel.GetMaxRadius();
    // A reference into the icon: links created by the panel point at this same position, so their
    // ends move along.
    TPoint& p = icon->Position;
    if (p.X - h > right - r && mouse.X > right - kPushZone) {
        // With w 1000, r 50 and s 8, an icon at 945 stops at 950 instead of going to 953.
        p.X = p.X + s < w - r ? p.X + s : w - r;
        if (h + s < w)
            horz.setValue(h + s);
    } else if (p.X - h < r && mouse.X < kPushZone) {
        p.X = p.X - s > r ? p.X - s : r;
        if (h - s > 0)
            horz.setValue(h - s);
    }
    if (p.Y - v < r) {
        p.Y = p.Y - s > r ? p.Y - s : r;
        if (v - s > 0)
            vert.setValue(v - s);
    } else if (p.Y - v > bottom - r && mouse.Y > bottom - kPushZone) {
        p.Y = p.Y + s < hgt - r ? p.Y + s : hgt - r;
        if (v + s < hgt)
            vert.setValue(v + s);
    }
}
