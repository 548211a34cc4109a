// Synchronisation of one modem of the model with the real modem (see Msetupoperations.h).
#include "Msetupoperations.h"

#include "Exception.h"
#include "KYVCommModule.h"
#include "KYVOperations.h"
#include "KYVSwitchWords.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProgress.h"
#include "MProperty.h"
#include "MRoute.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <memory>
#include <vector>

namespace {

constexpr uint8_t kQuestion = 0;
constexpr char CRLF[] = "\r\n";
constexpr char kTitle[] = "Synchronizing";

constexpr uint16_t kSoftwareVersion = 0x128A; // 1.650
constexpr uint16_t kProgrammingMode = 0x130F; // 1.783
constexpr uint16_t kPort1Function = 0x1200;   // 1.512
constexpr uint16_t kPort2Function = 0x1208;   // 1.520
constexpr uint16_t kSaveSettings = 0x1C00;    // 1.3072
constexpr uint16_t kReset = 0x1C12;           // 1.3090
// A written filter extension (1.3030 + slot) changes the filter header of its slot (1.3000 + slot).
constexpr uint16_t kFirstFilterExtension = ModemParameter::FilterExtension;
// The last slot is inclusive, hence the -1.
constexpr uint16_t kLastFilterExtension = ModemParameter::FilterExtension + ModemParameter::FilterSlots - 1;
constexpr uint16_t kExtensionToHeader = ModemParameter::FilterExtension - ModemParameter::FilterHeader;

// Gives -1 when the modem has no such property. In WriteChanges that counts as programming mode
// on, and as port set 2.
int ChoiceIndexOf(TMModem& modem, uint16_t id)
{
    return modem.GetProperties().HasProperty(id) ? modem.GetProperty(id)->GetChoiceIndex() : -1;
}

// What one run has found out and still has to do.
class TSyncRun {
public:
    // Stores references only, so the scope and the progress must outlive the run. Module is taken
    // from the same scope.
    TSyncRun(TMModem& modem, TMNetwork& network, uint16_t address, TKYVOperations& operations, TMProgress& progress)
        : Modem(modem), Network(network), Address(address), Operations(operations),
          Module(operations.GetCommModule()), Progress(progress)
    {
    }

    void Run()
    {
        // The serial numbers come first and unguarded: a modem that does not answer ends the run
        // here, before anything is written to it.
        ReadValueIntoProperty(&Modem, Address, Operations, ModemParameter::ReportedSerial);
        ReadValueIntoProperty(&Modem, Address, Operations, ModemParameter::Serial);
        // Merging has to precede writing, because it sets the marks that WriteChanges follows and
        // brings in the modem's programming mode and port function.
        Merge(ReadAllValues());
        WriteChanges();
        ReportProblems();
        RepairRefusedValues();
        // Tested after the repair, which can set the flag too when a read-back fails.
        if (Unsupported)
            Progress.Finish("Not all settings are supported by the modem.\r\nThis is not an error, but please\r\n"
                            "consider updating your modem firmware.\r\n");
        SaveAndReset();
        Network.SignalChange();
    }

private:
    // Through the open scope on a frame port; through a second connection of its own to a
    // serial server, which hands the values over as text.
    TdKYVValues ReadAllValues()
    {
        const TKYVConnection& connection = *Modem.GetConnection();
        int announced = 0;
        if (connection.ConnectionStyle == csDirectPort)
            return SplitReadAll(Operations.GetAllValues(Address, Progress, announced), announced).Values;
        // A serial server gets a connection built from a copy of the settings text, so the modem's
        // own connection object is not altered. The scope is declared last and therefore closes
        // before the module it uses.
        TKYVCommModule reader;
        TKYVConnection copy;
        copy.SetSettingsText(connection.GetSettingsText());
        reader.SetConnection(copy);
        TKYVOperations scope(&reader);
        return SplitReadAll(scope.GetAllValues(Address, Progress, announced), announced).Values;
    }

    // New properties take the modem's value; existing ones keep an edit that is to be written.
    // A property that holds no value yet is no edit: an empty text no one typed is not sent.
    void Merge(const TdKYVValues& values)
    {
        TMPropertyCollection& properties = Modem.GetProperties();
        for (const TKYVValue& value : values) {
            // Determined before the GetProperty call below, so that a property first made there
            // counts as new and takes the modem's value.
            const bool held = properties.HasProperty(value.Id) && properties.GetProperty(value.Id)->HasValue();
            TMProperty* property = Modem.GetProperty(value.Id);
            if (property == nullptr)
                continue;
            // If the model holds "5" and the modem reports "7", a writable parameter is marked and
            // keeps "5"; a read-only one becomes "7". Equal texts also take the second branch.
            if (held && ShouldWriteProperty(property, &Modem, value.Value))
                property->SetSyncNeeded(true);
            else
                property->SetReceivedValue(value.Value);
        }
    }

