// How the drawing panel answers the mouse: selection, Ctrl toggle, rubber band, dragging one
// icon or a group, free-line linking, double clicks and pop-up menus.
#include "DrawPanel.h"

#include "DPThread.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace {

TShiftState ShiftOf(const QMouseEvent* event)
{
    // Qt reports the buttons as they are after the event: a press includes its own button, a
    // release no longer does. That is why MouseUp tests its button argument and not shift.
    return TShiftState{event->buttons(), event->modifiers()};
}

} // namespace

void TDrawPanel::vStoreMouse(const TShiftState& shift, int x, int y)
{
    ShiftStateOnParentPlane = shift;
    // The back plane is the scrolled surface, so the scroll offset is added: x 30 with the bar at
    // 200 is back plane 230. Hit tests and drags use this point, the callbacks get the panel's own
    // x and y.
    MousePosOnBackPlane = TPoint(x + HorzPosition(), y + VertPosition());
    MousePosOnParentPlane = TPoint(x, y);
}

void TDrawPanel::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseDown(event->button(), ShiftOf(event), at.x(), at.y());
}

void TDrawPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: remembered, then handled as the press it is.
    DblClick();
    mousePressEvent(event);
}

void TDrawPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseMove(ShiftOf(event), at.x(), at.y());
}

void TDrawPanel::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseUp(event->button(), ShiftOf(event), at.x(), at.y());
}

void TDrawPanel::DblClick()
{
    // The event itself waits for the release that follows, where vFireReleaseEvents reads this
    // flag.
    bDoubleClicked = true;
}

void TDrawPanel::MouseDown(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    vStoreMouse(shift, x, y);
    const TPoint point = MousePosOnBackPlane;
    // Ctrl or the right button cancels a pending free line. This comes before plainPress is worked
    // out, so the same right press can go on to select.
    if ((shift.bCtrl() || shift.bRight()) && bDrawFreeLine)
        bDrawFreeLine = false;
    // A right press with two or more icons selected leaves the selection alone, so the pop-up menu
    // opens for the group. A left press in free-line mode also changes nothing: the selected icons
    // are the sources of the links made on release.
    const bool plainPress = (button == Qt::LeftButton || (button == Qt::RightButton && ActiveIconsList.Count() < 2)) &&
                            !bDrawFreeLine && !shift.bCtrl();
    if (plainPress) {
        // A press on one of several selected icons keeps the group for dragging.
        const bool onGroup = ActiveIconsList.Count() >= 2 && IndexOfActiveName(strGetIconName(point.X, point.Y)) >= 0;
        if (!onGroup) {
            vSetActiveIcon(point.X, point.Y);
            // An icon takes precedence: a link is looked for only when no icon became active.
            if (!bIconActive)
                vSetActiveLink(point.X, point.Y);
            vInvalidate();
        }
    } else if (shift.bCtrl()) {
        const std::string name = strGetIconName(point.X, point.Y);
        // The name "0" is treated as no icon at this point, so Ctrl on an empty place keeps the
        // selection.
        if (name != "0") {
            const int selected = IndexOfActiveName(name);
            if (selected >= 0)
                ActiveIconsList.Delete(selected);
            else
                ActiveIconsList.Add(name);
            vActiveIconsListOnChange();
        }
    }
    ScrollThread->vWatch();
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
}

void TDrawPanel::MouseMove(TShiftState shift, int x, int y)
{
    vStoreMouse(shift, x, y);
    const TPoint point = MousePosOnBackPlane;
    if (bMultiSelect) {
        MultiSelectEnd = point;
        vInvalidate();
    }
    // The order of the branches decides what a move means: dragging an active icon, then
    // stretching a free line, then starting a rubber band. With Ctrl held the first is skipped, so
    // a left drag starts a band even over an icon.
    if (shift.bLeft() && bIconActive && !bDrawFreeLine && !shift.bCtrl()) {
        if (ActiveIconsList.Count() == 1)
            vDragActiveIcon(point);
        else
            vDragGroup(point);
        vInvalidate();
    } else if (bDrawFreeLine) {
        vInvalidate();
    } else if (shift.bLeft() && !bMultiSelect) {
        // The band begins at the first move, not at the press, so a click without movement selects
        // no group.
        MultiSelectStart = point;
        MultiSelectEnd = point;
        bMultiSelect = true;
        vInvalidate();
    }
    ScrollThread->vWatch();
}

void TDrawPanel::vDragActiveIcon(TPoint point)
{
    if (ActiveIconObject == nullptr)
        return;
    const int r = GetMaxRadius();
    // The centre jumps to the mouse and is kept r from the far edge. The near edge counts only
    // when unscrolled: with r 20, mouse 5 gives 20 at scroll 0 but stays 5 at scroll 100, and
    // vBringIntoView then makes it 120 on release.
    const auto follow = [r](int mouse, int scroll, int size) {
        if (scroll == 0 && mouse < r)
            return r;
        return mouse > size - r ? size - r : mouse;
    };
    ActiveIconObject->Position = TPoint(follow(point.X, HorzPosition(), GetBackPlaneWidth()),
                                        follow(point.Y, VertPosition(), GetBackPlaneHeight()));
    // ActiveIcon is a copy and has to follow the object by hand.
    ActiveIcon.Position = ActiveIconObject->Position;
}

