/*
 * Shows and edits the monitoring settings of one system on three Qt tabs: what is polled, which
 * responses trigger something, and what is then done. The settings belong to the System; the grids
 * read them live through callbacks, so a refresh is enough after a change. A user action goes from
 * its signal to a handler, from there into a settings setter, and then through ViewUpdate back
 * into the controls. The Updating flag marks the time when code, not the user, changes the
 * controls, and handlers that rebuild the poll list test it. A System must be present before list
 * entries are edited, since those handlers use the settings directly.
 */
#include "FrameMonitoringSystemView.h"

#include "ActionForm.h"
#include "FittedTextDelegate.h"
#include "FormControls.h"
#include "KYVIdentifiers.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "MFileContainer.h"
#include "MMLogEntry.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MMonitoringSettings.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MProgress.h"
#include "MSystem.h"
#include "PollItemForm.h"
#include "ProcessTools.h"
#include "SelectDirDialog.h"
#include "SettingsForm.h"
#include "TriggerForm.h"
#include "UpDown.h"
#include "UserInteraction.h"
#include "XMLFile.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>

#include "MonitoringListModel.h"

namespace {

// Captions and patterns alternate, parted by bars, and semicolons separate the patterns within one
// entry. The order of entries matters, because ImportTriggersAndActions preselects one by its
// number.
const char* const kImportFilter = "Tirax Files|*.vrx;*.vrs;*.vrn;*.vrm;*.vrd|Tirax XML File (*.vrx)|*.vrx|"
                                  "Tirax Modem V1.0 (*.vrm)|*.vrm|Tirax Network V1.0(*.vrn)|*.vrn|"
                                  "Tirax System V1.0(*.vrs)|*.vrs|Tirax Modem Definition V1.0(*.vrd)|*.vrd";

bool Confirm(const std::string& text)
{
    return GetUserInteraction().AskYesNo(UserInteraction::MessageKind::Confirmation, text);
}

// The whole text as a whole number, any sign.
bool ParseWholeNumber(const std::string& text, int32_t& value)
{
    // std::from_chars accepts a minus but no plus, so a leading plus is stepped over first: "+12"
    // gives 12. It skips no blanks either, so " 12" is refused.
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    const auto [rest, error] = std::from_chars(begin, end, value);
    // Requiring rest == end refuses trailing text: "12a" stops at the "a". The value may have been
    // written by then (12 here), so callers must not use it after a false result. Empty text, a
    // lone "+" and numbers beyond 32 bits also give false.
    return error == std::errc() && rest == end && begin != end;
}

// One decimal and the leading digit always: 30.52 gives "30.5", 2 gives "2.0", 0.04 gives "0.0".
std::string FormatOneDecimal(double value)
{
    // Rounding happens once, on whole tenths, with halves going away from zero: 0.25 becomes 2.5
    // and then 3, shown as "0.3". Working in tenths also avoids a "-0.0", since -0.04 rounds to
    // plain 0.
    const long long tenths = std::llround(value * 10.0);
    const long long magnitude = tenths < 0 ? -tenths : tenths;
    // The sign is written separately because the whole part alone would lose it: -0.5 is -5
    // tenths, and 5 / 10 is 0, so the result is "-" followed by "0.5".
    return (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
}

// The button is created without a parent; Qt gives it one when the row's layout becomes part of a
// widget's layout. An ampersand in the caption sets the keyboard shortcut.
QPushButton* Button(const char* caption, QHBoxLayout* row)
{
    auto* button = new QPushButton(caption);
    row->addWidget(button);
    return button;
}

// Puts the label in column 0 and the edit in column 1, which leaves column 2 free for extras such
// as the append box beside the main prefix. The grid's widget ends up owning both.
QLineEdit* LabelledEdit(const char* label, QGridLayout* grid, int row)
{
    auto* edit = new QLineEdit;
    grid->addWidget(new QLabel(label), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// The parameters offered for easy polling, in the order the list shows them. FillParameterList
// turns them into names, and CheckListBoxParametersClickCheck turns ticked names back into IDs.
const uint16_t kEasyPollingIDs[] = {VoltageKyvId, TemperatureKyvId, LinkRssiKyvId, LastRssiKyvId};

} // namespace

// Creates the controls and connects them but fills in no settings; that waits for SetSubject.
// Handlers that can run before then, such as those for changed texts, test Settings() for null.
TMMonitoringSystemView::TMMonitoringSystemView(QWidget* parent) : TMSystemView(parent)
{
    resize(663, 759);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    Button1 = Button("Start TIRAX KYV PC Monitoring", top);
    ButtonImport = Button("Import triggers and actions...", top);
    top->addStretch();
    layout->addLayout(top);

    PageControl1 = new QTabWidget;
    PageControl1->addTab(BuildPollingTab(), "Polling settings");
    PageControl1->addTab(BuildTriggerTab(), "Trigger settings");
    PageControl1->addTab(BuildActionTab(), "Action settings");
    PageControl1->setCurrentIndex(0);
    layout->addWidget(PageControl1, 1);
    LogStatusBar = new QStatusBar;
    LogStatusBar->setSizeGripEnabled(false);
    LogStatusBar->showMessage("Log directory:");
    layout->addWidget(LogStatusBar);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(ButtonImport, &QPushButton::clicked, this, [this] {
        if (Confirm("Do you wish to import triggers and actions from a TIRAX KYV System File (.vrx)?"))
            ImportTriggersAndActions();
    });
}

// Fetched anew at each use instead of being stored, so the result follows the current System. Null
// means there is no System; a caller that may run in that state has to test for it.
TMMonitoringSettings* TMMonitoringSystemView::Settings() const
{
    return System != nullptr ? &System->GetMonitoringSettings() : nullptr;
}

// Common set-up for the three grids. The view does not take ownership of the model, which is why
// callers create models with this as parent. The widths are given in column order, one per heading
// of the model.
QTableView* TMMonitoringSystemView::MakeGrid(TMonitoringListModel* model, const std::vector<int>& widths,
                                             int extraCut)
{
    auto* grid = new QTableView;
    grid->setModel(model);
    // setItemDelegate takes no ownership, so the grid is passed as parent to have the delegate
    // deleted with it.
    grid->setItemDelegate(new TFittedTextDelegate(extraCut, grid));
    // Whole-row, single selection lets SelectedRow work from the current index alone, whichever
    // cell was clicked.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    // Fixed row heights: the table never measures the rows, whatever their number.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    // The header has sections only after setModel, so the widths have to be applied after it.
    SetColumnWidths(grid->horizontalHeader(), widths);
    return grid;
}

// Initial texts and states are set before the signals are connected at the end, so building the
// tab runs no handler. Keep that order when adding controls.
QWidget* TMMonitoringSystemView::BuildPollingTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);

    auto* easy = new QGroupBox("Easy polling settings");
    auto* easyLayout = new QGridLayout(easy);
    easyLayout->addWidget(new QLabel("Diagnostic parameters"), 0, 0);
    CheckListBoxParameters = new QListWidget;
    CheckListBoxParameters->setToolTip("Select some parameters from the list. Affects to all modems.");
    CheckListBoxParameters->setMaximumHeight(90);
    easyLayout->addWidget(CheckListBoxParameters, 1, 0, 4, 1);
    easyLayout->addWidget(new QLabel("Delay between poll cycles (seconds)"), 0, 1);
    EditCycleDelay = new QLineEdit("1");
    UpDown1 = new TUpDown(EditCycleDelay, 1, 10000);
    auto* cycleRow = new QHBoxLayout;
    cycleRow->addWidget(EditCycleDelay);
    cycleRow->addWidget(UpDown1);
    easyLayout->addLayout(cycleRow, 1, 1);
    easyLayout->addWidget(new QLabel("Delay between each poll message (seconds)"), 2, 1);
    EditMessageDelay = new QLineEdit("1");
    UpDown2 = new TUpDown(EditMessageDelay, 1, 1000);
    auto* messageRow = new QHBoxLayout;
    messageRow->addWidget(EditMessageDelay);
    messageRow->addWidget(UpDown2);
    easyLayout->addLayout(messageRow, 3, 1);
    CheckBoxCustomConnections = new QCheckBox("Use Custom Connections for Monitoring if defined");
    CheckBoxCustomConnections->setToolTip(
        "If this is checked, the Poll List will be created using Custom Connections, if defined for each modem");
    easyLayout->addWidget(CheckBoxCustomConnections, 5, 0);
    auto* online = new QGroupBox("KYV Monitoring message send mode");
    online->setToolTip("Offline mode messages may collide with user messages. Online messages require user "
                       "traffic in network to work");
    auto* onlineLayout = new QVBoxLayout(online);
    RadioOffline = new QRadioButton("Offline (Send immediately)");
    RadioOnline = new QRadioButton("Online (Send with user data)");
    // Both radio buttons share the group box as parent, which makes them exclude each other in Qt.
    // Handlers can therefore read RadioOnline alone to know the mode.
    RadioOffline->setChecked(true);
    onlineLayout->addWidget(RadioOffline);
    onlineLayout->addWidget(RadioOnline);
    easyLayout->addWidget(online, 4, 1, 2, 1);
    ButtonUpdate = new QPushButton("Update poll list");
    easyLayout->addWidget(ButtonUpdate, 6, 1);
    easy->setMinimumHeight(218);
    layout->addWidget(easy);

    auto* general = new QGroupBox("General polling settings");
    auto* generalLayout = new QGridLayout(general);
    ButtonLogFile = new QPushButton("Set log directory");
    generalLayout->addWidget(ButtonLogFile, 0, 0);
    EditMainLogPrefix = LabelledEdit("Main log file prefix", generalLayout, 1);
    CheckBoxAppendPrefix = new QCheckBox("Append prefix to all log files");
    generalLayout->addWidget(CheckBoxAppendPrefix, 1, 2);
    EditDataCacheSize = LabelledEdit("Graph data points to keep in memory (per graph)", generalLayout, 2);
    EditDataCacheSize->setText("1000");
    LabelGraphAge = new QLabel("Estimated median age of graphs: ");
    LabelMemoryUse = new QLabel("Estimated memory use: ");
    generalLayout->addWidget(LabelGraphAge, 3, 0, 1, 3);
    generalLayout->addWidget(LabelMemoryUse, 4, 0, 1, 3);
    general->setMinimumHeight(160);
    layout->addWidget(general);

    auto* list = new QGroupBox("Poll list (Trend graphs available in TIRAX KYV PC Monitoring)");
    auto* listLayout = new QVBoxLayout(list);
    auto* buttons = new QHBoxLayout;
    ButtonAdd = Button("&Add", buttons);
    ButtonRemove = Button("&Remove", buttons);
    ButtonDuplicate = Button("&Duplicate", buttons);
    ButtonEdit = Button("&Edit", buttons);
    // Matches the unticked advanced box. Its toggled signal comes only with a change of state, so
    // a first refresh with Advanced off would not disable these buttons.
    for (QPushButton* button : {ButtonAdd, ButtonRemove, ButtonDuplicate, ButtonEdit})
        button->setEnabled(false);
    CheckBoxAllowPollList = new QCheckBox("Allow advanced configuration");
    buttons->addWidget(CheckBoxAllowPollList);
    buttons->addStretch();
    listLayout->addLayout(buttons);
    // The first callback gives the row count and the second the text of one cell. The cell
    // callback uses Settings() untested: it relies on the count being zero without a System, and
    // on being asked for rows below that count.
    PollModel = new TMonitoringListModel(
        {"Network", "Comm Port", "Target", "KYV Command", "KYVID", "SetVal Value", "Mode", "Timeout"},
        [this] { return Settings() != nullptr ? static_cast<int>(Settings()->PollList.size()) : 0; },
        [this](int item, int column) -> std::string {
            const TMPollItem& poll = Settings()->PollList[item];
            switch (column) {
            case 0: return poll.NetworkName;
            case 1: return poll.MasterPort;
            case 2: return PollTargetText(item);
            case 3: return TKYVIdentifiers::PacketTypeName(poll.CommandType);
            case 4: return TKYVIdentifiers::GetIdName(static_cast<uint16_t>(poll.KYVID));
            case 5: return poll.Value;
            // Mode comes from the settings as a whole, not from the poll item, so all rows show
            // the same word.
            case 6: return Settings()->Online ? "Online" : "Offline";
            default: return std::to_string(poll.Timeout);
            }
        },
        this);
    DrawGrid1 = MakeGrid(PollModel, {83, 124, 82, 86, 80, 59, 62, 64}, 1);
    listLayout->addWidget(DrawGrid1);
    layout->addWidget(list, 1);

    // itemChanged is sent for changes made by code as well as by the user, so FillParameterList
    // has to block signals while it fills the list.
    connect(CheckListBoxParameters, &QListWidget::itemChanged, this, [this] { CheckListBoxParametersClickCheck(); });
    connect(ButtonUpdate, &QPushButton::clicked, this, [this] { CheckListBoxParametersClickCheck(); });
    UpDown1->OnClick = [this](int) { UpDownClick(true); };
    UpDown2->OnClick = [this](int) { UpDownClick(false); };
    // textChanged is also sent when code sets a different text, so the correction applies to
    // values coming from the up-down controls and ViewUpdate too.
    connect(EditCycleDelay, &QLineEdit::textChanged, this, [this] { EditCycleDelayChange(EditCycleDelay); });
    connect(EditMessageDelay, &QLineEdit::textChanged, this, [this] { EditCycleDelayChange(EditMessageDelay); });
    // clicked is sent for user clicks but not for setChecked, so ViewUpdate can set the radio
    // buttons without starting a rebuild of the poll list.
    connect(RadioOnline, &QRadioButton::clicked, this, [this] { RadioGroupOnlineClick(); });
    connect(RadioOffline, &QRadioButton::clicked, this, [this] { RadioGroupOnlineClick(); });
    connect(CheckBoxCustomConnections, &QCheckBox::clicked, this, [this] { CheckBoxCustomConnectionsClick(); });
    // toggled, unlike clicked, is also sent by setChecked. ViewUpdate depends on this to enable or
    // disable the right controls when it shows the stored Advanced value.
    connect(CheckBoxAllowPollList, &QCheckBox::toggled, this, [this] { CheckBoxAllowPollListClick(); });
    connect(ButtonAdd, &QPushButton::clicked, this, [this] { ButtonAddClick(); });
    connect(ButtonRemove, &QPushButton::clicked, this, [this] { ButtonRemoveClick(); });
    connect(ButtonDuplicate, &QPushButton::clicked, this, [this] { ButtonDuplicateClick(); });
    connect(ButtonEdit, &QPushButton::clicked, this, [this] { ButtonEditClick(); });
    connect(ButtonLogFile, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(EditMainLogPrefix, &QLineEdit::textChanged, this, [this] { PrefixChange(lkComm, EditMainLogPrefix); });
    connect(CheckBoxAppendPrefix, &QCheckBox::clicked, this, [this] { CheckBoxAppendPrefixClick(); });
    connect(EditDataCacheSize, &QLineEdit::textChanged, this, [this] { EditDataCacheSizeChange(); });
    return tab;
}

QWidget* TMMonitoringSystemView::BuildTriggerTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* about = new QGroupBox("Triggers");
    auto* aboutLayout = new QGridLayout(about);
    auto* text = new QLabel("When a response to a poll message arrives from a modem, it is compared to the trigger "
                            "list. If a trigger matches the response, an action can be performed.");
    text->setWordWrap(true);
    aboutLayout->addWidget(text, 0, 0, 1, 2);
    EditTriggerPrefix = LabelledEdit("Trigger log file prefix", aboutLayout, 1);
    layout->addWidget(about);

    auto* list = new QGroupBox("Trigger list");
    auto* listLayout = new QVBoxLayout(list);
    auto* buttons = new QHBoxLayout;
    ButtonAddTrigger = Button("&Add", buttons);
    ButtonRemoveTrigger = Button("&Remove", buttons);
    ButtonDuplicateTrigger = Button("&Duplicate", buttons);
    ButtonEditTrigger = Button("&Edit", buttons);
    ButtonUp = Button("Move &Up", buttons);
    ButtonDown = Button("Move D&own", buttons);
    buttons->addStretch();
    listLayout->addLayout(buttons);
    // As with the poll list, rows are read from the settings at the time of drawing, and the order
    // of TriggerList is the order on screen, which the Move buttons change.
    TriggerModel = new TMonitoringListModel(
        {"Name", "KYVID", "Target", "Condition", "Threshold", "Actions"},
        [this] { return Settings() != nullptr ? static_cast<int>(Settings()->TriggerList.size()) : 0; },
        [this](int item, int column) -> std::string {
            const TMTrigger& trigger = Settings()->TriggerList[item];
            switch (column) {
            case 0: return trigger.Name;
            case 1:
                // -1 stands for no KYVID and has to be tested before the cast, which would turn it
                // into 65535 and look up a name for that.
                return trigger.KYVID == -1 ? "none"
                                           : TKYVIdentifiers::GetIdName(static_cast<uint16_t>(trigger.KYVID));
            case 2: return TriggerTargetText(item);
            case 3: return TriggerConditionName(trigger.Condition);
            case 4: return trigger.Threshold;
            // The names are looked up by the trigger's ID because the links between triggers and
            // actions are kept in the settings, not in the trigger.
            default: return Settings()->GetTriggerActionNames(trigger.GetID());
            }
        },
        this);
    DrawGridTriggers = MakeGrid(TriggerModel, {82, 114, 148, 86, 80, 94}, 2);
    listLayout->addWidget(DrawGridTriggers);
    layout->addWidget(list, 1);

    connect(EditTriggerPrefix, &QLineEdit::textChanged, this, [this] { PrefixChange(lkTrigger, EditTriggerPrefix); });
    connect(ButtonAddTrigger, &QPushButton::clicked, this, [this] { ButtonAddTriggerClick(); });
    connect(ButtonRemoveTrigger, &QPushButton::clicked, this, [this] { ButtonRemoveTriggerClick(); });
    connect(ButtonDuplicateTrigger, &QPushButton::clicked, this, [this] { ButtonDuplicateTriggerClick(); });
    connect(ButtonEditTrigger, &QPushButton::clicked, this, [this] { ButtonEditTriggerClick(); });
    connect(ButtonUp, &QPushButton::clicked, this, [this] { ButtonUpClick(); });
    connect(ButtonDown, &QPushButton::clicked, this, [this] { ButtonDownClick(); });
    return tab;
}

QWidget* TMMonitoringSystemView::BuildActionTab()
{
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    auto* about = new QGroupBox("Actions");
    auto* aboutLayout = new QGridLayout(about);
    auto* text = new QLabel("When a trigger matches, an action can be performed. Define the possible actions below.");
    text->setWordWrap(true);
    aboutLayout->addWidget(text, 0, 0, 1, 2);
    EditActionPrefix = LabelledEdit("Action log file prefix", aboutLayout, 1);
    EditAlarmPrefix = LabelledEdit("Alarm log file prefix", aboutLayout, 2);
    layout->addWidget(about);

    auto* list = new QGroupBox("Action list");
    auto* listLayout = new QVBoxLayout(list);
    auto* buttons = new QHBoxLayout;
    ButtonAddAction = Button("&Add", buttons);
    ButtonRemoveAction = Button("&Remove", buttons);
    ButtonDuplicateAction = Button("&Duplicate", buttons);
    ButtonEditAction = Button("&Edit", buttons);
    buttons->addStretch();
    listLayout->addLayout(buttons);
    ActionModel = new TMonitoringListModel(
        {"Name", "Type", "Description"},
        [this] { return Settings() != nullptr ? static_cast<int>(Settings()->ActionList.size()) : 0; },
        [this](int item, int column) -> std::string {
            // ActionList holds pointers, unlike the poll and trigger lists, so the entry is
            // dereferenced and the texts come from the action itself.
            const TMAction& action = *Settings()->ActionList[item];
            switch (column) {
            case 0: return action.GetName();
            case 1: return ActionTypeName(action.GetType());
            default: return action.GetDescription();
            }
        },
        this);
    DrawGridActions = MakeGrid(ActionModel, {82, 211, 307}, 1);
    listLayout->addWidget(DrawGridActions);
    layout->addWidget(list, 1);

    connect(EditActionPrefix, &QLineEdit::textChanged, this, [this] { PrefixChange(lkAction, EditActionPrefix); });
    connect(EditAlarmPrefix, &QLineEdit::textChanged, this, [this] { PrefixChange(lkAlarm, EditAlarmPrefix); });
    connect(ButtonAddAction, &QPushButton::clicked, this, [this] { ButtonAddActionClick(); });
    connect(ButtonRemoveAction, &QPushButton::clicked, this, [this] { ButtonRemoveActionClick(); });
    connect(ButtonDuplicateAction, &QPushButton::clicked, this, [this] { ButtonDuplicateActionClick(); });
    connect(ButtonEditAction, &QPushButton::clicked, this, [this] { ButtonEditActionClick(); });
    return tab;
}

// Refresh.

void TMMonitoringSystemView::SetSubject(const std::string& subjectID)
{
    // The base class goes first, because ViewUpdate works on the System that belongs to the new
    // subject.
    TMSystemView::SetSubject(subjectID);
    ViewUpdate();
}

// The text is ignored: whatever the notification says, the whole view is read again from the
// settings.
void TMMonitoringSystemView::UpdateWithText(const std::string&)
{
    ViewUpdate();
}

// Copies the settings into the controls; nearly every handler ends here. Handlers that test
// Updating stay quiet meanwhile, while the prefix and cache size handlers still run and write back
// the value just read. The return for a missing System comes before the flag is raised, so it
// cannot leave the flag set.
void TMMonitoringSystemView::ViewUpdate()
{
    TMMonitoringSettings* settings = Settings();
    if (settings == nullptr)
        return;
    Updating = true;
    for (QTableView* grid : {DrawGrid1, DrawGridTriggers, DrawGridActions}) {
        // The selection is kept by row number across the refresh. If the last of 5 rows was
        // selected and removed, min(5, 4) selects row 4; with an empty list the result is 0, which
        // means no row.
        const int row = SelectedRow(grid);
        // The cast holds because MakeGrid accepts no other kind of model for these grids.
        static_cast<TMonitoringListModel*>(grid->model())->Refresh();
        if (row >= 1)
            SelectRow(grid, std::min(row, grid->model()->rowCount()));
    }
    // A changed text runs its change handling as for typing.
    EditMainLogPrefix->setText(ToQString(settings->CommPrefix));
    EditTriggerPrefix->setText(ToQString(settings->TriggerPrefix));
    EditAlarmPrefix->setText(ToQString(settings->AlarmPrefix));
    EditActionPrefix->setText(ToQString(settings->ActionPrefix));
    ShowLogDir();
    // When this changes the box, CheckBoxAllowPollListClick runs at once and switches the
    // dependent controls.
    CheckBoxAllowPollList->setChecked(settings->Advanced);
    UpDown1->SetPosition(settings->CycleDelay);
    UpDown2->SetPosition(settings->MsgDelay);
    (settings->Online ? RadioOnline : RadioOffline)->setChecked(true);
    CheckBoxCustomConnections->setChecked(settings->UseCustomConnections);
    EditDataCacheSize->setText(QString::number(settings->DataCacheSize));
    // Has to run while Updating is set and rebuilds the ticks from PolledIDs, so the list shows
    // what is stored and not what was last clicked.
    FillParameterList();
    UpdateEstimate();
    Updating = false;
    System->NetworkChanged();
}

// Uses Settings() untested, so call it only when there is a System.
void TMMonitoringSystemView::ShowLogDir()
{
    LogStatusBar->showMessage(ToQString("Monitoring log directory: " + Settings()->LogDir));
}

// Works out the two labels. Example: 8 poll items with 1000 points each make 8000 points; at 16
// bytes a point that is 0.12 MB, shown as "0.1". With 2 networks and a message delay of 60 seconds
// there are 1440 messages a day, and 8000 / 2 / 1440 gives "2.8" days.
void TMMonitoringSystemView::UpdateEstimate()
{
    TMMonitoringSettings* settings = Settings();
    if (settings == nullptr)
        return;
    // A stored delay of 0 counts as 1 second, which keeps the division below from dividing by
    // zero.
    const int32_t delay = settings->MsgDelay != 0 ? settings->MsgDelay : 1;
    // Whole-number division drops the remainder: a delay of 7 seconds gives 12342 messages a day.
    const int64_t messagesPerDay = 86400 / delay;
    const uint32_t points =
        static_cast<uint32_t>(settings->PollList.size()) * static_cast<uint32_t>(settings->DataCacheSize);
    const double megabytes = static_cast<double>(points) * 16.0 / 1048576.0;
    LabelMemoryUse->setText(
        ToQString("Estimated total graphs RAM memory use: " + FormatOneDecimal(megabytes) + " MBytes"));
    // The memory figure does not depend on networks and is already shown; the age does, and
    // dividing by a count of zero has to be avoided. The age label keeps its previous text.
    if (System->GetNetworkCount() == 0)
        return;
    // A delay of more than a day gives no message per day: the division has nothing to divide by.
    if (messagesPerDay == 0) {
        LabelMemoryUse->setText("Invalid Data Cache Size");
        return;
    }
    const double days = static_cast<double>(points) / System->GetNetworkCount() / static_cast<double>(messagesPerDay);
    LabelGraphAge->setText(ToQString("Estimated typical length of graphs: " + FormatOneDecimal(days) + " days"));
}

// Polling tab.

void TMMonitoringSystemView::FillParameterList()
{
    // Setting a check state sends itemChanged, which would call CheckListBoxParametersClickCheck.
    // That method calls ViewUpdate even while Updating is set, and ViewUpdate calls this one, so
    // without the blocker the calls would go round without end.
    const QSignalBlocker quiet(CheckListBoxParameters);
    CheckListBoxParameters->clear();
    const std::vector<uint16_t>& polled = Settings()->PolledIDs;
    for (uint16_t id : kEasyPollingIDs) {
        // Passing the list as parent both appends the item and makes the list its owner; clear()
        // above deletes the earlier ones.
        auto* item = new QListWidgetItem(ToQString(TKYVIdentifiers::GetIdName(id)), CheckListBoxParameters);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // PolledIDs may hold an ID outside the easy set. It gets no line here, and it is dropped
        // the next time the ticks are collected.
        const bool ticked = std::find(polled.begin(), polled.end(), id) != polled.end();
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// The common end of the easy settings: ticks, delays, send mode and custom connections all lead
// here to rebuild the poll list. With the advanced box ticked the rebuild is skipped, so entries
// edited by hand stay, and just the view is refreshed.
void TMMonitoringSystemView::CheckListBoxParametersClickCheck()
{
    TMMonitoringSettings* settings = Settings();
    if (settings == nullptr)
        return;
    if (!Updating && !CheckBoxAllowPollList->isChecked()) {
        Updating = true;
        settings->PolledIDs.clear();
        for (int i = 0; i < CheckListBoxParameters->count(); ++i) {
            QListWidgetItem* item = CheckListBoxParameters->item(i);
            // Items carry no ID, only text, so the name is translated back. This needs
            // GetIdInfoByName to reverse GetIdName for the offered parameters.
            if (item->checkState() == Qt::Checked)
                settings->PolledIDs.push_back(TKYVIdentifiers::GetIdInfoByName(ToStdString(item->text())).id);
        }
        // Comes after the loop so that PolledIDs is complete when the list is built.
        System->BuildPollList();
        Updating = false;
        System->NetworkChanged();
    }
    ViewUpdate();
}

// The delays reach the settings here, from the up-down position; the text handler of the edits
// merely corrects what they show. The flag tells which of the two delays to store, so the other is
// left alone.
void TMMonitoringSystemView::UpDownClick(bool cycle)
{
    if (Updating || Settings() == nullptr)
        return;
    if (cycle)
        Settings()->SetCycleDelay(UpDown1->Position());
    else
        Settings()->SetMsgDelay(UpDown2->Position());
    UpdateEstimate();
    CheckListBoxParametersClickCheck();
}

// Replaces empty text, non-numbers, 0 and negative numbers with "1". setText sends textChanged
// again, but the second pass finds 1 and stops.
void TMMonitoringSystemView::EditCycleDelayChange(QLineEdit* edit)
{
    int32_t value = 0;
    if (!ParseWholeNumber(ToStdString(edit->text()), value) || value < 1)
        edit->setText("1");
}

void TMMonitoringSystemView::RadioGroupOnlineClick()
{
    if (Updating || Settings() == nullptr)
        return;
    // Stored before anything else, because the refresh that follows sets the radio buttons from
    // the settings and would otherwise undo the click.
    Settings()->SetOnline(RadioOnline->isChecked());
    CheckListBoxParametersClickCheck();
    UpdateEstimate();
    System->NetworkChanged();
}

void TMMonitoringSystemView::CheckBoxCustomConnectionsClick()
{
    if (Updating || Settings() == nullptr)
        return;
    // Stored first for the same reason: the rebuild and the refresh both follow, and the refresh
    // sets the box from the stored value.
    Settings()->SetUseCustomConnections(CheckBoxCustomConnections->isChecked());
    CheckListBoxParametersClickCheck();
}

// Does not test Updating, because the switching below must also happen when ViewUpdate sets the
// box. The poll list buttons and the easy controls are enabled in turn, so a list edited by hand
// is not rebuilt from the easy settings.
void TMMonitoringSystemView::CheckBoxAllowPollListClick()
{
    const bool advanced = CheckBoxAllowPollList->isChecked();
    if (Settings() != nullptr)
        Settings()->SetAdvanced(advanced);
    // The casts give the entries one common type, which the braced list in the loop needs.
    for (QWidget* widget : {static_cast<QWidget*>(ButtonAdd), static_cast<QWidget*>(ButtonRemove),
                            static_cast<QWidget*>(ButtonEdit), static_cast<QWidget*>(ButtonDuplicate)})
        widget->setEnabled(advanced);
    for (QWidget* widget : {static_cast<QWidget*>(CheckListBoxParameters), static_cast<QWidget*>(ButtonUpdate),
                            static_cast<QWidget*>(RadioOnline), static_cast<QWidget*>(RadioOffline)})
        widget->setEnabled(!advanced);
}

void TMMonitoringSystemView::ButtonAddClick()
{
    // The dialog's PollItem is both its input and its result. Resetting it keeps the values of an
    // earlier use from showing up in a new item.
    PollItemForm->PollItem = TMPollItem();
    if (PollItemForm->exec() == QDialog::Accepted)
        Settings()->AddPollItem(PollItemForm->PollItem);
    ViewUpdate();
}

void TMMonitoringSystemView::ButtonRemoveClick()
{
    const int row = SelectedRow(DrawGrid1);
    // SelectedRow counts from 1 and gives 0 for no selection, while the settings count from 0,
    // hence the test and the row - 1 here and in the handlers below.
    if (row >= 1)
        Settings()->RemovePollItem(static_cast<unsigned>(row - 1));
    ViewUpdate();
}

void TMMonitoringSystemView::ButtonDuplicateClick()
{
    const int row = SelectedRow(DrawGrid1);
    if (row >= 1)
        Settings()->AddPollItem(Settings()->GetPollItem(static_cast<unsigned>(row - 1)));
    ViewUpdate();
}

void TMMonitoringSystemView::ButtonEditClick()
{
    const int row = SelectedRow(DrawGrid1);
    if (row >= 1) {
        // The dialog works on a copy, so cancelling leaves the stored item as it was.
        PollItemForm->PollItem = Settings()->GetPollItem(static_cast<unsigned>(row - 1));
        if (PollItemForm->exec() == QDialog::Accepted)
            Settings()->ReplacePollItem(static_cast<unsigned>(row - 1), PollItemForm->PollItem);
    }
    ViewUpdate();
}

// Gives the target column its text by the kind of ID stored. A modem that can no longer be found,
// or an ID of another kind, gives an empty cell.
std::string TMMonitoringSystemView::PollTargetText(int item) const
{
    const std::string& target = Settings()->PollList[item].TargetID;
    switch (IDTypeOf(target)) {
    case otModem: {
        TMNetwork* network = nullptr;
        TMModem* modem = System->FindModem(target, &network);
        return modem != nullptr && network != nullptr ? modem->GetName() : std::string();
    }
    case otNetwork: return "All modems in network";
    case otSystem: return "All modems in system";
    default: return std::string();
    }
}

// General settings.

void TMMonitoringSystemView::EditDataCacheSizeChange()
{
    if (Settings() == nullptr)
        return;
    int32_t value = 0;
    if (!ParseWholeNumber(ToStdString(EditDataCacheSize->text()), value)) {
        LabelMemoryUse->setText("Invalid Data Cache Size");
        return;
    }
    Settings()->SetDataCacheSize(value);
    UpdateEstimate();
}

void TMMonitoringSystemView::Button2Click()
{
    TMMonitoringSettings* settings = Settings();
    TSelectDirDialog dialog;
    // A stored folder that no longer exists is not offered as the starting point; the dialog then
    // keeps its own default.
    if (!settings->LogDir.empty() && std::filesystem::is_directory(settings->LogDir))
        dialog.InitialDir = settings->LogDir;
    if (!dialog.Execute())
        return;
    // LogDir is stored with its closing slash, so a file name can be put straight after it.
    settings->SetLogDir(dialog.Dir + "/");
    ShowLogDir();
    // The path is the folder plus the main prefix: "/data/logs" and "site" give "/data/logs/site".
    // The slash is added again because dialog.Dir comes without it.
    settings->SetLogFilePath(lkComm, dialog.Dir + "/" + ToStdString(EditMainLogPrefix->text()));
}

// Stores one prefix as it is typed. With the append box ticked, a new main prefix is also copied
// to the other three edits, whose own textChanged brings them here with their own kind to be
// stored. Those kinds differ from lkComm, so the copying goes no further.
void TMMonitoringSystemView::PrefixChange(uint8_t kind, QLineEdit* edit)
{
    if (Settings() == nullptr)
        return;
    const std::string prefix = ToStdString(edit->text());
    Settings()->SetLogPrefix(kind, prefix);
    if (kind == lkComm && CheckBoxAppendPrefix->isChecked())
        for (QLineEdit* other : {EditTriggerPrefix, EditActionPrefix, EditAlarmPrefix})
            other->setText(edit->text());
}

// Ticking the box copies the main prefix at once, and PrefixChange stores the copies. Clearing it
// leaves the prefixes as they are and just ends the copying.
void TMMonitoringSystemView::CheckBoxAppendPrefixClick()
{
    if (!CheckBoxAppendPrefix->isChecked())
        return;
    for (QLineEdit* other : {EditTriggerPrefix, EditActionPrefix, EditAlarmPrefix})
        other->setText(EditMainLogPrefix->text());
}

void TMMonitoringSystemView::Button1Click()
{
    if (System == nullptr)
        return;
    // The monitoring program is given a file name, not the data in memory, so changes not yet
    // saved would be unknown to it. Answering no still starts it, with the file as last saved.
    if (System->IsModified() && Confirm("The system should be saved before Monitoring is started. Save now?"))
        GetMainWindowHost().ExecuteAction("FileSaveSystem");
    // The path is one argument whatever it holds: the parameter text is split by quoting rules,
    // never by a shell.
    ShellOpenArgumentsInProgramDir("vistrel", {System->GetFileName()});
}

// Triggers and actions.

int TMMonitoringSystemView::SelectedRow(QTableView* grid)
{
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

void TMMonitoringSystemView::SelectRow(QTableView* grid, int row)
{
    grid->setCurrentIndex(grid->model()->index(row - 1, 0));
}

// Differs from PollTargetText in naming the network: a modem reads as "name in network", and a
// network is shown by its own ID text instead of a general phrase. Targets that cannot be found
// give empty text.
std::string TMMonitoringSystemView::TriggerTargetText(int item) const
{
    const std::string& target = Settings()->TriggerList[item].TargetID;
    if (IsIDOfType(target, otModem)) {
        TMNetwork* network = nullptr;
        TMModem* modem = System->FindModem(target, &network);
        return modem != nullptr && network != nullptr ? modem->GetName() + " in " + network->GetNetID()
                                                      : std::string();
    }
    if (IsIDOfType(target, otNetwork)) {
        const int index = System->IndexOfNetwork(target);
        return index >= 0 ? System->GetNetwork(index)->GetNetID() : std::string();
    }
    return std::string();
}

void TMMonitoringSystemView::ButtonAddTriggerClick()
{
    // Works like PollItemForm: the dialog starts from a fresh trigger and hands the result back in
    // the same field, used only if it was accepted.
    TriggerForm->Trigger = TMTrigger();
    if (TriggerForm->exec() == QDialog::Accepted)
        Settings()->AddTrigger(TriggerForm->Trigger);
    ViewUpdate();
}

void TMMonitoringSystemView::ButtonEditTriggerClick()
{
    const int row = SelectedRow(DrawGridTriggers);
    // A reference to the stored list, not a copy, so the assignment after the dialog changes the
    // settings themselves.
    std::vector<TMTrigger>& triggers = Settings()->TriggerList;
    if (row < 1 || row > static_cast<int>(triggers.size()))
        return;
    TriggerForm->Trigger = triggers[row - 1];
    if (TriggerForm->exec() != QDialog::Accepted)
        return;
    // The trigger was copied back whole: its own setters are bypassed, so the change is marked here.
    triggers[row - 1] = TriggerForm->Trigger;
    Settings()->Modified = true;
    ViewUpdate();
}

void TMMonitoringSystemView::ButtonRemoveTriggerClick()
{
    const int row = SelectedRow(DrawGridTriggers);
    // The selection is tested first, so no question appears when there is nothing to delete.
    if (row < 1 || !Confirm("Really delete selected trigger?"))
        return;
    Settings()->RemoveTrigger(static_cast<unsigned>(row - 1));
    ViewUpdate();
}

void TMMonitoringSystemView::ButtonDuplicateTriggerClick()
{
    const int row = SelectedRow(DrawGridTriggers);
    if (row < 1 || row > static_cast<int>(Settings()->TriggerList.size()))
        return;
    // Both the copy and the old ID are taken by value before AddTrigger, because adding to the
    // list may move its elements in memory.
    const TMTrigger copy = Settings()->TriggerList[row - 1].Duplicate();
    const std::string from = Settings()->TriggerList[row - 1].GetID();
    Settings()->AddTrigger(copy);
    // The links to actions are kept by trigger ID, so the copy has none until they are repeated
    // under its new ID.
    Settings()->CopyTriggerMappings(from, copy.GetID());
    ViewUpdate();
}

void TMMonitoringSystemView::ButtonUpClick()
{
    const int row = SelectedRow(DrawGridTriggers);
    // The first row cannot move up, so the smallest usable row is 2.
    if (row < 2 || row > static_cast<int>(Settings()->TriggerList.size()))
        return;
    // From row 3 this swaps indexes 2 and 1. ViewUpdate keeps the selection at row 3, so row 2 is
    // selected afterwards to stay with the moved trigger; pressing the button again then moves the
    // same one.
    Settings()->SwapTriggers(row - 1, row - 2);
    ViewUpdate();
    SelectRow(DrawGridTriggers, row - 1);
}

void TMMonitoringSystemView::ButtonDownClick()
{
    const int row = SelectedRow(DrawGridTriggers);
    // The last row has nothing below it, hence size - 1 as the upper limit: with 3 triggers, rows
    // 1 and 2 can move.
    if (row < 1 || row > static_cast<int>(Settings()->TriggerList.size()) - 1)
        return;
    // From row 2 this swaps indexes 1 and 2, and row 3 is selected after the refresh to follow the
    // trigger.
    Settings()->SwapTriggers(row - 1, row);
    ViewUpdate();
    SelectRow(DrawGridTriggers, row + 1);
}

void TMMonitoringSystemView::ButtonAddActionClick()
{
    // Null tells the dialog to make a new action instead of editing one.
    ActionForm->Action = nullptr;
    if (ActionForm->exec() == QDialog::Accepted)
        Settings()->AddActionCopy(ActionForm->Action);
    // Runs after accepting and after cancelling alike. It must follow AddActionCopy, which still
    // reads the dialog's action; the settings keep their own copy.
    ActionForm->ReleaseNewAction();
    ViewUpdate();
}

void TMMonitoringSystemView::ButtonEditActionClick()
{
    const int row = SelectedRow(DrawGridActions);
    TMAction* action = Settings()->GetAction(static_cast<unsigned>(row - 1));
    if (row < 1 || action == nullptr)
        return;
    ActionForm->Action = action;
    const bool changed = ActionForm->exec() == QDialog::Accepted;
    // Cleared whatever the answer was, so the dialog keeps no pointer to an action that may be
    // deleted later.
    ActionForm->Action = nullptr;
    if (!changed)
        return;
    // The dialog changes the action in place, past the settings' own setters.
    Settings()->Modified = true;
    ViewUpdate();
}

void TMMonitoringSystemView::ButtonRemoveActionClick()
{
    const int row = SelectedRow(DrawGridActions);
    // The row tests stand before Confirm so that the question is asked only about an action that
    // exists.
    if (row < 1 || row > static_cast<int>(Settings()->ActionList.size()) ||
        !Confirm("Really delete selected action?"))
        return;
    Settings()->RemoveAction(static_cast<unsigned>(row - 1));
    ViewUpdate();
}

void TMMonitoringSystemView::ButtonDuplicateActionClick()
{
    const int row = SelectedRow(DrawGridActions);
    if (row < 1 || row > static_cast<int>(Settings()->ActionList.size()))
        return;
    // AddActionCopy makes the duplicate itself, so the stored action can be passed directly.
    Settings()->AddActionCopy(Settings()->GetAction(static_cast<unsigned>(row - 1)));
    ViewUpdate();
}

// Reads everything into local lists first, asks once, and changes the settings only after a yes.
// Cancelling the file choice or the question therefore leaves them as they were.
void TMMonitoringSystemView::ImportTriggersAndActions()
{
    TFileChoice choice;
    choice.kind = TFileChoice::Kind::Open;
    choice.caption = "Open";
    choice.filter = kImportFilter;
    choice.filterIndex = 2;
    choice.folder = WorkingFolder();
    if (!GetUserInteraction().ChooseFile(choice))
        return;
    // The 3 matches the three Step calls below; change them together.
    TMProgress progress(3, "Opening file");
    progress.Step();
    const std::optional<std::string> text = ReadVarovuzaContainer(choice.fileName);
    progress.Step();
    std::vector<TMTrigger> triggers;
    std::vector<std::unique_ptr<TMAction>> actions;
    TXMLFile document;
    // Only a container is read: a plain XML file yields nothing to import.
    if (text)
        document.LoadFromText(*text);
    progress.Step();
    TXMLNode* system = document["System"];
    // A missing System or MonitoringSettings node is no error here: the lists stay empty.
    TXMLNode* settings = system != nullptr ? system->GetNode("MonitoringSettings", false) : nullptr;
    if (settings != nullptr) {
        if (TXMLNode* list = settings->GetNode("TriggerList", false))
            for (uint32_t i = 0; TXMLNode* item = (*list)[i]; ++i) {
                // The index operator gives null past the last child, which ends the loop, so no
                // count is needed.
                TMTrigger trigger;
                trigger.LoadFromXML(item);
                triggers.push_back(trigger);
            }
        // An entry from which no action can be created is left out, and the others are still read.
        if (TXMLNode* list = settings->GetNode("ActionList", false))
            for (uint32_t i = 0; TXMLNode* item = (*list)[i]; ++i)
                if (std::unique_ptr<TMAction> action = CreateActionFromXML(item))
                    actions.push_back(std::move(action));
    }
    // Lists the names found, so the user sees what will be added. With nothing found the question
    // still appears, with its heading alone.
    std::string question = "Import the following?\r\n";
    for (const TMTrigger& trigger : triggers)
        question += "Trigger " + trigger.Name + "\r\n";
    for (const auto& action : actions)
        question += "Action " + action->GetName() + "\r\n";
    if (!Confirm(question))
        return;
    TMMonitoringSettings& own = *Settings();
    // Starts with the IDs already in the settings and grows with every trigger added, so a repeat
    // within the file is caught too: of two imported triggers with the same unused ID, the first
    // keeps it and the second is duplicated.
    std::set<std::string> usedIDs;
    for (const TMTrigger& trigger : own.TriggerList)
        usedIDs.insert(trigger.GetID());
    for (const TMTrigger& trigger : triggers) {
        // A trigger sharing an ID would share its actions, and removing one would remove the
        // other's pairs.
        const TMTrigger added = usedIDs.count(trigger.GetID()) != 0 ? trigger.Duplicate() : trigger;
        usedIDs.insert(added.GetID());
        own.AddTrigger(added);
    }
    // The settings take copies; the originals are freed with the local list when the method ends.
    for (const auto& action : actions)
        own.AddActionCopy(action.get());
    ViewUpdate();
}
