/*
 * Exercises how a subject tells its listeners of a change and then passes the change on to its
 * parent. Recording frames and observers append their names to one shared log, so a single
 * comparison checks who was called and in which order. Further tests cover null and duplicate
 * listeners, lists that change during a notification, what a copy carries over, and the owner that
 * is told of ID changes.
 */
#include "DebugTrace.h"
#include "Exception.h"
#include "MSubject.h"
#include "support/ModelFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A chain as the model builds it: property -> modem -> network, the network's owner (the
// system) never made its parent, so nothing above the network is told.
struct Chain {
    // Declared first because the recorders below are constructed with it: members are initialized
    // in declaration order and destroyed in reverse, so the log outlives everything that writes to
    // it.
    CallLog log;
    TMSubject network, modem, property;
    RecordingFrame networkFrame{"network frame", log};
    RecordingFrame modemFrame{"modem frame", log};
    RecordingFrame propertyFrame{"property frame", log};
    RecordingObserver modemObserver{"modem observer", log};

    Chain()
    {
        modem.SetParent(&network);
        property.SetParent(&modem);
        network.Attach(&networkFrame);
        modem.Attach(&modemObserver); // attached first, still called after the frames
        modem.Attach(&modemFrame);
        property.Attach(&propertyFrame);
    }
};

// Captures the debug trace (standard error) while the mode is on.
class TraceCapture {
public:
    // Remembers the global trace mode, so that the destructor can put it back and later tests run
    // with the mode they expect.
    TraceCapture() : previous_(DebugTraceMode())
    {
        SetDebugTraceMode(2);
        testing::internal::CaptureStderr();
    }
    ~TraceCapture() { SetDebugTraceMode(previous_); }
    // Ends the capture as well as returning the text. Call it exactly once per object: googletest
    // allows one stderr capture at a time, so the next TraceCapture depends on this one having
    // been closed.
    std::string Text() { return testing::internal::GetCapturedStderr(); }

private:
    uint8_t previous_;
};

TEST(Subject, NotificationEdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(Chain&)> arrange;
        std::function<void(Chain&)> act;
        CallLog expected;
    };
    // The expected logs fix the order: a subject's frames, then its observers, then the same for
    // its parent. A change of the property therefore gives its own frame, the modem's frame and
    // observer, and last the network's frame.
    const std::vector<Case> cases = {
        {"a property's change refreshes its modem and network and stops there", nullptr,
         [](Chain& c) { c.property.Notify(); },
         {"property frame", "modem frame", "modem observer", "network frame"}},
        {"a modem refreshes its frames, then the network's", nullptr, [](Chain& c) { c.modem.Notify(); },
         {"modem frame", "modem observer", "network frame"}},
        {"the same frame attached twice is called once",
         [](Chain& c) { c.modem.Attach(&c.modemFrame); }, [](Chain& c) { c.modem.Notify(); },
         {"modem frame", "modem observer", "network frame"}},
        {"switch off: nothing, not even the parent", [](Chain& c) { c.modem.SetNotify(false); },
         [](Chain& c) { c.modem.Notify(); }, {}},
        {"child on, parent off: the chain stops at the parent", [](Chain& c) { c.network.SetNotify(false); },
         [](Chain& c) { c.property.Notify(); }, {"property frame", "modem frame", "modem observer"}},
        {"switching on again does not notify by itself",
         [](Chain& c) { c.modem.SetNotify(false); }, [](Chain& c) { c.modem.SetNotify(true); }, {}},
        {"a detached frame is not called", [](Chain& c) { c.modem.Detach(&c.modemFrame); },
         [](Chain& c) { c.modem.Notify(); }, {"modem observer", "network frame"}},
        {"events travel the same way, each listener with the event", nullptr,
         [](Chain& c) {
             TMObserverEvent event;
             event.Text = "e";
             c.modem.NotifyEvent(event);
         },
         {"modem frame event e", "modem observer event e", "network frame event e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain;
        if (c.arrange)
            c.arrange(chain);
        // Drops whatever the arrange step logged, so the expected log covers the act alone.
        chain.log.clear();
        c.act(chain);
        EXPECT_EQ(chain.log, c.expected);
    }
}

TEST(Subject, NullListenersRaiseAndDuplicatesOrStrangersOnlyTrace)
{
    TMSubject subject;
    CallLog log;
    RecordingFrame frame("frame", log);
    RecordingObserver observer("observer", log);
    // The casts choose the overload: a bare nullptr would fit both the frame and the observer
    // version and not compile.
    const std::vector<std::pair<std::function<void()>, std::string>> nulls = {
        {[&] { subject.Attach(static_cast<TMObserverFrame*>(nullptr)); },
         "NULL pointer given to TMSubject Attach(TMObserverFrame*)"},
        {[&] { subject.Detach(static_cast<TMObserverFrame*>(nullptr)); },
         "NULL pointer given to TMSubject Detach(TMObserverFrame*)"},
        {[&] { subject.Attach(static_cast<TMObserver*>(nullptr)); }, "NULL pointer given to TMSubject Attach(TMObserver*)"},
        {[&] { subject.Detach(static_cast<TMObserver*>(nullptr)); }, "NULL pointer given to TMSubject Detach(TMObserver*)"},
    };
    for (const auto& [call, message] : nulls) {
        try {
            call();
            ADD_FAILURE() << "no exception for " << message;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message, message);
        }
    }

    // The entries run in this order against the one subject. The detaches come first, while
    // nothing is attached yet, and only the frame version traces a stranger. The two attach
    // entries then leave the frame and the observer in their lists, which the closing Notify
    // relies on.
    const std::vector<std::pair<std::function<void()>, std::string>> traced = {
        {[&] { subject.Detach(&frame); }, "TMSubject::Detach(TMObserverFrame*) : Observer not found in list \n"},
        {[&] { subject.Detach(&observer); }, ""},
        {[&] { subject.Attach(&frame); subject.Attach(&frame); },
         "TMSubject::Attach(TMObserverFrame*) : Observer already in list!\n"},
        {[&] { subject.Attach(&observer); subject.Attach(&observer); },
         "TMSubject::Attach(TMObserver*) : Observer already in list!\n"},
    };
    for (const auto& [call, trace] : traced) {
        SCOPED_TRACE(trace);
        TraceCapture capture;
        call();
        EXPECT_EQ(capture.Text(), trace);
    }
    // The repeated Attach calls added no second entry: each listener is called once.
    subject.Notify();
    EXPECT_EQ(log, (CallLog{"frame", "observer"}));
}

