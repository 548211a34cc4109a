/*
 * Reaches a frame's widget from its observer side, with null accepted by each helper.
 */
#include "FrameObserver.h"

#include "Latin1.h"

#include <QWidget>

QWidget* FrameWidget(TMObserverFrame* frame)
{
    // The two bases are unrelated, so only a run-time cast can cross between them.
    return dynamic_cast<QWidget*>(frame);
}

std::string FrameName(TMObserverFrame* frame)
{
    const QWidget* widget = FrameWidget(frame);
    return widget == nullptr ? std::string() : ToStdString(widget->objectName());
}

bool IsFrameShown(TMObserverFrame* frame)
{
    const QWidget* widget = FrameWidget(frame);
    return widget != nullptr && !widget->isHidden();
}

void SetFrameShown(TMObserverFrame* frame, bool shown)
{
    if (QWidget* widget = FrameWidget(frame))
        widget->setVisible(shown);
}
