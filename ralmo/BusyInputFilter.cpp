#include "BusyInputFilter.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool IsUserInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

TBusyInputFilter::TBusyInputFilter(QWidget* progressWindow) : QObject(progressWindow), progressWindow_(progressWindow)
{
}

bool TBusyInputFilter::Accepts(QObject* target) const
{
    // The platform window passes input on to its widgets, which are judged one by one.
    if (qobject_cast<QWindow*>(target) != nullptr)
        return true;
    const auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr)
        return false; // actions and shortcuts of the windows behind
    const QWidget* window = widget->window();
    if (window == progressWindow_ || window->isModal())
        return true;
    // Popup menus and lists of an allowed window (a combo box in a dialog) belong to it.
    if ((window->windowFlags() & Qt::Popup) == Qt::Popup && window->parentWidget() != nullptr)
        return Accepts(window->parentWidget());
    return false;
}

bool TBusyInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (IsUserInput(*event))
        return !Accepts(watched);
    if (event->type() == QEvent::Close && event->spontaneous() && !Accepts(watched)) {
        event->ignore();
        return true;
    }
    return false;
}
