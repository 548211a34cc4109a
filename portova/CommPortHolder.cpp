/*
 * Shares one serial port among several clients and keeps the process-wide list in which the
 * holders are looked up by port name. Clients are counted and registered under the state lock,
 * while closing a lost port relies on the caller holding the exchange lock. Open state and client
 * count are folded into a status text, so status queries read stored values instead of waiting for
 * an exchange. The list stores plain pointers; a holder leaves it before it is deleted.
 */
#include "CommPortHolder.h"

#include "ComDeviceMap.h"
#include "DebugTrace.h"
#include "ServerLog.h"
#include "SysUtils.h"
#include "TextCommandParser.h"

#include <algorithm>

TMCSAutoReleaser::TMCSAutoReleaser(TCriticalSection* section) : FSection(section)
{
    if (FSection)
        FSection->Enter();
}

TMCSAutoReleaser::~TMCSAutoReleaser()
{
    if (FSection)
        FSection->Leave();
}

std::string PortSettingsText(const TSerialPort& port)
{
    return IntToStr(ByteSizeToBits(port.ByteSize())) + ParityToText(port.ParityBits()) + StopBitsToText(port.StopBits());
}

TCommPortHolder::TCommPortHolder(const std::string& portName) : FPortName(portName)
{
    DebugPrint("TCommPortHolder( ) constructor");
    const int number = PortNumberFromName(portName);
    // Without a port the name stays as given, and the methods that touch the port test for null
    // first.
    if (number == 0)
        return;
    FPort = std::make_unique<TSerialPort>();
    FPort->vSetComPortNum(static_cast<uint8_t>(number));
    // The name is rebuilt from the number, so that lookups, which compare exactly, meet a single
    // spelling.
    FPortName = PortNameFromNumber(number);
    UpdateStatusLocked();
}

TCommPortHolder::~TCommPortHolder()
{
    DebugPrint("~TCommPortHolder( )");
    if (!FPort)
        return;
    FPort->Close();
    GetServerLog()->LogLine("Com Port " + FPortName + " Closed");
}

int32_t TCommPortHolder::Addref()
{
    std::lock_guard<std::mutex> guard(FStateLock);
    ++FClientCount;
    DebugPrint("TCommPortHolder::Addref( )");
    UpdateStatusLocked();
    return FClientCount;
}

int32_t TCommPortHolder::Release()
{
    std::lock_guard<std::mutex> guard(FStateLock);
    --FClientCount;
    DebugPrint("TCommPortHolder::Release()");
    UpdateStatusLocked();
    return FClientCount;
}

void TCommPortHolder::AddLossListener(TPortLossListener* listener)
{
    std::lock_guard<std::mutex> guard(FStateLock);
    FLossListeners.push_back(listener);
}

void TCommPortHolder::RemoveLossListener(TPortLossListener* listener)
{
    // Listeners are called under this same lock, so once this returns no call to the listener is
    // still running. A listener added twice is removed entirely.
    std::lock_guard<std::mutex> guard(FStateLock);
    FLossListeners.erase(std::remove(FLossListeners.begin(), FLossListeners.end(), listener), FLossListeners.end());
}

// The port is closed for everybody: a later open opens the device afresh, whatever stands behind
// the name by then.
bool TCommPortHolder::CloseIfLost()
{
    if (!FPort || !FPort->IsLost())
        return false;
    // Copied before Close, because LostReason returns a reference to the port's own string.
    const std::string reason = FPort->LostReason();
    GetServerLog()->LogLine("Com Port " + FPortName + " lost: " + reason + "; closed for all its clients");
    FPort->Close();
    // Must run before the guard below: it takes the state lock itself, and a std::mutex cannot be
    // locked twice by one thread.
    GetStatusText();
    const std::string notice = "error Port " + FPortName + " closed: " + reason;
    std::lock_guard<std::mutex> guard(FStateLock);
    for (TPortLossListener* listener : FLossListeners)
        listener->PortLost(notice);
    return true;
}

void TCommPortHolder::CloseIfLostAndIdle()
{
    std::unique_lock<TCriticalSection> exchange(Lock, std::try_to_lock);
    if (exchange.owns_lock())
        CloseIfLost();
}

int32_t TCommPortHolder::GetClientCount() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FClientCount;
}

bool TCommPortHolder::IsPortOpen() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    return FPortOpen;
}

void TCommPortHolder::GetStatusText()
{
    if (!FPort)
        return;
    const bool open = FPort->IsOpen();
    std::lock_guard<std::mutex> guard(FStateLock);
    FPortOpen = open;
    UpdateStatusLocked();
}

void TCommPortHolder::UpdateStatusLocked()
{
    if (!FPort)
        return;
    // An open port with two clients gives "Open_x2"; with none it gives "Open_x0".
    if (!FPortOpen)
        FPort->StatusText = "Closed";
    else if (FClientCount == 1)
        FPort->StatusText = "Open";
    else
        FPort->StatusText = "Open_x" + IntToStr(FClientCount);
}

TPortStatus TCommPortHolder::GetPortStatus() const
{
    std::lock_guard<std::mutex> guard(FStateLock);
    if (!FPort)
        return {FPortName, "Closed", "", ""};
    // ChangeSettings writes under the same state lock, so rate and format are read without a
    // change halfway through.
    return {FPortName, FPort->StatusText, BaudRateText(FPort->BaudRate()), PortSettingsText(*FPort)};
}

bool CommIs::operator()(const TCommPortHolder* holder) const
{
    return holder->GetPortName() == Name;
}

std::vector<TCommPortHolder*>& holder_vector()
{
    static std::vector<TCommPortHolder*> holders;
    return holders;
}

TCriticalSection& HolderListLock()
{
    static TCriticalSection lock;
    return lock;
}

TCommPortHolder* FindHolder(const std::string& portName)
{
    auto& holders = holder_vector();
    const auto found = std::find_if(holders.begin(), holders.end(), CommIs{portName});
    return found != holders.end() ? *found : nullptr;
}

void DestroyHolder(TCommPortHolder* holder)
{
    {
        // Waits for a running exchange to end. The inner block releases the lock before the
        // delete, since the lock is a member of the holder.
        TMCSAutoReleaser exchange(&holder->Lock);
        auto& holders = holder_vector();
        holders.erase(std::remove(holders.begin(), holders.end(), holder), holders.end());
    }
    delete holder;
}
