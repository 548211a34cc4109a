#pragma once
// The part of a view frame that the model calls: the frames of the configuration program derive
// from it (beside their widget base), so the model notifies them without knowing any window.
#include "MObserverEvent.h"

class TMObserverFrame {
public:
    virtual ~TMObserverFrame() = default;
    // Full refresh from the model; a frame that is not visible returns at once.
    virtual void ViewUpdate() = 0;
    virtual void EventUpdate(TMObserverEvent) {}
};
