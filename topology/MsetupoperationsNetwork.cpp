// Changes of every modem of a network: one value in all modems, and the radio frequency (see
// Msetupoperations.h).
#include "Msetupoperations.h"

#include "DateTime.h"
#include "Exception.h"
#include "KYVPacket.h"
#include "KYVCommModule.h"
#include "KYVOperations.h"
#include "KYVSwitchWords.h"
#include "KYVValue.h"
#include "MainThreadWait.h"
#include "MLink.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MRoute.h"
#include "MProgress.h"
#include "TiraxBase.h"

#include <chrono>
#include <optional>
#include <vector>

namespace {

constexpr uint8_t kQuestion = 0;

// An identifier holds its level in the top four bits and its number in the lower twelve: 0x1100 is
// level 1, number 0x100 = 256, hence 1.256.
constexpr uint16_t kTxFrequency = 0x1100;     // 1.256
constexpr uint16_t kRxFrequency = 0x1101;     // 1.257
constexpr uint16_t kProgrammingMode = 0x130F; // 1.783
constexpr uint16_t kInitializeRadio = 0x1C11; // 1.3089
constexpr uint16_t kSaveSettings = 0x1C00;    // 1.3072
constexpr char kBroadcastRoute[] = "FFFF:000000FF";
// Broadcasts are never confirmed; modems need this long between them.
constexpr int kBroadcastPauseMs = 50;

// --- Values in all modems ---

struct TVisit {
    // Points into the network's own modems and owns nothing. The same modem can stand in several
    // entries, one per path.
    TMModem* Modem;
    int16_t Distance;
    int Parent; // index of the entry it was reached from; -1 for the master
};

// Climbs the Parent indexes from the entry to the master, whose -1 ends the loop. With visits {M,
// A, B, C} and C reached from A, the call for entry 3 looks at C, A and M but not at B, so B may
// still be entered behind C.
bool OnPath(const std::vector<TVisit>& visits, int entry, const TMModem* modem)
{
    for (int at = entry; at >= 0; at = visits[static_cast<size_t>(at)].Parent) {
        if (visits[static_cast<size_t>(at)].Modem == modem)
            return true;
    }
    return false;
}

// Breadth-first along outgoing links from the master, giving each modem reached its distance.
std::vector<TVisit> VisitList(TMNetwork& network, TMModem& master)
{
    // The distances go into the model as well as into the list. A modem reached by several paths
    // keeps the distance of its last entry, which is the longest one, because entries are appended
    // in rising distance.
    master.SetDistance(0);
    std::vector<TVisit> visits{{&master, 0, -1}};
    // The list is its own work queue: entries appended in the body are visited later by the same
    // loop, so it has to run by index. It ends because no path can hold a modem twice.
    for (size_t i = 0; i < visits.size(); ++i) {
        // A copy, since the push_back below may move the vector's storage and would leave a
        // reference dangling.
        const TVisit entry = visits[i];
        for (const TMLink* link : network.GetLinks(entry.Modem->GetID(), ldOutgoing)) {
            TMModem* next = link->GetOtherModem(entry.Modem);
            if (next == nullptr || OnPath(visits, static_cast<int>(i), next))
                continue;
            const auto distance = static_cast<int16_t>(entry.Distance + 1);
            next->SetDistance(distance);
            visits.push_back({next, distance, static_cast<int>(i)});
        }
    }
    return visits;
}

// Writes the values one by one, a progress step each; gives whether the modem took every one,
// and stores in the model what it reported back for those it answered.
bool WriteValues(TKYVCommModule& module, TMModem& modem, const TdKYVValues& values, TKYVProgressTracker& progress)
{
    // Sends each value even when an earlier one failed, so Initialize Radio still goes out after a
    // refused setting. A reply that differs from the sent value makes the result false but is
    // still stored, since it is what the modem now reports.
    const auto address = static_cast<uint16_t>(modem.GetAddress());
    TdKYVValues replies;
    bool accepted = true;
    for (const TKYVValue& value : values) {
        progress.Step();
        try {
            std::string reply = module.SetValueReply(address, value.Id, value.Value);
            // The comparison has to come before the reply is moved into the list two lines down.
            accepted = SameParameterValue(value.Id, value.Value, reply) && accepted;
            replies.emplace_back(value.Id, std::move(reply));
        } catch (const Exception&) {
            accepted = false;
        }
    }
    modem.SetReceivedValues(replies);
    return accepted;
}

// Elapsed time as a fraction of a day, the unit DateOrTimeToStr is given here: 90 seconds are
// 90000 / 86400000, about 0.00104. The steady clock keeps the result right when the system time is
// changed during the run.
double DaysSince(std::chrono::steady_clock::time_point start)
{
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / 86400000.0;
}

// --- Network frequency change ---

// What the change does to the master besides its frequency; written back at every end.
struct TMasterRouting {
    // These are the texts as the modem gave them, and they go back unchanged.
    std::string Address;
    std::string RouteCount;
    std::string Route;
};

// One frequency change from the first question to the last message. It talks to address 0, the
// master on the port, and to the broadcast address. Module and progress are borrowed and must
// outlive the object.
class TFrequencyChange {
public:
    TFrequencyChange(TKYVCommModule& module, TMProgress& progress) : Module(module), Progress(progress) {}

