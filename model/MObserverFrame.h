#pragma once
// The part of a view frame that the model calls: the frames of the configuration program derive
// from it (beside their widget base), so the model notifies them without knowing any window.
#include "MObserverEvent.h"

#include <string>

class TMObserverFrame {
public:
    virtual ~TMObserverFrame() = default;
    // Full refresh from the model; a frame that is not visible returns at once.
    virtual void ViewUpdate() = 0;
    virtual void EventUpdate(TMObserverEvent) {}
    // The object ID of what is selected in the frame; empty for nothing.
    virtual std::string GetSelectedID() { return std::string(); }
    // The object ID of what the frame shows; the base only stores it.
    virtual void SetSubject(const std::string& subjectID) { SubjectID = subjectID; }
    virtual std::string GetSubject() { return SubjectID; }
    // Starts drawing a link; only the drawing view does anything.
    virtual void AddLink() {}

private:
    std::string SubjectID;
};
