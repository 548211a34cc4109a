#pragma once
// The base of every observable object of the configuration model: its object ID, the owner
// that notifications travel on to, the notify switch, and the attached frames and observers.
//
// Threads: main thread only; no lock. Other threads reach the model through Synchronize.
#include "MObserverEvent.h"

#include <string>
#include <vector>

class TMObserver;
class TMObserverFrame;
class TMSubject;

// An owner that indexes its subjects by ID; told by the subject whenever its ID changes.
class TMIDOwner {
public:
    virtual ~TMIDOwner() = default;
    virtual void SubjectIDChanged(TMSubject& subject, const std::string& oldID) = 0;
};

class TMSubject {
public:
    TMSubject() = default;
    // A copy takes the owner, the notify switch and the ID; it starts with no listeners and no
    // ID owner: listeners and indexes belong to the object they were attached to.
    TMSubject(const TMSubject& other);
    TMSubject& operator=(const TMSubject& other);
    virtual ~TMSubject() = default;

    virtual void SetParent(TMSubject* parent);
    virtual void SetNotify(bool enabled);
    // Null raises Exception; a frame or observer already attached stays once (traced).
    virtual void Attach(TMObserverFrame* frame);
    virtual void Detach(TMObserverFrame* frame);
    virtual void Attach(TMObserver* observer);
    virtual void Detach(TMObserver* observer);
    // Frames first, then observers, in the order of attachment, then the parent. Each list is
    // walked as it stood when the call began; a listener detached meanwhile is skipped, one
    // attached meanwhile waits for the next notification.
    virtual void Notify();
    virtual void NotifyEvent(TMObserverEvent event);

    TMSubject* GetParent() const { return Parent; }
    bool IsNotifyEnabled() const { return NotifyEnabled; }
    const std::string& GetID() const { return ID; }
    // The one way an ID changes, so that the ID owner's index stays right.
    void SetID(const std::string& id);
    void SetIDOwner(TMIDOwner* owner) { IDOwner = owner; }

    bool IsAttached(const TMObserverFrame* frame) const;
    bool IsAttached(const TMObserver* observer) const;

private:
    std::vector<TMObserverFrame*> Frames;
    std::vector<TMObserver*> Observers;
    TMSubject* Parent = nullptr;
    bool NotifyEnabled = true;
    std::string ID;
    TMIDOwner* IDOwner = nullptr;
};