    void Run()
    {
        // Read before anything is written: it is the text offered in the input box and the value
        // that goes back after the trial write and after an abort.
        OldFrequency = Module.GetValue(0, kTxFrequency);
        if (SameParameterValue(kProgrammingMode, Module.GetValue(0, kProgrammingMode), SwitchWord(kProgrammingMode, true))) {
            Progress.Finish("Master modem is in Programming mode, cannot proceed. Use the KYV port of the modem in normal mode");
            return;
        }
        NewFrequency = OldFrequency;
        if (!TiraxBase::InputText("Please input the new frequency", NewFrequency))
            return;
        // A trial write that finds out whether the master takes the value before any remote modem
        // hears of it. Both outcomes put the old frequency back, and no Initialize Radio is sent
        // in between.
        if (!SetValueAccepted(Module, 0, kTxFrequency, NewFrequency)) {
            Module.SetValue(0, kTxFrequency, OldFrequency);
            Progress.Finish("Master does not support the new frequency, aborting operation");
            return;
        }
        Module.SetValue(0, kTxFrequency, OldFrequency);
        // These reads stay outside the try block. If one fails, the routing is still untouched,
        // and restoring from an incomplete Saved would write empty texts into the master.
        Saved = {Module.GetValue(0, ModemParameter::Address), Module.GetValue(0, RoutingTable::Count),
                 Module.GetValue(0, RoutingTable::FirstEntry)};
        try {
            ChangeOverRouting();
        } catch (...) {
            // Covers the exits by exception, such as a failed Require or a raising write. The
            // normal end and Abort restore the routing themselves.
            RestoreRouting();
            throw;
        }
    }

private:
    void ChangeOverRouting()
    {
        Require(ModemParameter::Address, "1", "Cannot set master address to 1");
        Require(RoutingTable::Count, "1", "Cannot set master route count");
        Require(RoutingTable::FirstEntry, kBroadcastRoute, "Cannot set master route to BC route");
        // The passes repeat the same messages because broadcasts bring no confirmation: a modem
        // that missed one pass can still catch the next. A pass the master fails ends the whole
        // operation.
        for (int pass = 1; pass <= 3; ++pass) {
            if (!RunPass(std::to_string(pass))) {
                Abort();
                return;
            }
        }
        Progress.Step("Saving master settings");
        // Has to precede the save, otherwise the temporary address 1 and the broadcast route would
        // be stored in the master's EEPROM.
        RestoreRouting();
        Ignoring([this] { SetSwitch(Module, 0, kSaveSettings, true); });
        Progress.Finish(
            "Operation completed. If the new frequency does not work, wait one minute and try\r\nthe old frequency "
            "again, by manually setting your master to the old frequency\r\n\r\nDepending on radio conditions, some "
            "modems may remain at the old frequency.\r\nIf this happens, manually change the master modem to the old "
            "frequency and try this\r\noperation again. In the worst case, go to the location and change the setting "
            "manually.");
    }

    // False when the master did not take the new frequency.
    bool RunPass(const std::string& n)
    {
        // In the second and third pass the master still holds the new frequency from the pass
        // before, so it is set back before the broadcasts start.
        Module.SetValue(0, kTxFrequency, OldFrequency);
        Progress.Step("Sending Change frequency msg #" + n);
        // The remote modems are told first and the master follows. Once the master has changed, it
        // would no longer reach modems that are still on the old frequency.
        Broadcast(kTxFrequency, NewFrequency);
        Broadcast(kRxFrequency, NewFrequency);
        Progress.Step("Sending Init remote radios msg #" + n);
        Broadcast(kInitializeRadio, SwitchWord(kInitializeRadio, true));
        Progress.Step("Setting new freq to master");
        // The conditions stop at the first refusal, so the master's radio is initialized only when
        // it took both frequencies.
        if (!SetValueAccepted(Module, 0, kTxFrequency, NewFrequency) ||
            !SetValueAccepted(Module, 0, kRxFrequency, NewFrequency) || !SetSwitch(Module, 0, kInitializeRadio, true))
            return false;
        Progress.Step("Sending Getval msg #" + n);
        // Every modem may answer at once; no single answer is awaited.
        Ignoring([this] { Module.GetValue(KYV_BROADCAST_ADDRESS, ModemParameter::Name); });
        Progress.Step("Sending Save to remote EEPROM msg #" + n);
        // Sent after the master has changed over, so it goes out on the new frequency to the
        // modems that followed.
        Broadcast(kSaveSettings, SwitchWord(kSaveSettings, true));
        return true;
    }

