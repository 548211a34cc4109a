// The main window's commands besides the file commands: their actions with update rules, and the
// Help menu's items.
#include "DebugTrace.h"
#include "DiffForm.h"
#include "FormSetupMain.h"
#include "FormSetupMainCommands.h"
#include "FrameGraphicalNetworkView.h"
#include "FrameListNetworkView.h"
#include "FrameMonitoringSystemView.h"
#include "FrameTreeSystemView.h"
#include "KYVFilterSet.h"
#include "KYVIDSelectForm.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MNetworkTools.h"
#include "MNetworkTopology.h"
#include "MProgress.h"
#include "MSystem.h"
#include "Msetupoperations.h"
#include "NoticeForm.h"
#include "PingForm.h"
#include "TiraxBase.h"
#include "UserInteraction.h"
#include "frmModemList.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>

#include <stdexcept>

namespace {

void Inform(const std::string& text)
{
    TiraxBase::ShowInfoMessage(text);
}

} // namespace

// Fills the action list. The rules and commands registered here are closures over this window, so
// they look up the selection when they run, not while the list is being filled. ActionList1 must
// exist before the call. The first string of an entry is the name other code runs it by:
// "ModemDetect" and "NetworkCalculateRoutes" are executed by name further down, so renaming an
// entry means changing those calls too.
void TSetupMainForm::RegisterCommands()
{
    // Tests that the system holds a network, not that one is selected. A command with this rule
    // can therefore start without a selected network and has to deal with that itself, as
    // withNetwork and ShowTestsPage do.
    auto networkRule = [this] { return FSystem->GetNetworkCount() > 0; };
    auto activeModemRule = [this] { return !GetSelectedModemID().empty(); };
    auto activeNetworkRule = [this] { return !GetSelectedNetworkID().empty(); };
    auto linkRule = [this] { return !GetSelectedLinkID().empty(); };
    // Stricter than networkRule: a network must be selected and hold at least one modem, so an
    // empty network leaves the route and radio connection commands off.
    auto routesRule = [this] {
        TMNetwork* network = SelectedNetwork();
        return network != nullptr && network->GetModemCount() > 0;
    };
    // A selected network is not required here, but the graphical or the list view has to be shown.
    // The command itself handles the case of no selection.
    auto newModemRule = [this] {
        return FSystem->GetNetworkCount() > 0 && (IsFrameShown(MGraphicalNetworkView1) || IsFrameShown(MListNetworkView1));
    };
    // A link needs two ends, hence more than one modem: with a count of 1 the test 1 > 1 fails and
    // the rule is false. The active frame must be the graphical view, because the command is
    // handed to whatever frame is active.
    auto addLinkRule = [this] {
        TMNetwork* network = SelectedNetwork();
        return network != nullptr && FSystem->GetNetworkCount() > 0 && network->GetModemCount() > 1 &&
               !GetSelectedModemID().empty() && FrameName(GetActiveFrame()) == "MGraphicalNetworkView1";
    };
    // The selected modem of the selected network; null when either is missing.
    auto selectedModem = [this]() -> TMModem* {
        TMNetwork* network = SelectedNetwork();
        return network != nullptr ? network->GetModemByID(GetSelectedModemID()) : nullptr;
    };
    // Turns a command that needs a network into one without arguments. The network is looked up on
    // every run, so no pointer is kept between runs; without a selected network the command
    // silently does nothing. The command is captured by copy because the parameter refers to a
    // temporary that is gone once the Add statement ends.
    auto withNetwork = [this](const std::function<void(TMNetwork&)>& command) {
        return [this, command] {
            if (TMNetwork* network = SelectedNetwork())
                command(*network);
        };
    };
    // Same idea for a command on the selected modem. A modem found by selectedModem implies a
    // selected network, which is why SelectedNetwork is dereferenced without a test of its own.
    // This holds as long as the selection stays the same between the two calls. selectedModem is a
    // local of this method, so it too is captured by copy.
    auto withModem = [selectedModem, this](const std::function<void(TMNetwork&, TMModem&)>& command) {
        return [selectedModem, this, command] {
            if (TMModem* modem = selectedModem())
                command(*SelectedNetwork(), *modem);
        };
    };
    TActionList& list = *ActionList1;

    // Copy and paste act on the focused widget when it is a QLineEdit. qobject_cast gives null for
    // no focus or for another kind of widget, and then nothing happens.
    auto* copy = list.Add({"EditCopy1", "Edit", "&Copy", "Ctrl+C", "", true, nullptr, [] {
                               if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                                   edit->copy();
                           }});
    auto* paste = list.Add({"EditPaste1", "Edit", "&Paste", "Ctrl+V", "", true, nullptr, [] {
                                if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                                    edit->paste();
                            }});
    copy->setShortcutContext(Qt::WidgetShortcut); // the focused edit's own copy and paste keys stay
    paste->setShortcutContext(Qt::WidgetShortcut);

    list.Add({"ModemAddLink", "Modem", "Add &link", "Ctrl+L", "", true, addLinkRule, [this] {
                  if (TMObserverFrame* frame = GetActiveFrame())
                      frame->AddLink();
              }});
    list.Add({"ModemAdd", "Modem", "&Add modem using hardware", "", "Add a modem by connecting your hardware", true,
              networkRule, withNetwork([](TMNetwork& network) {
                  // The wizard's outcome is not examined: the network signals a change and an
                  // existing progress window is hidden however the wizard ended, unless it throws.
                  AddModemWizard(&network, false);
                  network.SignalChange();
                  if (TMProgressWindow* progress = GetProgressWindow())
                      progress->HideProgress();
              })});
    list.Add({"ModemNew", "Modem", "Add &modem using default settings", "Ctrl+M",
              "Create a new modem in the current network and copy settings from default modem settings", true,
              newModemRule, [this] {
                  // Does its own lookup instead of using withNetwork, so that the user is told why
                  // nothing was added. With one network in the system and nothing selected,
                  // newModemRule can be true while this ID is empty.
                  const std::string id = GetSelectedNetworkID();
                  if (id.empty()) {
                      Inform("No network selected");
                      return;
                  }
                  TMNetwork* network = FSystem->GetNetworkByID(id);
                  // An ID that is set but unknown to the system means that the selection and the
                  // model disagree. That is raised as an error, unlike the plain case of no
                  // selection above.
                  if (network == nullptr)
                      throw std::runtime_error("Pointer to network is NULL");
                  network->AddNewModem();
                  network->SignalChange();
              }});
    list.Add({"ModemProperties", "Modem", "Modem &properties", "Ctrl+P", "", true, activeModemRule, [this] {
                  const std::string id = GetSelectedModemID();
                  if (id.empty())
                      Inform("No modem selected ");
                  else
                      SelectSubject(id, "");
              }});
    list.Add({"ModemDelete", "Modem", "&Delete Modem", "Ctrl+D", "", true, activeModemRule, [this] {
                  TMNetwork* network = SelectedNetwork();
                  if (network == nullptr) {
                      Inform("No modem selected");
                      return;
                  }
                  // The callback reads the ID of the modem it is given, so it has to run while
                  // that modem still exists. It moves the selection off the modem's tree node.
                  DeleteModem(*FSystem, *network, GetSelectedModemID(), [this, network](TMModem& modem) {
                      // A modem node under "Modems" goes with the modem: the modem list shows instead.
                      QTreeWidgetItem* node = MTreeSystemView1->TreeView1->currentItem();
                      // The selection moves only if the tree's current modem is the one being
                      // deleted and its node lies directly under a node whose text is "Modems".
                      // The caption is compared literally, so changing it in the tree breaks this
                      // test.
                      if (MTreeSystemView1->GetSelectedModemID() == modem.GetID() && node != nullptr &&
                          node->parent() != nullptr && node->parent()->text(0) == "Modems")
                          SelectSubject(network->GetID(), "MListNetworkView1");
                  });
              }});
    // The number is the tab index in PingForm: the four callers in this method use 0 for ping, 1
    // for local status, 2 for radio connections and 3 for custom connections. Reordering the tabs
    // means changing these numbers.
    list.Add({"TestLocalStatus", "Test", "&Local modem status", "", "", true, networkRule, [this] { ShowTestsPage(1); }});
    list.Add({"TestPingAll", "Test", "&KYV Radio connections", "",
              "Attempt to contact all modems through the master modem's radio", true, routesRule,
              [this] { ShowTestsPage(2); }});
    list.Add({"TestPingAllCustom", "Test", "C&ustom connections", "", "", true, routesRule,
              [this] { ShowTestsPage(3); }});
    list.Add({"ModemPing", "Modem", "KYV &Ping", "Ctrl+I", "", true, networkRule, [this, selectedModem] {
                  // The selected modem and its address are filled in when there is one. Otherwise
                  // the ping page still opens with its fields untouched here, and ShowTestsPage
                  // reports a missing network.
                  if (TMModem* modem = selectedModem(); modem != nullptr && PingForm != nullptr) {
                      PingForm->SetModem(modem);
                      PingForm->EditAddress->setText(QString::number(modem->GetAddress()));
                  }
                  ShowTestsPage(0);
              }});
    // Monitoring belongs to the whole system, so the system's ID is selected rather than that of a
    // network.
    list.Add({"TestMonitor", "Test", "Monitoring...", "", "", true, networkRule,
              [this] { SelectSubject(FSystem->GetID(), "MMonitoringSystemView1"); }});
    list.Add({"LinkDelete", "Link", "Delete link", "", "", true, linkRule, withNetwork([this](TMNetwork& network) {
                  if (!network.RemoveLink(GetSelectedLinkID()))
                      network.SignalChange();
              })});
    list.Add({"LinkProperties", "Link", "Properties", "", "", false, linkRule, [] {}});
    list.Add({"NetworkCalculateRoutes", "Network", "Calculate routes", "", "", true, routesRule,
              withNetwork([](TMNetwork& network) { network.GetTopology()->CalculateRoutes(); })});
    list.Add({"NetworkSetMode", "Network", "NetworkSetMode", "", "", true, nullptr, nullptr});
    list.Add({"NetworkDiff", "Network", "Diff", "", "", true, networkRule, [this] {
                  if (DiffForm == nullptr)
                      return;
                  // The form gets the network's ID, not a pointer. The ID can be empty, as
                  // networkRule does not ask for a selection. It must be set before exec, which
                  // returns only when the form is closed.
                  DiffForm->NetworkID = GetSelectedNetworkID();
                  DiffForm->exec();
              }});
    list.Add({"ModemDetect", "Modem", "Detect", "", "", true, activeNetworkRule, withNetwork([this](TMNetwork& network) {
                  // Detection needs a working connection, so this comes first. If it fails, or if
                  // DetectModem returns an empty ID, the command ends with the selection unchanged
                  // and no change signalled by this command.
                  if (!EnsureNetworkConnection(&network))
                      return;
                  const std::string id = network.DetectModem("");
                  if (id.empty())
                      return;
                  SelectSubject(id, "");
                  network.SignalChange();
              })});
    list.Add({"ModemName", "Modem", "Change name", "", "", true, activeModemRule,
              withModem([this](TMNetwork&, TMModem& modem) { ChangeModemName(*FSystem, modem); })});
    list.Add({"ModemSetMaster", "Modem", "Set as master", "", "", true, activeModemRule,
              withNetwork([this](TMNetwork& network) {
                  SetModemAsMaster(network, network.GetModemByID(GetSelectedModemID()));
                  // Runs after the master was set, so that the calculation works on the network
                  // with its new master. The action is found by name and looks up the selected
                  // network again.
                  ActionList1->Execute("NetworkCalculateRoutes");
              })});
    list.Add({"ModemCopyToDefaults", "Modem", "Copy to defaults", "", "", true, activeModemRule,
              withModem([](TMNetwork& network, TMModem& modem) { CopyModemToDefaults(network, modem); })});
    list.Add({"ModemDuplicate", "Modem", "Duplicate", "", "", true, activeModemRule,
              withModem([](TMNetwork& network, TMModem& modem) { DuplicateModem(network, modem); })});
    list.Add({"Connect", "", "Connection...", "", "", true, activeNetworkRule, [this] {
                  TMNetwork* network = SelectedNetwork();
                  // Not wrapped in withNetwork, because the missing network is explained in two
                  // ways: with networks in the system the user is asked to select one, with a
                  // count of 0 to create or open one.
                  if (network == nullptr) {
                      Inform(FSystem->GetNetworkCount() > 0 ? "Please select a network first"
                                                            : "Create or open a network first");
                      return;
                  }
                  if (!EditNetworkConnection(network))
                      return;
                  // Notifying comes before the question, so observers learn of the edited
                  // connection even when the user answers No. A cancelled edit has already
                  // returned above and notifies nobody.
                  network->Notify();
                  if (GetUserInteraction().AskYesNo(UserInteraction::MessageKind::Confirmation, "Detect connected modem?"))
                      ActionList1->Execute("ModemDetect");
              }});
    list.Add({"LinkReverse", "Link", "Reverse", "", "", true, linkRule, withNetwork([this](TMNetwork& network) {
                  // The link is looked up by ID when the command runs; an ID the network does not
                  // know gives null and nothing is reversed.
                  if (TMLink* link = network.GetLinkByID(GetSelectedLinkID()))
                      ReverseNetworkLink(network, *link);
              })});
    list.Add({"SystemName", "System", "Change System Name", "", "", true, nullptr, [this] {
                  if (ChangeSystemName(*FSystem)) {
                      // The application name carries the system's name: a system called "Plant"
                      // gives "Plant - TIRAX KYV PC Setup " followed by the version text. Qt also
                      // uses this name as a default elsewhere, for instance in QSettings objects
                      // created without names, so such code would follow a rename.
                      QCoreApplication::setApplicationName(
                          ToQString(FSystem->GetName() + " - TIRAX KYV PC Setup " + GetProgramVersionText()));
                      FSystem->Notify();
                  }
                  // Runs whether or not the name was changed, unlike the notification above.
                  FSystem->NetworkChanged();
              }});
    list.Add({"NetworkProtocol", "Network", "Select Protocol", "", "", true, networkRule,
              withNetwork([this](TMNetwork& network) { SelectProtocol(network); })});
    list.Add({"NetworkChangeID", "Network", "Change ID", "", "", true, networkRule,
              withNetwork([](TMNetwork& network) { ChangeNetworkID(network); })});
    list.Add({"NetworkName", "Network", "Change network name", "", "", true, activeNetworkRule,
              withNetwork([](TMNetwork& network) { ChangeNetworkName(network); })});
    list.Add({"ToolsFrequencyChange", "", "Transparent network Frequency change", "", "", true, networkRule,
              withNetwork([](TMNetwork& network) { ChangeNetworkFrequency(&network); })});
    list.Add({"NetworkChangeSetting", "Network", "&Change a radio setting", "", "", false, networkRule,
              [this] { ChangeRadioSetting(SelectedNetwork()); }});
    list.Add({"ModemReplace", "Modem", "&Replace modem", "", "", true, activeModemRule, [this] {
                  // ModemToReplace settles which modem is meant, from the selection and the list
                  // form, and its result goes straight into ReplaceModem. Nothing happens until
                  // the list form exists.
                  if (frmModemList != nullptr)
                      ReplaceModem(ModemToReplace(*FSystem, SelectedNetwork(), GetSelectedModemID(), *frmModemList));
              }});
    list.Add({"NetworkDuplicate", "Network", "Duplicate Network", "", "", true, networkRule,
              [this] { DuplicateNetwork(*FSystem, SelectedNetwork()); }});
    list.Add({"ToolsCheckIDUniqueness", "", "Check ID uniqueness", "",
              "If you have created networks with the duplicate network method before Tirax KYV PC V2.0.5, you need "
              "to run this tool to fix your system file",
              true, nullptr, [this] {
                  // Has no rule because it works on the whole system and needs no selection; it
                  // does need the notice form, which is passed along.
                  if (NoticeForm != nullptr)
                      CheckIDUniqueness(*FSystem, *NoticeForm);
              }});
    list.Add({"NetworkChangeMultiple", "Network", "Change a setting to all modems", "", "", false, nullptr, [this] {
                  if (KYVIDSelectForm != nullptr)
                      ChangeSettingInAllModems(*KYVIDSelectForm, SelectedNetwork());
              }});
}

