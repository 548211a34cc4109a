#include "MSystemThread.h"

#include "DebugTrace.h"
#include "MSystem.h"
#include "MainThread.h"

#include <exception>
#include <string>

namespace {

// How long one serving wait of the stopping main thread lasts before it looks again whether
// the thread has ended; a queued call ends it at once.
constexpr int kServeSliceMs = 20;

} // namespace

TMSystemThread::~TMSystemThread()
{
    StopAndWait();
}

void TMSystemThread::SetSystem(TMSystem* system)
{
    if (system != nullptr)
        System = system;
}

void TMSystemThread::Start()
{
    if (System == nullptr || Thread.joinable())
        return;
    Thread = std::thread([this] { Execute(); });
}

void TMSystemThread::StopAndWait()
{
    if (!Thread.joinable())
        return;
    StopRequested = true;
    System->CheckEvent.SetEvent();
    // Off the main thread there is nothing to serve: a check the thread waits for then runs on
    // the main thread, or in the thread itself when no main thread is registered.
    while (IsMainThread() && !Finished)
        CheckSynchronize(kServeSliceMs);
    Thread.join();
}

void TMSystemThread::Execute()
{
    while (!StopRequested) {
        const TWaitResult result = System->CheckEvent.WaitFor(WaitLimitMs);
        if (StopRequested)
            break;
        if (result != TWaitResult::wrSignaled)
            continue;
        try {
            Synchronize([system = System] { system->vCheckNetworks(); });
        } catch (const std::exception& error) {
            // A failing view must not end the checks for the rest of the session.
            DebugPrint(std::string("--- SYSTEM --- check failed: ") + error.what());
        } catch (...) {
            DebugPrint("--- SYSTEM --- check failed");
        }
    }
    Finished = true;
}