    // Brings the master back to the old frequency, then to its own routing, and saves last so that
    // the EEPROM receives the restored state. Each step runs even if the one before it failed.
    void Abort()
    {
        TiraxBase::ShowInfoMessage("Master failed to change to the new frequency. Operation will be aborted.\r\nOld "
                                   "frequency will be restored automatically by the modems in one minute.");
        Ignoring([this] { Module.SetValue(0, kTxFrequency, OldFrequency); });
        Ignoring([this] { Module.SetValue(0, kRxFrequency, OldFrequency); });
        Ignoring([this] { SetSwitch(Module, 0, kInitializeRadio, true); });
        RestoreRouting();
        Ignoring([this] { SetSwitch(Module, 0, kSaveSettings, true); });
    }

    // Each write on its own: one that fails must not keep the others from being tried.
    void RestoreRouting()
    {
        Ignoring([this] { Module.SetValue(0, RoutingTable::Count, Saved.RouteCount); });
        Ignoring([this] { Module.SetValue(0, RoutingTable::FirstEntry, Saved.Route); });
        Ignoring([this] { Module.SetValue(0, ModemParameter::Address, Saved.Address); });
    }

    void Require(uint16_t id, const std::string& text, const std::string& failure)
    {
        if (!SetValueAccepted(Module, 0, id, text))
            throw Exception(failure);
    }

    // SendValue is used because no reply can be awaited here. With the pause included, the two
    // frequency broadcasts of a pass take at least 100 ms.
    void Broadcast(uint16_t id, const std::string& text)
    {
        Module.SendValue(KYV_BROADCAST_ADDRESS, id, text);
        PauseKeepingMainThreadAlive(kBroadcastPauseMs);
    }

    // Swallows Exception and nothing else; other exception types still leave and end the sequence
    // it is used in.
    template <typename Write> static void Ignoring(Write write)
    {
        try {
            write();
        } catch (const Exception&) {
        }
    }

    TKYVCommModule& Module;
    TMProgress& Progress;
    std::string OldFrequency;
    std::string NewFrequency;
    TMasterRouting Saved;
};

} // namespace

void ChangeValueInAllModems(TMNetwork* network, const TKYVValue& value)
{
    TMModem* master = network != nullptr ? network->GetMaster() : nullptr;
    if (master == nullptr)
        return;
    // Built before the connection is opened, so the distances in the model are updated even when
    // connecting then raises.
    std::vector<TVisit> visits = VisitList(*network, *master);
    TMProgress progress(static_cast<int>(visits.size()), "Changing values");
    TKYVOperations operations(network->GetCommModule());
    const auto start = std::chrono::steady_clock::now();
    const TdKYVValues values{value, TKYVValue(kInitializeRadio, SwitchWord(kInitializeRadio, true))};
    bool goOn = true;
    while (goOn && !visits.empty()) {
        // Taking entries from the back gives the farthest modem first. If M links to A and B, and
        // A to C, the list is {M, A, B, C} and the writes go C, B, A, M, so a modem is changed
        // before the ones that lead to it. The reference stays valid after pop_back because it
        // refers to the network's modem, not to the entry.
        TMModem& modem = *visits.back().Modem;
        visits.pop_back();
        if (!WriteValues(operations.GetCommModule(), modem, values, progress))
            goOn = TiraxBase::AskYesNo("There was problem changing the setting to modem\r\n" + modem.GetName() +
                                           "\r\nDo you wish to continue?",
                                       kQuestion);
    }
    progress.Finish("Elapsed time for operation: " + DateOrTimeToStr(DaysSince(start)));
}

void ChangeNetworkFrequency(TMNetwork* network)
{
    if (network == nullptr)
        return;
    try {
        if (!TiraxBase::AskYesNo(
                "This feature will change your MORVASTEN Q7R KYV or VHF or ORVO radio modem\r\nnetwork's frequency. Any "
                "other settings are not affected. This feature will not work\r\nif your network contains any kind of "
                "repeaters!\r\n\r\nDo you wish to continue?",
                kQuestion))
            return;
        TiraxBase::ShowInfoMessage("A KYV Connection to your Master Modem is required. Programming mode cannot be used! "
                                   "\r\nPlease connect your master modem now.\r\n\r\nDo not disconnect your master modem "
                                   "while the operation is running!");
        if (!EnsureNetworkConnection(network))
            return;
        TKYVOperations operations(network->GetCommModule());
        TMProgress progress(15, "Starting...");
        TFrequencyChange(operations.GetCommModule(), progress).Run();
    } catch (const std::exception& e) {
        // By the time this box opens, the progress and the operations scope of the try block have
        // already ended, since unwinding comes before the handler.
        TiraxBase::ShowInfoMessage(e.what());
    }
}