// Gives the network and its master modem the same filter set, chosen in the protocol dialog. The
// master decides whether filters are possible at all, so a network without a master gets the same
// message as one whose master lacks support.
void TSetupMainForm::SelectProtocol(TMNetwork& network)
{
    TMModem* master = network.GetMaster();
    if (master == nullptr || !master->SupportsFilters()) {
        Inform("Modem does not seem to support filters");
        return;
    }
    TKYVFilterSet chosen;
    // ChooseProtocol is tested first because calling an empty std::function throws. The current
    // set's name is passed so that the dialog can preselect it.
    if (ChooseProtocol && ChooseProtocol(network.GetFilterSet()->Name, chosen)) {
        // Must be compared before the assignment below, since afterwards the network no longer
        // shows its previous entry kind. The message is information only: the new set is applied
        // either way.
        if (chosen.EntryKind != network.GetFilterSet()->EntryKind)
            Inform(ProtocolFormatChangedText());
        network.SetFilterSet(&chosen);
        master->SetFilterSet(&chosen);
    }
    // Reached after a cancelled dialog as well, so observers are notified and a change is
    // signalled even if the filter set stayed the same.
    network.Notify();
    network.SignalChange();
}

void TSetupMainForm::ShowTestsPage(int page)
{
    // The selection is checked before the form, so a missing network is reported even while
    // PingForm does not exist; a missing form ends the call silently.
    TMNetwork* network = SelectedNetwork();
    if (network == nullptr) {
        Inform("No network selected");
        return;
    }
    if (PingForm == nullptr)
        return;
    // The form gets its network and page before it is shown, so it appears with both already in
    // place.
    PingForm->SetNetwork(network);
    PingForm->PageControlTests->setCurrentIndex(page);
    PingForm->ShowForNetwork();
}