TEST(Subject, ListenersDetachingThemselvesOrOthersDuringNotify)
{
    CallLog log;
    TMSubject subject;
    RecordingFrame first("first", log), second("second", log), third("third", log);
    RecordingObserver observer("observer", log);
    RecordingFrame late("late", log);
    // Changes the list while it is being walked. In the first round second is skipped though it
    // was attached when the round began, and late has to wait. By the second round first, second
    // and observer are gone, which leaves third and late.
    first.OnUpdate = [&] {
        subject.Detach(&first);  // itself
        subject.Detach(&second); // one not yet called
        subject.Attach(&late);   // joins from the next notification on
    };
    third.OnUpdate = [&] { subject.Detach(&observer); };
    for (RecordingFrame* frame : {&first, &second, &third})
        subject.Attach(frame);
    subject.Attach(&observer);

    subject.Notify();
    EXPECT_EQ(log, (CallLog{"first", "third"}));
    log.clear();
    subject.Notify();
    EXPECT_EQ(log, (CallLog{"third", "late"}));
}

TEST(Subject, ACopyTakesOwnerSwitchAndIDButNoListeners)
{
    CallLog log;
    TMSubject parent;
    TMSubject original;
    RecordingFrame frame("frame", log);
    original.SetParent(&parent);
    original.SetNotify(false);
    original.SetID("TYPE0x");
    original.Attach(&frame);

    TMSubject copy(original);
    EXPECT_EQ(copy.GetParent(), &parent);
    EXPECT_FALSE(copy.IsNotifyEnabled());
    EXPECT_EQ(copy.GetID(), "TYPE0x");
    EXPECT_FALSE(copy.IsAttached(&frame));

    TMSubject assigned;
    RecordingFrame own("own", log);
    assigned.Attach(&own);
    // Assignment leaves the listener lists of both sides alone: the target keeps its own frame and
    // does not gain the source's.
    assigned = original;
    EXPECT_TRUE(assigned.IsAttached(&own));
    EXPECT_FALSE(assigned.IsAttached(&frame));
}

TEST(Subject, TheIDOwnerHearsOfEveryChange)
{
    struct Index : TMIDOwner {
        std::vector<std::pair<std::string, std::string>> changes;
        void SubjectIDChanged(TMSubject& subject, const std::string& oldID) override
        {
            // Called once the new ID is in place, so GetID gives the new value and the old one has
            // to come as an argument.
            changes.emplace_back(oldID, subject.GetID());
        }
    } index;
    TMSubject subject;
    // Set before the owner is known, so this change is not reported; "a" turns up later only as
    // the old ID of the next one.
    subject.SetID("a");
    subject.SetIDOwner(&index);
    subject.SetID("b");
    subject.SetID("b"); // unchanged: nothing to tell
    TMSubject source;
    source.SetID("c");
    subject = source;
    EXPECT_EQ(index.changes, (std::vector<std::pair<std::string, std::string>>{{"a", "b"}, {"b", "c"}}));
}

} // namespace
