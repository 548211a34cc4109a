/*
 * Forwards the progress of an operation to one window, found through a shared atomic pointer. The
 * pointer is read afresh on each call, so a window installed or taken out midway takes effect at
 * the next one. It is not owned: a window has to be replaced by null here before it is destroyed.
 */
#include "MProgress.h"

#include "TiraxBase.h"

#include <atomic>

namespace {

std::atomic<TMProgressWindow*> progressWindow{nullptr};

} // namespace

void SetProgressWindow(TMProgressWindow* window)
{
    progressWindow.store(window);
}

TMProgressWindow* GetProgressWindow()
{
    return progressWindow.load();
}

TMProgress::TMProgress(int steps, const std::string& title)
{
    if (TMProgressWindow* window = GetProgressWindow()) {
        window->Start(steps, title);
        window->SetBusyCursor(true);
    }
}

TMProgress::~TMProgress()
{
    // The cursor goes back before pending events run, and the window is hidden last, after those
    // events were handled.
    if (TMProgressWindow* window = GetProgressWindow()) {
        window->SetBusyCursor(false);
        window->ProcessPendingEvents();
        window->HideProgress();
    }
}

void TMProgress::Step(const std::string& text)
{
    if (TMProgressWindow* window = GetProgressWindow()) {
        window->Step(text);
        window->ProcessPendingEvents();
    }
}

void TMProgress::Step()
{
    if (TMProgressWindow* window = GetProgressWindow()) {
        window->Step();
        window->ProcessPendingEvents();
    }
}

void TMProgress::SetPosition(int position, const std::string& text)
{
    if (TMProgressWindow* window = GetProgressWindow())
        window->SetPosition(position, text);
}

void TMProgress::SetMax(int maximum)
{
    if (TMProgressWindow* window = GetProgressWindow())
        window->SetMax(maximum);
}

void TMProgress::Finish(const std::string& details)
{
    // The details reach the user either way; the other methods do nothing without a window.
    if (TMProgressWindow* window = GetProgressWindow())
        window->Finish(details);
    else
        TiraxBase::ShowInfoMessage(details);
}

void TMProgress::Reset()
{
    if (TMProgressWindow* window = GetProgressWindow())
        window->Reset();
}
