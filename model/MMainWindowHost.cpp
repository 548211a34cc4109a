/*
 * Keeps two process-wide pointers, the registered system and the installed main window host, and
 * hands them out. The host pointer starts at a do-nothing object and returns to it on null, so
 * GetMainWindowHost can give a reference. Neither object is owned, so its owner must unregister it
 * before destroying it.
 */
#include "MMainWindowHost.h"

#include <atomic>

namespace {

class NoMainWindow : public TMMainWindowHost {
public:
    void ExecuteAction(const std::string&) override {}
    void SelectSubject(const std::string&, const std::string&) override {}
    void SetActiveIcon(const std::string&) override {}
    void ShowModemViewFirstPage() override {}
    // A dialog that answers false leaves its output arguments as the caller set them.
    bool AskTerminalAddress(TMModem*, int32_t&) override { return false; }
    bool EditConnection(TKYVCommModule*) override { return false; }
    bool AskDetectedModem(TMNetwork*, const std::string&, bool&, TMModem*&) override { return false; }
    bool SelectString(const std::string&, const TStringList&, std::string&) override { return false; }
};

NoMainWindow noMainWindow;
// Atomic so that a thread that only looks (the system thread) never reads a torn pointer.
std::atomic<TMSystem*> theSystem{nullptr};
std::atomic<TMMainWindowHost*> installedHost{&noMainWindow};

} // namespace

TMSystem* GetSystem()
{
    return theSystem.load();
}

void RegisterSystem(TMSystem* system)
{
    theSystem.store(system);
}

TMMainWindowHost& GetMainWindowHost()
{
    return *installedHost.load();
}

void SetMainWindowHost(TMMainWindowHost* host)
{
    installedHost.store(host != nullptr ? host : &noMainWindow);
}
