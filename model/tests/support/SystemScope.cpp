/*
 * Sets up a registered system for a test and puts the outer one back at the end. Only a scope
 * created off the registered main thread takes that role and counts queued checks. Those notices
 * arrive under Mutex and wake WaitForQueuedCheck.
 */
#include "SystemScope.h"

#include "MLink.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MainThread.h"

#include <chrono>

SystemScope::SystemScope() : OwnsMainThread(!IsMainThread()), OuterSystem(GetSystem())
{
    // A scope inside another leaves the outer one's registration alone.
    if (OwnsMainThread) {
        RegisterMainThread([this] {
            std::lock_guard<std::mutex> lock(Mutex);
            ++QueuedCount;
            Queued.notify_all();
        });
    }
    System = std::make_unique<TMSystem>();
    RegisterSystem(System.get());
}

SystemScope::~SystemScope()
{
    System.reset();
    RegisterSystem(OuterSystem);
    if (OwnsMainThread)
        UnregisterMainThread();
}

TMNetwork* SystemScope::AddChain(int modems)
{
    TMNetwork* network = System->AddNetwork(false);
    TMModem* previous = nullptr;
    for (int i = 0; i < modems; ++i) {
        TMModem* modem = network->AddNewModem();
        // Three modems give two links, first to second and second to third; zero gives an empty
        // network.
        if (previous != nullptr)
            network->AddLink(previous, modem, nullptr);
        previous = modem;
    }
    return network;
}

bool SystemScope::WaitForQueuedCheck(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(Mutex);
    const bool queued = Queued.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return QueuedCount > SeenCount; });
    // Marks all notices so far as seen, so several queued together satisfy one wait.
    SeenCount = QueuedCount;
    return queued;
}
