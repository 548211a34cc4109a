#pragma once
// A plain listener of a subject: told of every notification of the subject it is attached to.
#include "MObserverEvent.h"

class TMObserver {
public:
    virtual ~TMObserver() = default;
    // Full refresh.
    virtual void ViewUpdate() = 0;
    virtual void EventUpdate(TMObserverEvent event) = 0;
};