void TDrawPanel::vDragGroup(TPoint point)
{
    // The first move of a group drag only notes where it starts; later moves shift the icons by
    // the difference from the previous one.
    if (!bGroupDrag) {
        GroupDragLast = point;
        bGroupDrag = true;
        return;
    }
    const int r = GetMaxRadius();
    // Past the far edge an icon stops there, unless the mouse itself is beyond it too.
    const auto move = [r](int coordinate, int by, int mouse, int size) {
        const int moved = coordinate + by;
        if (moved < r)
            return r;
        if (moved > size - r)
            return mouse > size - r ? size - r : moved;
        return moved;
    };
    const int dx = point.X - GroupDragLast.X;
    const int dy = point.Y - GroupDragLast.Y;
    // Icons are limited one by one, so spacing can shrink at an edge: with r 20, icons at 25 and
    // 60 moved by -10 end at 20 and 50.
    for (const std::string& name : ActiveIconsList) {
        TDPIconObject* icon = Icons.GetIconObject(name);
        if (icon == nullptr)
            continue;
        icon->Position = TPoint(move(icon->Position.X, dx, point.X, GetBackPlaneWidth()),
                                move(icon->Position.Y, dy, point.Y, GetBackPlaneHeight()));
    }
    GroupDragLast = point;
}

void TDrawPanel::MouseUp(Qt::MouseButton button, TShiftState shift, int x, int y)
{
    vStoreMouse(shift, x, y);
    const TPoint point = MousePosOnBackPlane;
    if (bMultiSelect && button == Qt::LeftButton) {
        bMultiSelect = false;
        vGroupSelectIcons(MultiSelectStart, MultiSelectEnd);
        vInvalidate();
    }
    // Without this reset the next group drag would begin with a jump from the point where this one
    // ended.
    bGroupDrag = false;
    if (bDrawFreeLine && button == Qt::LeftButton && ActiveIconsList.Count() > 0)
        vLinkSelectionTo(point);
    if ((button == Qt::LeftButton || button == Qt::RightButton) && !shift.bCtrl())
        vFireReleaseEvents(button, point);
    if (bIconActive && ActiveIconObject != nullptr) {
        vBringIntoView(*ActiveIconObject);
        vInvalidate();
    }
    // Cleared here as well, because a double click on an empty place or with Ctrl held is not
    // consumed by vFireReleaseEvents.
    bDoubleClicked = false;
    ScrollThread->vWatch();
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
}

void TDrawPanel::vLinkSelectionTo(TPoint point)
{
    const std::string target = strGetIconName(point.X, point.Y);
    // A handler of OnLinkCreated may delete links and icons: walk a copy, skip what is gone.
    const std::vector<std::string> selected(ActiveIconsList.begin(), ActiveIconsList.end());
    for (const std::string& name : selected)
        if (target != "0" && target != name && Icons.IconExists(name))
            CreateLink(name, target, "");
    bDrawFreeLine = false;
    vSetActiveIcon(point.X, point.Y);
    vInvalidate();
}

void TDrawPanel::vFireReleaseEvents(Qt::MouseButton button, TPoint point)
{
    if (bIconActive) {
        if (bDoubleClicked) {
            // Cleared before the handler runs, so the link branch below cannot take the same
            // double click a second time.
            bDoubleClicked = false;
            TDPIconObject* icon = pGetIconObject(point.X, point.Y);
            if (icon != nullptr && OnIconDoubleClicked)
                OnIconDoubleClicked(icon);
        } else if (OnIconActive) {
            OnIconActive(this);
        }
    }
    if (bLinkActive) {
        if (bDoubleClicked) {
            bDoubleClicked = false;
            TDPLinkObject* link = pGetLinkObject(point.X, point.Y);
            if (link != nullptr && OnLinkDoubleClicked)
                OnLinkDoubleClicked(link);
        } else if (OnLinkActive) {
            OnLinkActive(this);
        }
    }
    vInvalidate();
    if (button != Qt::RightButton)
        return;
    // The selection is read after the handlers above have run, so the menu matches what they left.
    if (ActiveIconsList.Count() > 0 && IconPopupMenu != nullptr)
        IconPopupMenu->popup(QCursor::pos());
    if (bLinkActive && LinkPopupMenu != nullptr)
        LinkPopupMenu->popup(QCursor::pos());
}

void TDrawPanel::vBringIntoView(TDPIconObject& icon)
{
    const int r = GetMaxRadius();
    const int h = HorzPosition();
    const int v = VertPosition();
    const int right = width();
    const int bottom = height();
    TPoint& p = icon.Position;
    if (p.X - h > right + r)
        p.X = right - r + h;
    // Tested last, so the near edge wins in a panel narrower than two radii: width 30 and r 20
    // first give h + 10, then h + 20.
    if (p.X - h < r)
        p.X = r + h;
    if (p.Y - v > bottom + r)
        p.Y = bottom - r + v;
    if (p.Y - v < r)
        p.Y = r + v;
}