void TSetupMainForm::BuildHelpItems(QMenu& help)
{
    QAction* contents = help.addAction("&Contents...");
    contents->setObjectName("HelpContents");
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    contents->setVisible(false);
    QAction* about = help.addAction("&About...");
    about->setObjectName("HelpAbout");
    connect(about, &QAction::triggered, this, [this] {
        // Tested when the item is triggered, not while the menu is built, so the about box can be
        // installed later.
        if (ShowAboutBox)
            ShowAboutBox();
    });
    QMenu* debug = help.addMenu("Debug");
    debug->setObjectName("MenuDebug");
    DebugOn = debug->addAction("On");
    DebugOn->setObjectName("DebugOn");
    DebugTimed = debug->addAction("Timed");
    DebugTimed->setObjectName("DebugTimed");
    // Both items share one handler that reads both check marks. They must be checkable, because
    // isChecked stays false otherwise. Qt emits triggered for a user's click but not for
    // setChecked, so ticking an item from code does not change the trace mode.
    for (QAction* item : {DebugOn, DebugTimed}) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this] {
            // Timed takes precedence: with both items checked the mode is 1, clearing Timed then
            // gives 2, and clearing On as well gives 0. The two are not exclusive, so clearing On
            // while Timed is checked leaves the mode at 1.
            SetDebugTraceMode(DebugTimed->isChecked() ? 1 : DebugOn->isChecked() ? 2 : 0);
        });
    }
}
