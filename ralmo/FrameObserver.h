#pragma once
// The widget side of the view frames: every frame of the configuration program is a QFrame that
// is also the model's TMObserverFrame. These helpers reach the widget of a frame that the frames
// list or the model holds by its observer side. Main thread only.
#include "MObserverFrame.h"

#include <string>

class QWidget;

// The frame's widget; null for null.
QWidget* FrameWidget(TMObserverFrame* frame);
// The frame's component name (its objectName); empty for null.
std::string FrameName(TMObserverFrame* frame);
// The frame's own visibility (the class library's Visible): not hidden, whether or not its page
// is the one shown.
bool IsFrameShown(TMObserverFrame* frame);
void SetFrameShown(TMObserverFrame* frame, bool shown);