    void WriteChanges()
    {
        Progress.SetMax(Modem.GetProperties().GetCount() - 1);
        // A choice outside the list counts as programming mode on.
        ProgrammingMode = ChoiceIndexOf(Modem, kProgrammingMode) != 0;
        PortSet = ChoiceIndexOf(Modem, kPort1Function) == 2 ? 1 : 2;
        // Read before the first write and not guarded, so a failure here ends the run with no
        // setting changed.
        SoftwareVersion = Module.GetValue(Address, kSoftwareVersion);
        for (TMProperty* property : Modem.GetProperties().GetProperties()) {
            Progress.Step();
            // HeldBack is asked only about marked properties, so the port warning appears only
            // when a port setting is really waiting.
            if (property->IsSyncNeeded() && !HeldBack(property->GetKYVID()))
                Write(*property);
        }
    }

    // Port settings cannot change under the connection that runs through that port; they stay
    // marked for a synchronisation over another connection.
    bool HeldBack(uint16_t id)
    {
        // Applies only to the modem directly on the port, outside programming mode. A modem at any
        // other address is written in full.
        if (Address != 0 || ProgrammingMode || !IsPortSetting(id, PortSet))
            return false;
        if (!PortWarningGiven) {
            Problems.push_back("Cannot change port settings because modem is connected through the port!");
            Problems.push_back("Please use a VELM-2D connector in programming mode or radio connection and Synchronize again");
            PortWarningGiven = true;
        }
        return true;
    }

    void Write(TMProperty& property)
    {
        const uint16_t id = property.GetKYVID();
        // Copied up front, because the property's value is replaced by the reply while the sent
        // text is still needed for messages and repairs.
        const std::string sent = property.GetValue();
        try {
            const std::string reply = Module.SetValueReply(Address, id, sent);
            // A differing reply is reported but is no failure: the modem answered, so its value is
            // taken and no read-back is queued.
            if (reply != sent)
                Problems.push_back("Modem did not accept value: " + property.GetDisplayName() + "=" + sent +
                                   ". Value is now " + reply);
            property.SetReceivedValue(reply);
        } catch (const Exception& e) {
            Problems.push_back(property.GetDisplayName() + " " + e.Message);
            // Lower case makes the search independent of how the message is capitalised. An
            // unsupported parameter would fail on read-back too, so the sent text is taken as
            // received; other failures are queued for repair.
            if (LowerCase(e.Message).find("unsupported") != std::string::npos) {
                Unsupported = true;
                property.SetReceivedValue(sent);
            } else {
                Repairs.emplace_back(id, sent);
            }
        }
        // Reached after failed writes as well, so one attempted write is enough to ask for a
        // reset.
        ResetNeeded = NeedsReset(id, SoftwareVersion) || ResetNeeded;
        // The header is queued even if writing the extension failed. For slot 2, 1.3032 less 30
        // gives 1.3002. The text is left empty because the repair uses nothing but the identifier.
        if (id >= kFirstFilterExtension && id <= kLastFilterExtension)
            Repairs.emplace_back(static_cast<uint16_t>(id - kExtensionToHeader), std::string());
    }

    void ReportProblems()
    {
        if (Problems.empty())
            return;
        std::string text = std::string("There were some problems with the operation: ") + CRLF;
        for (const std::string& line : Problems)
            text += line + CRLF;
        Progress.Finish(text);
    }

    // Replaces refused edits by what the modem really holds. An identifier queued twice is simply
    // read twice.
    void RepairRefusedValues()
    {
        if (Repairs.empty())
            return;
        Progress.SetMax(static_cast<int>(Repairs.size()));
        Progress.SetPosition(0, "Fixing problems...");
        for (const TKYVValue& repair : Repairs) {
            TMProperty* property = Modem.GetProperty(repair.Id);
            try {
                property->SetReceivedValue(Module.GetValue(Address, repair.Id));
            } catch (const Exception&) {
                // With no value to be had from the modem, the model's own text is taken as
                // received and the run continues; the user then gets the notice about unsupported
                // settings.
                Unsupported = true;
                property->SetReceivedValue(property->GetValue());
            }
            Progress.Step();
        }
        Progress.Finish("Problematic settings were fixed by loading them from the modem");
        // The repair is over: what follows shows under the run's own title again.
        Progress.SetPosition(static_cast<int>(Repairs.size()), kTitle);
    }

