/*
 * Carries notifications from a model object to its listeners and on up the chain of parents.
 * Attach and Detach keep two lists of pointers that the subject does not own. Notify and
 * NotifyEvent call the listeners through CallAttached and then repeat themselves on Parent. A
 * change of ID takes a separate path, to the ID owner alone.
 */
#include "MSubject.h"

#include <utility>

#include "DebugTrace.h"
#include "Exception.h"
#include "MObserver.h"
#include "MObserverFrame.h"

#include <algorithm>

namespace {

template <typename T>
bool Contains(const std::vector<T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The operation's name completes the messages ("Attach(TMObserver*)").
template <typename T>
void AttachTo(std::vector<T*>& list, T* item, const std::string& operation)
{
    if (item == nullptr)
        throw Exception("NULL pointer given to TMSubject " + operation);
    if (Contains(list, item)) {
        DebugPrint("TMSubject::" + operation + " : Observer already in list!");
        return;
    }
    list.push_back(item);
}

// False when the item was not attached.
template <typename T>
bool DetachFrom(std::vector<T*>& list, const T* item, const std::string& operation)
{
    if (item == nullptr)
        throw Exception("NULL pointer given to TMSubject " + operation);
    const auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

// Walks the list as it stands now, skipping whoever was detached by an earlier call.
template <typename T, typename Call>
void CallAttached(const std::vector<T*>& list, Call call)
{
    // A listener may attach or detach during its call, which would upset a walk over the list
    // itself. If A detaches B, B is still in the copy but fails the Contains test, so a listener
    // deleted after detaching is not called.
    const std::vector<T*> snapshot = list;
    for (T* item : snapshot)
        if (Contains(list, item))
            call(item);
}

} // namespace

TMSubject::TMSubject(const TMSubject& other)
    : Parent(other.Parent), NotifyEnabled(other.NotifyEnabled), ID(other.ID)
{
}

TMSubject& TMSubject::operator=(const TMSubject& other)
{
    if (this != &other) {
        Parent = other.Parent;
        NotifyEnabled = other.NotifyEnabled;
        // Goes through SetID because this object may already be indexed by an ID owner, which must
        // hear of the new ID. The copy constructor can set the ID directly, having no ID owner
        // yet.
        SetID(other.ID);
    }
    return *this;
}

void TMSubject::SetParent(TMSubject* parent)
{
    Parent = parent;
}

void TMSubject::SetNotify(bool enabled)
{
    NotifyEnabled = enabled;
}

void TMSubject::Attach(TMObserverFrame* frame)
{
    AttachTo(Frames, frame, "Attach(TMObserverFrame*)");
}

void TMSubject::Detach(TMObserverFrame* frame)
{
    if (!DetachFrom(Frames, frame, "Detach(TMObserverFrame*)"))
        DebugPrint("TMSubject::Detach(TMObserverFrame*) : Observer not found in list ");
}

void TMSubject::Attach(TMObserver* observer)
{
    AttachTo(Observers, observer, "Attach(TMObserver*)");
}

void TMSubject::Detach(TMObserver* observer)
{
    DetachFrom(Observers, observer, "Detach(TMObserver*)");
}

void TMSubject::Notify()
{
    // The switch also cuts off the parents: with it off, nothing travels further up from here.
    if (!NotifyEnabled)
        return;
    CallAttached(Frames, [](TMObserverFrame* frame) { frame->ViewUpdate(); });
    CallAttached(Observers, [](TMObserver* observer) { observer->ViewUpdate(); });
    if (Parent != nullptr)
        Parent->Notify();
}

void TMSubject::NotifyEvent(TMObserverEvent event)
{
    if (!NotifyEnabled)
        return;
    CallAttached(Frames, [&event](TMObserverFrame* frame) { frame->EventUpdate(event); });
    CallAttached(Observers, [&event](TMObserver* observer) { observer->EventUpdate(event); });
    if (Parent != nullptr)
        Parent->NotifyEvent(event);
}

void TMSubject::SetID(const std::string& id)
{
    if (id == ID)
        return;
    // The new ID is in place before the owner is told, so the owner can read it from the subject
    // and find its old index entry by oldID.
    const std::string oldID = std::exchange(ID, id);
    if (IDOwner != nullptr)
        IDOwner->SubjectIDChanged(*this, oldID);
}

bool TMSubject::IsAttached(const TMObserverFrame* frame) const
{
    return Contains(Frames, frame);
}

bool TMSubject::IsAttached(const TMObserver* observer) const
{
    return Contains(Observers, observer);
}
