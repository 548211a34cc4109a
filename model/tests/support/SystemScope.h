#pragma once
// One registered system with everything it reaches outside the model: the identifier file,
// scripted user-interaction hooks, a recording main-window host, and the test's thread as the
// main thread, so that the system's checks run here when the test serves the hand-off
// (CheckSynchronize) and nowhere else.
#include "IdentifierFixture.h"
#include "MSystem.h"
#include "ModelFakes.h"
#include "ScriptedUserInteraction.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class TMModem;

class SystemScope {
public:
    SystemScope();
    // The system goes first, while the hand-off is still served here.
    ~SystemScope();
    SystemScope(const SystemScope&) = delete;
    SystemScope& operator=(const SystemScope&) = delete;

    // A network of the system with that many modems made as the "New modem" command makes them
    // (the first is the master), each linked from the one before it.
    TMNetwork* AddChain(int modems);
    // Waits until the checker thread has queued a check for the main thread, without serving it;
    // false when none came within the time. Only in the outermost scope.
    bool WaitForQueuedCheck(int timeoutMs);

    ScopedIdentifierFile Identifiers;
    std::shared_ptr<ScriptedUserInteraction> Hooks = std::make_shared<ScriptedUserInteraction>();
    ScopedUserInteraction HooksScope{Hooks};
    RecordingHost Host;
    std::unique_ptr<TMSystem> System;

private:
    const bool OwnsMainThread;
    TMSystem* const OuterSystem;
    std::mutex Mutex;
    std::condition_variable Queued;
    int QueuedCount = 0;
    int SeenCount = 0;
};
