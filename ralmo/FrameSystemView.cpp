/*
 * Keeps a system view attached to one system and switches which frame of the main window's list is
 * shown. ShowFrame gives the named frame its subject, empties and hides the rest, and climbs from
 * the frame's widget to the page to bring forward. SetSystem keeps a plain pointer and detaches
 * through it later, so the system must live until it is replaced.
 */
#include "FrameSystemView.h"

#include "MMainWindowHost.h"
#include "MSystem.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

// The page of the page control (a QTabWidget's stack) that holds the widget, and the stack.
QStackedWidget* PageControlOf(QWidget* widget, QWidget*& page)
{
    // Trails one step behind the climb, so at the stack it is the stack's direct child: for a
    // frame in a panel in the stack, the panel.
    page = widget;
    for (QWidget* parent = widget != nullptr ? widget->parentWidget() : nullptr; parent != nullptr;
         parent = parent->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(parent))
            return stack;
        page = parent;
    }
    return nullptr;
}

// Makes the page that holds the widget (or the first page, the start page) the one shown by its
// page control.
void ShowPage(QWidget* widget, bool startPage)
{
    QWidget* page = nullptr;
    QStackedWidget* pages = PageControlOf(widget, page);
    if (pages == nullptr)
        return;
    // Switching through the tab widget keeps its tab bar in step with the page.
    if (auto* tabs = qobject_cast<QTabWidget*>(pages->parentWidget())) {
        if (startPage)
            tabs->setCurrentIndex(0);
        else
            tabs->setCurrentWidget(page);
    } else if (startPage) {
        pages->setCurrentIndex(0);
    } else {
        pages->setCurrentWidget(page);
    }
}

} // namespace

TMSystemView::TMSystemView(QWidget* parent) : QFrame(parent) {}

void TMSystemView::SetSubject(const std::string&)
{
    SetSystem(GetSystem());
}

void TMSystemView::SetFrames(const TMFrameList* frames)
{
    Frames = frames;
    ViewUpdate();
}

void TMSystemView::SetSystem(TMSystem* system)
{
    if (System != nullptr)
        System->Detach(this);
    System = system;
    if (System != nullptr)
        System->Attach(this);
}

void TMSystemView::ShowFrame(const std::string& frameName, const std::string& subjectID)
{
    if (Frames == nullptr)
        return;
    bool matched = false;
    for (TMObserverFrame* frame : *Frames) {
        if (!frameName.empty() && frameName == FrameName(frame)) {
            matched = true;
            // Shown before SetSubject, because TMPropertyNetworkView skips its refresh while
            // hidden.
            SetFrameShown(frame, true);
            frame->SetSubject(subjectID);
            ShowPage(FrameWidget(frame), false);
            ActiveFrame = frame;
        } else {
            frame->SetSubject("");
            SetFrameShown(frame, false);
        }
    }
    if (matched || Frames->empty())
        return;
    // The first frame only serves to find the page control.
    ShowPage(FrameWidget(Frames->front()), true);
}
