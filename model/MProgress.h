#pragma once
// The progress of one long operation of the configuration program, reported to the one shared
// progress window. Operations take it as a TKYVProgressTracker. Without a window installed,
// steps go nowhere and Finish shows its details through the user-interaction hooks.
//
// Threads: main thread only (the window processes pending events at each step).
#include "KYVProgressTracker.h"

#include <string>

// What the progress window offers; the program's window implements it.
class TMProgressWindow {
public:
    virtual ~TMProgressWindow() = default;
    // Collapsed, bar at 0 without text, Ok disabled, the wait flag cleared.
    virtual void Reset() = 0;
    // Reset, maximum, the title as the bar's text at 0, shown (not modal).
    virtual void Start(int maximum, const std::string& title) = 0;
    virtual void Step(const std::string& text) = 0;
    // One step, keeping the bar's text.
    virtual void Step() = 0;
    // A position at or past the maximum raises the maximum to position + 1.
    virtual void SetPosition(int position, const std::string& text) = 0;
    // A negative maximum is ignored.
    virtual void SetMax(int maximum) = 0;
    // Shows the bar full and the details, and returns once the user pressed Ok, closed or hid
    // the window (at once when that happened already during the operation).
    virtual void Finish(const std::string& details) = 0;
    virtual void HideProgress() = 0;
    virtual void ProcessPendingEvents() = 0;
    // Called with true when a TMProgress starts and with false when it ends: the busy cursor
    // (and whatever else the window does while busy) lasts while any TMProgress lives.
    virtual void SetBusyCursor(bool busy) = 0;
};

// The installed window (not owned); null: none.
void SetProgressWindow(TMProgressWindow* window);
TMProgressWindow* GetProgressWindow();

class TMProgress : public TKYVProgressTracker {
public:
    // Starts the window with that many steps and the title, and shows the busy cursor.
    TMProgress(int steps, const std::string& title);
    // The arrow cursor, pending events processed, the window hidden.
    ~TMProgress() override;
    TMProgress(const TMProgress&) = delete;
    TMProgress& operator=(const TMProgress&) = delete;

    // Both steps process pending events; SetPosition and SetMax do not.
    void Step(const std::string& text) override;
    void Step() override;
    void SetPosition(int position, const std::string& text) override;
    void SetMax(int maximum) override;
    // Shows the details and waits for Ok; without a window, an information message.
    virtual void Finish(const std::string& details);
    virtual void Reset();
};