    void SaveAndReset()
    {
        try {
            // A refused save ends here: the modem is neither marked as synchronised nor reset,
            // although the values written before remain in the model as received.
            if (!SetSwitch(Module, Address, kSaveSettings, true)) {
                TiraxBase::ShowErrorMessage(
                    "There was a problem saving the settings into modem EEPROM\r\n\r\nSynchronization failed!");
                return;
            }
            Progress.Finish("Settings were saved into modem EEPROM\r\n\r\nSynchronization succesful!");
            Modem.MarkSynchronised();
            Modem.Notify();
            Network.SignalChange();
            if (ResetNeeded)
                ResetModem();
        } catch (const Exception& e) {
            TiraxBase::ShowErrorMessage(
                "Synchronization failed. Please make sure the modem is properly connected and try again.\r\n" + e.Message);
        }
    }

    // The modem may restart before it answers; whatever comes back changes nothing.
    void ResetModem()
    {
        try {
            // Failures are swallowed here rather than in SaveAndReset, where they would show a
            // failed synchronisation after success was already announced.
            SetSwitch(Module, Address, kReset, true);
        } catch (const std::exception&) {
        }
    }

    TMModem& Modem;
    TMNetwork& Network;
    const uint16_t Address;
    TKYVOperations& Operations;
    TKYVCommModule& Module;
    TMProgress& Progress;

    std::vector<std::string> Problems;
    // Read back after the writes: refused values, and what written values change besides.
    TdKYVValues Repairs;
    std::string SoftwareVersion;
    // This and the next flag are placeholders until WriteChanges sets them from the merged values.
    int PortSet = 2;
    bool ProgrammingMode = true;
    bool ResetNeeded = false;
    bool Unsupported = false;
    bool PortWarningGiven = false;
};

} // namespace

bool ShouldWriteProperty(TMProperty* property, TMModem* modem, const std::string& valueRead)
{
    if (modem == nullptr || property == nullptr)
        return false;
    const uint16_t id = property->GetKYVID();
    // The top four bits, so 0x128A gives level 1.
    const int level = id >> 12;
    const _KyvParameterInfo definition = property->GetDefinition();
    if (level == 9 || level == 5 || !definition.writable || !definition.readable)
        return false;
    // Compared as text, so "1" and "1.0" count as different and lead to a write.
    if (property->GetValue() == valueRead)
        return false;
    if (id < RoutingTable::FirstEntry || id >= RoutingTable::FirstEntry + RoutingTable::Entries)
        return true;
    const TMNetwork* network = modem->GetNetwork();
    const bool master = network != nullptr && network->GetMaster() == modem;
    const auto routeCount = static_cast<int64_t>(modem->GetProperty(RoutingTable::Count)->GetValueAsFloat());
    // With a route count of 3, entries at offsets 0 to 2 may be written and offset 3 takes the
    // modem's value.
    return master && id - RoutingTable::FirstEntry < routeCount;
}

// Both sets contain both port function parameters, 1.512 and 1.520; they differ in which port's
// further settings they add.
bool IsPortSetting(uint16_t id, int setNumber)
{
    // 1.512 to 1.517 and 1.520; 1.512 and 1.520 to 1.525.
    if (setNumber == 1)
        return (id >= kPort1Function && id <= kPort1Function + 5) || id == kPort2Function;
    return id == kPort1Function || (id >= kPort2Function && id <= kPort2Function + 5);
}

void ReadValueIntoProperty(TMModem* modem, uint16_t address, TKYVOperations& operations, uint16_t id)
{
    // The read finishes before the property is touched, so a failure leaves the old value in
    // place. SetValue is used rather than SetReceivedValue because the result is to count as an
    // edit.
    const std::string value = operations.GetCommModule().GetValue(address, id);
    modem->GetProperty(id)->SetValue(value);
}

bool NeedsReset(uint16_t /*id*/, const std::string& /*softwareVersion*/)
{
    return true;
}

void SynchronizeModem(TMModem* modem)
{
    if (modem == nullptr)
        return;
    if (!modem->IsSyncNeeded() &&
        !TiraxBase::AskYesNo("No changes, sync not needed. Do you want to sync anyway?", kQuestion))
        return;
    TMNetwork* network = modem->GetNetwork();
    // Also passes when the user confirmed the connection dialog after a failed check; a connection
    // that still does not work then shows up in the steps below.
    if (network == nullptr || !CheckModemConnection(modem)) {
        TiraxBase::ShowInfoMessage("No connection");
        return;
    }
    uint16_t address = 0;
    try {
        address = GetModemAddress(network, modem);
    } catch (const Exception& e) {
        TiraxBase::ShowInfoMessage(e.Message);
        return;
    }
    // Opens the network's module with this modem's own connection settings. It is declared before
    // the progress and so closes after it, also when Run raises to the caller.
    TKYVOperations operations(network->GetCommModule(), *modem->GetConnection());
    TMProgress progress(0, kTitle);
    TSyncRun(*modem, *network, address, operations, progress).Run();
}
