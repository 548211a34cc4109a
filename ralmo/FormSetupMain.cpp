/*
 * Assembles the main window around one TMSystem and connects commands, views and dialogs to it.
 * Commands are registered by name in ActionList1, and the menus, toolbar, popup menu and welcome
 * buttons look them up there, so registration comes before those are built. The tree view holds
 * the selection, and the rules that enable commands read it through the GetSelected methods.
 * Anything that would discard the system first goes through AskSaveChanges. On the way out, views
 * are detached from their subjects before the system is destroyed.
 */
#include "FormSetupMain.h"

#include "AddTerminalAddressForm.h"
#include "Application.h"
#include "ConnectForm.h"
#include "DetectModemForm.h"
#include "FormControls.h"
#include "FrameCommNetworkView.h"
#include "FrameGraphicalNetworkView.h"
#include "FrameInfoNetworkView.h"
#include "FrameListNetworkView.h"
#include "FrameModemView.h"
#include "FrameMonitoringSystemView.h"
#include "FramePropertyNetworkView.h"
#include "FrameToDoView.h"
#include "FrameTreeSystemView.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MSystem.h"
#include "ProgressForm.h"
#include "SelectStringDialog.h"
#include "SettingsForm.h"
#include "TiraxBase.h"
#include "UserInteraction.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <utility>

TSetupMainForm* SetupMainForm = nullptr;

// Captions and masks alternate, separated by bars, with semicolons between the masks of one entry.
// A new file type needs both its own pair and a mask in the first, combined entry.
const char* const kRalmoFileFilter =
    "Tirax Files|*.vrx;*.vrs;*.vrn;*.vrm;*.vrd|Tirax XML File (*.vrx)|*.vrx|Tirax Modem V1.0 (*.vrm)|*.vrm|"
    "Tirax Network V1.0(*.vrn)|*.vrn|Tirax System V1.0(*.vrs)|*.vrs|Tirax Modem Definition V1.0(*.vrd)|*.vrd";

namespace {

const char* const kTitleSuffix = " - TIRAX KYV PC Setup ";
// In milliseconds: the update rules run four times a second, so they must stay cheap.
constexpr int kActionUpdateMs = 250;

// One item of a menu: an action by name ("-" a separator), with its own caption where the menu
// shows another text than the action, and hidden where the menu hides it.
struct TMenuItem {
    const char* action;
    const char* caption = nullptr;
    bool hidden = false;
};

// The menus name every command of the program; items whose action is not registered are left out.
const std::vector<TMenuItem> kNewMenu = {
    {"FileNewSystem"}, {"FileNewNetwork"}, {"ModemNew", nullptr, true}, {"-"}, {"FileNewNetworkWizard", nullptr, true}};
const std::vector<TMenuItem> kEditMenu = {{"EditCopy1"}, {"EditPaste1"}, {"-"}, {"EditPreferences"}};
const std::vector<TMenuItem> kNetworkMenu = {
    {"Connect"}, {"-"}, {"NetworkName"}, {"NetworkDuplicate"}, {"FileDeleteNetwork"}, {"-"}, {"ModemNew"},
    {"ModemAdd"}, {"NetworkCalculateRoutes"}, {"-"}, {"NetworkChangeMultiple"}, {"NetworkChangeSetting"},
    {"NetworkDiff", "Compare modems"}};
const std::vector<TMenuItem> kModemMenu = {
    {"ModemAddLink"}, {"-"}, {"ModemDuplicate"}, {"ModemName"}, {"ModemSetMaster"}, {"ModemCopyToDefaults"},
    {"FileSaveModem", "Save"}, {"ModemDelete", "&Delete"}, {"-"}, {"ModemReplace"}, {"ModemPing"}, {"-"},
    {"ModemProperties"}};
const std::vector<TMenuItem> kLinkMenu = {{"LinkDelete"}, {"LinkProperties"}, {"LinkReverse"}};
const std::vector<TMenuItem> kToolsMenu = {
    {"TestLocalStatus"}, {"TestPingAll"}, {"TestPingAllCustom"}, {"ModemPing"}, {"-"},
    {"ToolsFrequencyChange", nullptr, true}, {"ToolsCheckIDUniqueness"}};
// These names must be those of registered actions, because PreparePopupMenu finds the command
// behind each entry by the same name.
const std::vector<TMenuItem> kPopupMenu = {
    {"ModemAddLink"}, {"LinkDelete"}, {"LinkReverse"}, {"-"}, {"ModemPing"}, {"ModemDelete"}, {"ModemName"},
    {"ModemSetMaster"}, {"ModemDuplicate"}, {"ModemProperties"}, {"ModemCopyToDefaults"}, {"ModemReplace"}, {"-"},
    {"ModemNew", "Add  &modem using default settings"}, {"ModemAdd", "&Add  modem using hardware"},
    {"FileSaveModem"}};
const std::vector<const char*> kToolBar = {"FileOpen", "FileSaveSystem", "-", "TestMonitor", "-",
                                           "Connect", "ModemDetect", "-", "NetworkCalculateRoutes"};

// A menu entry of its own that runs the action and follows its enabled and visible state.
QAction* ProxyAction(QAction* action, const QString& caption, bool hidden, QObject* parent)
{
    auto* proxy = new QAction(caption, parent);
    // PreparePopupMenu uses this name to get from the proxy back to its action.
    proxy->setObjectName(action->objectName());
    proxy->setShortcut(action->shortcut());
    proxy->setShortcutContext(Qt::WidgetShortcut); // the action's own shortcut stays the one
    // Only the enabled and visible states are followed. The caption is fixed when the proxy is
    // made, so a later change of the action's text does not reach it.
    auto follow = [proxy, action, hidden] {
        proxy->setEnabled(action->isEnabled());
        proxy->setVisible(!hidden && action->isVisible());
    };
    follow();
    // With the proxy as context object, the connection ends when the proxy is deleted, and the
    // lambda never touches a dead one.
    QObject::connect(action, &QAction::changed, proxy, follow);
    QObject::connect(proxy, &QAction::triggered, action, [action] { action->trigger(); });
    return proxy;
}

// With ownItems every entry is a proxy of its own, so that showing or hiding it changes no other menu.
void AddItems(QMenu& menu, const TActionList& actions, const std::vector<TMenuItem>& items, bool ownItems = false)
{
    for (const TMenuItem& item : items) {
        if (std::string(item.action) == "-") {
            menu.addSeparator();
            continue;
        }
        QAction* action = actions.Find(item.action);
        if (action == nullptr)
            continue;
        // An entry that is hidden or has a caption of its own needs a proxy, since changing the
        // shared action would change it in every menu and on the toolbar. So NetworkDiff, shown as
        // "Compare modems", gets a proxy, while an ordinary visible LinkDelete entry in the Link
        // menu is the action itself.
        const bool hidden = item.hidden || IsHiddenCommand(action);
        if (item.caption == nullptr && !hidden && !ownItems)
            menu.addAction(action);
        else
            menu.addAction(ProxyAction(action, item.caption != nullptr ? QString::fromLatin1(item.caption) : action->text(),
                                       hidden, &menu));
    }
}

} // namespace

TSetupMainForm::TSetupMainForm(QWidget* parent)
    : QMainWindow(parent), ActionList1(new TActionList(this)), FSystem(std::make_unique<TMSystem>())
{
    setObjectName("SetupMainForm");
    // The system and the host are registered before any view is built, so both are in place for
    // code that asks for them during construction.
    RegisterSystem(FSystem.get());
    SetMainWindowHost(this);
    resize(886, 826);
    // The order of these calls matters. BuildLayout makes the welcome page that
    // RegisterFileActions attaches actions to, as well as the empty popup menu that BuildMenus
    // fills. Both registrations precede the menus and the toolbar, which silently leave out names
    // they cannot find.
    BuildLayout();
    RegisterFileActions();
    RegisterCommands();
    BuildMenus();
    BuildToolBar();
    // The menus show some commands through entries of their own, whose keys work only while
    // the menu is open: every command's shortcut belongs to the window itself.
    for (QAction* action : ActionList1->Actions())
        addAction(action);

    for (TMObserverFrame* frame : Frames) {
        QWidget* widget = FrameWidget(frame);
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        // The entries are brought up to date just before the menu opens. The position arrives in
        // the widget's own coordinates and has to be mapped to the screen for exec.
        connect(widget, &QWidget::customContextMenuRequested, this, [this, widget](const QPoint& at) {
            PreparePopupMenu();
            mnuPopupMenu->exec(widget->mapToGlobal(at));
        });
        widget->hide();
    }
    MTreeSystemView1->SetSystem(FSystem.get());
    // The tree view is given the address of the member, not a list of its own, so Frames must
    // already be filled and must live as long as the view uses it.
    MTreeSystemView1->SetFrames(&Frames);
    MTreeSystemView1->SetToDoView(MToDoView1);
    MTreeSystemView1->SetStatusBar(StatusBarPanel0);
    // Pages are switched by the program and not by tabs; page 0 is the welcome page.
    PageControlFrames->tabBar()->hide();
    PageControlFrames->setCurrentIndex(0);

    // Rules depend on state such as the selection or the modified flag, so they are polled and
    // commands catch up even when nothing announces a change.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, ActionList1, &TActionList::UpdateAll);
    idle->start(kActionUpdateMs);
}

TSetupMainForm::~TSetupMainForm()
{
    SetMainWindowHost(nullptr);
    // The views go with the window's widgets after this body: none may be notified by then.
    for (TMObserverFrame* frame : Frames)
        frame->SetSubject("");
    // The system is silenced and the tree and to-do views are detached before it is deleted, so
    // that neither its destruction nor the widgets' later one reaches across to an object that is
    // gone.
    FSystem->SetNotify(false);
    MTreeSystemView1->SetSystem(nullptr);
    MToDoView1->SetSystem(nullptr);
    FSystem.reset();
    RegisterSystem(nullptr);
    if (SetupMainForm == this)
        SetupMainForm = nullptr;
}

bool TSetupMainForm::event(QEvent* event)
{
    // Keys that no control takes reach the window before its shortcuts are matched: the update
    // rules run first, so that a shortcut follows the selection made just before it.
    if (event->type() == QEvent::ShortcutOverride)
        ActionList1->UpdateAll();
    return QMainWindow::event(event);
}

void TSetupMainForm::BuildLayout()
{
    auto* left = new QSplitter(Qt::Vertical);
    left->setObjectName("PanelLeft");
    MTreeSystemView1 = new TMTreeSystemView(left);
    MTreeSystemView1->setObjectName("MTreeSystemView1");
    MToDoView1 = new TMToDoView(left);
    MToDoView1->setObjectName("MToDoView1");
    left->addWidget(MTreeSystemView1);
    left->addWidget(MToDoView1);
    // The lower pane starts at 151 pixels and the upper one gets the remaining 675 of the window's
    // initial height of 826.
    left->setSizes({826 - 151, 151});

    PageControlFrames = new QTabWidget;
    PageControlFrames->setObjectName("PageControlFrames");
    PageControlFrames->addTab(BuildStartPage(), "Welcome");
    MInfoNetworkView1 = new TMInfoNetworkView;
    MMonitoringSystemView1 = new TMMonitoringSystemView;
    MPropertyNetworkView1 = new TMPropertyNetworkView;
    MModemView1 = new TMModemView;
    MGraphicalNetworkView1 = new TMGraphicalNetworkView;
    MListNetworkView1 = new TMListNetworkView;
    MCommNetworkView1 = new TMCommNetworkView;
    const std::pair<QFrame*, const char*> pages[] = {
        {MInfoNetworkView1, "Network info"}, {MMonitoringSystemView1, "Monitoring settings"},
        {MPropertyNetworkView1, "Network settings"}, {MModemView1, "Modem settings"},
        {MGraphicalNetworkView1, "Routing"}, {MListNetworkView1, "Modem list"}, {MCommNetworkView1, "Comm log"}};
    // Runs parallel to pages: the n-th name belongs to the n-th frame, so a view must be inserted
    // at the same place in both arrays.
    const char* const names[] = {"MInfoNetworkView1",      "MMonitoringSystemView1", "MPropertyNetworkView1",
                                 "MModemView1",            "MGraphicalNetworkView1", "MListNetworkView1",
                                 "MCommNetworkView1"};
    int index = 0;
    for (const auto& [frame, caption] : pages) {
        frame->setObjectName(names[index++]);
        // Each view sits in a sheet of its own, so hiding the view does not affect the tab page
        // that holds it.
        auto* sheet = new QWidget;
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        sheetLayout->addWidget(frame);
        PageControlFrames->addTab(sheet, caption);
    }
    // This order differs from that of the tab pages, so an index into Frames is not a page index.
    Frames = {MGraphicalNetworkView1, MListNetworkView1, MPropertyNetworkView1, MModemView1,
              MCommNetworkView1,      MMonitoringSystemView1, MInfoNetworkView1};

    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName("SplitterMain");
    split->setHandleWidth(5);
    split->addWidget(left);
    split->addWidget(PageControlFrames);
    // The tree side starts at 192 pixels and the pages get 886 - 192 - 5 = 689, the 5 being the
    // splitter handle.
    split->setSizes({192, 886 - 192 - 5});
    split->setCollapsible(0, false);
    left->setMinimumWidth(10);
    setCentralWidget(split);

    StatusBarPanel0 = new QLabel;
    StatusBarPanel0->setObjectName("StatusBarPanel0");
    StatusBarPanel0->setMinimumWidth(50);
    statusBar()->setObjectName("StatusBar1");
    statusBar()->addWidget(StatusBarPanel0);
    mnuPopupMenu = new QMenu(this);
    mnuPopupMenu->setObjectName("mnuPopupMenu");
}

QWidget* TSetupMainForm::BuildStartPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetWelcome");
    QLabel* label = NewLabel(page, "LabelEmpty", "The system is currently empty");
    QFont font = label->font();
    font.setPixelSize(15);
    label->setFont(font);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(label, 0, Qt::AlignHCenter);
    // The buttons get neither text nor function here; RegisterFileActions finds them by these
    // object names and gives each its action.
    for (const char* name : {"ButtonNewNetwork", "ButtonOpen"}) {
        auto* button = new QToolButton(page);
        button->setObjectName(name);
        button->setMinimumSize(220, 48);
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    return page;
}

void TSetupMainForm::RegisterFileActions()
{
    // The rules capture the window and not the selection, so each run sees the current state.
    // Commands registered with a null rule have no condition of their own.
    auto networkRule = [this] { return FSystem->GetNetworkCount() > 0; };
    auto activeModemRule = [this] { return !GetSelectedModemID().empty(); };
    auto saveRule = [this] { return FSystem->IsModified(); };
    const std::string openHint = "Open a saved network, modem or system";
    ActionList1->Add({"FileOpen", "File", "&Open...", "Ctrl+O", openHint, true, nullptr, [this] { FileOpenExecute(); }});
    ActionList1->Add({"FileSaveSystem", "File", "&Save System", "Ctrl+S", "", true, saveRule,
                      [this] { SaveSystemAs(FSystem.get(), FSystem->GetFileName()); }});
    ActionList1->Add({"FileSaveSystemAs", "File", "Save System &As...", "", "", true, networkRule,
                      [this] { SaveSystemAs(FSystem.get(), ""); }});
    ActionList1->Add({"FileNewNetwork", "File", "New &Network", "Ctrl+N", "", true, nullptr,
                      [this] { FileNewNetworkExecute(); }});
    ActionList1->Add(
        {"FileNewSystem", "File", "New S&ystem", "", "", true, nullptr, [this] { FileNewSystemExecute(); }});
    ActionList1->Add({"FileCloseSystem", "File", "Close system", "", "", true, nullptr, nullptr});
    ActionList1->Add({"FileSaveNetwork", "File", "Save Network As...", "", "", true, networkRule,
                      [this] { FileSaveNetworkExecute(); }});
    ActionList1->Add({"FileDeleteNetwork", "File", "Delete Network", "", "", true, networkRule,
                      [this] { FileDeleteNetworkExecute(); }});
    ActionList1->Add({"FileSaveModem", "File", "Save modem", "", "", false, activeModemRule,
                      [this] { FileSaveModemExecute(); }});
    ActionList1->Add(
        {"FileImport", "File", "&Import...", "", "", false, networkRule, [this] { FileOpenExecute(); }});
    ActionList1->Add({"FileNewNetworkWizard", "File", "New Network &Wizard", "", "", false, nullptr, nullptr});
    ActionList1->Add({"EditPreferences", "Edit", "&Preferences", "", "", true, nullptr,
                      [this] { EditPreferencesExecute(); }});
    auto* start = PageControlFrames->widget(0);
    // The results of findChild are used without a check, so the button names here and in
    // BuildStartPage must be changed together.
    start->findChild<QToolButton*>("ButtonNewNetwork")->setDefaultAction(ActionList1->Find("FileNewNetwork"));
    start->findChild<QToolButton*>("ButtonOpen")->setDefaultAction(ActionList1->Find("FileOpen"));
}

void TSetupMainForm::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    QMenu* file = bar->addMenu("&File");
    file->setObjectName("MenuFile");
    QMenu* newMenu = file->addMenu("&New...");
    AddItems(*newMenu, *ActionList1, kNewMenu);
    AddItems(*file, *ActionList1,
             {{"FileOpen"}, {"FileImport"}, {"FileSaveSystem"}, {"FileSaveSystemAs"}, {"-"}, {"SystemName"}, {"-"}});
    // Exit is not in the action list: it closes the window, so it passes through the same
    // questions in closeEvent as the window's close button.
    QAction* exitItem = file->addAction("Exit");
    exitItem->setObjectName("FileExit");
    connect(exitItem, &QAction::triggered, this, &QWidget::close);
    AddItems(*bar->addMenu("&Edit"), *ActionList1, kEditMenu);
    AddItems(*bar->addMenu("&Network"), *ActionList1, kNetworkMenu);
    AddItems(*bar->addMenu("&Modem"), *ActionList1, kModemMenu);
    AddItems(*bar->addMenu("&Link"), *ActionList1, kLinkMenu);
    AddItems(*bar->addMenu("Tools"), *ActionList1, kToolsMenu);
    QMenu* help = bar->addMenu("&Help");
    help->setObjectName("MenuHelp");
    BuildHelpItems(*help);
    HelpDisableProtector = help->addAction("Disable Protector");
    HelpDisableProtector->setObjectName("HelpDisableProtector");
    HelpDisableProtector->setCheckable(true);
    // Stays hidden until showEvent knows the service mode.
    HelpDisableProtector->setVisible(false);
    // Runs after all menus of the bar exist, so submenus such as New are included. Refreshing on
    // opening spares the user states up to 250 ms old. The popup menu belongs to the window and
    // not to the bar, and is refreshed in PreparePopupMenu instead.
    for (QMenu* menu : bar->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, ActionList1, &TActionList::UpdateAll);
    // Proxies throughout, because PreparePopupMenu hides entries here that must stay visible in
    // the menu bar.
    AddItems(*mnuPopupMenu, *ActionList1, kPopupMenu, true);
}

void TSetupMainForm::BuildToolBar()
{
    QToolBar* ToolBar1 = addToolBar("ToolBar1");
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char* name : kToolBar) {
        if (std::string(name) == "-") {
            ToolBar1->addSeparator();
            continue;
        }
        if (QAction* action = ActionList1->Find(name)) {
            ToolBar1->addAction(action);
            // Separators and other widgets are no tool buttons, so the size is set only where the
            // cast succeeds.
            if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(action)))
                button->setMinimumSize(83, 36);
        }
    }
    LabelFactoryMode = NewLabel(nullptr, "LabelFactoryMode", "  Factory Mode");
    LabelFactoryMode->setStyleSheet("color: red; font-weight: bold; font-family: 'Arial Narrow'; font-size: 15px;");
    // A widget in a toolbar is shown and hidden through the action that addWidget returns, not
    // through the widget itself.
    ToolBar1->addWidget(LabelFactoryMode)->setVisible(false);
}

void TSetupMainForm::PreparePopupMenu()
{
    const bool networkSelected = !GetSelectedNetworkID().empty();
    for (QAction* item : mnuPopupMenu->actions()) {
        if (item->isSeparator())
            continue;
        QAction* action = ActionList1->Find(ToStdString(item->objectName()));
        if (action == nullptr)
            continue;
        // The update has to come first: a change it makes to the action runs the proxy's follow
        // step, which sets the visibility and would otherwise undo the next line.
        ActionList1->Update(action);
        // The popup shows only what can be used now: disabled commands disappear instead of
        // turning grey, and without a selected network no command is left.
        item->setVisible(networkSelected && action->isEnabled());
    }
}

bool TSetupMainForm::IsMainWindowActive() const
{
    const QWidget* active = QApplication::activeWindow();
    // No active window, as when another application has the focus, counts as the main window, so
    // the callers can use activeWindow without a null check once this returns false.
    return active == nullptr || active == this;
}

std::string TSetupMainForm::GetSelectedNetworkID()
{
    return MTreeSystemView1->GetSelectedNetworkID();
}

TMNetwork* TSetupMainForm::SelectedNetwork()
{
    const std::string id = GetSelectedNetworkID();
    return id.empty() ? nullptr : FSystem->GetNetworkByID(id);
}

// While another window of the program is active, the first observer frame found inside it takes
// precedence, so commands act on what the user is looking at. A window without such a frame falls
// back to the tree view's active frame.
TMObserverFrame* TSetupMainForm::GetActiveFrame()
{
    if (!IsMainWindowActive())
        for (QWidget* child : QApplication::activeWindow()->findChildren<QWidget*>())
            if (auto* frame = dynamic_cast<TMObserverFrame*>(child))
                return frame;
    return MTreeSystemView1->GetActiveFrame();
}

// In the main window the tree view knows the modem, whichever frame is active. Elsewhere only the
// frame's selection is available, and it may be a link or something else, so an ID of another type
// gives an empty result.
std::string TSetupMainForm::GetSelectedModemID()
{
    if (IsMainWindowActive())
        return MTreeSystemView1->GetSelectedModemID();
    TMObserverFrame* frame = GetActiveFrame();
    const std::string id = frame != nullptr ? frame->GetSelectedID() : std::string();
    return IsIDOfType(id, otModem) ? id : std::string();
}

// Unlike the modem, a link is taken from the active frame even in the main window; a selected
// modem or no frame gives an empty ID, which means no link.
std::string TSetupMainForm::GetSelectedLinkID()
{
    TMObserverFrame* frame = GetActiveFrame();
    const std::string id = frame != nullptr ? frame->GetSelectedID() : std::string();
    return IsIDOfType(id, otLink) ? id : std::string();
}

// Returns 5 when nothing has changed and no question was asked, 6 for yes, 7 for no and 2 for
// cancel or any other answer. Callers must stop on 2 and save on 6; 5 and 7 both let them go on.
// The message "0" stands for the standard text with the system's name.
int TSetupMainForm::AskSaveChanges(const std::string& message)
{
    if (!FSystem->IsModified())
        return 5;
    std::string text = message;
    if (message == "0")
        text = "The system " + FSystem->GetName() + " has been changed. \r\n" + " Do you wish to save it before exiting?";
    switch (GetUserInteraction().AskYesNoCancel(UserInteraction::MessageKind::Confirmation, text)) {
    case mrYes: return 6;
    case mrNo: return 7;
    default: return 2;
    }
}

void TSetupMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    const int mode = Preferences != nullptr ? Preferences->IsServiceMode() : 0;
    LabelFactoryMode->setText(mode == 1 ? "  Maintenance Mode" : "  Factory Mode");
    // The toolbar's action for the label was not kept, so it is found again by its widget. In mode
    // 0 the label text is set as well but stays hidden.
    if (QToolBar* bar = findChild<QToolBar*>("ToolBar1"))
        for (QAction* action : bar->actions())
            if (bar->widgetForAction(action) == LabelFactoryMode)
                action->setVisible(mode != 0);
    HelpDisableProtector->setVisible(mode != 0);
    // The mode display above is refreshed at every show; autoloading, the title and the placement
    // below happen only once.
    if (!FirstShow)
        return;
    FirstShow = false;
    // A configured file that no longer exists is skipped without a message, and the window starts
    // with its empty system.
    if (Preferences != nullptr && Preferences->AutoloadSystemFile() && !Preferences->SystemFilename().empty() &&
        std::filesystem::exists(Preferences->SystemFilename()))
        OpenFile(Preferences->SystemFilename());
    // Comes after the autoload, so that the title carries the name of the file just opened.
    const std::string suffix = kTitleSuffix + GetProgramVersionText();
    setWindowTitle(ToQString(FSystem->GetFileName() + suffix));
    QCoreApplication::setApplicationName(ToQString(FSystem->GetName() + suffix));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        QRect frame = frameGeometry();
        // Moves the frame back onto the screen if it sticks out. The inner max keeps the upper
        // limit from falling below the lower one, which std::clamp does not allow: a frame 900
        // wide on an area from 0 to 799 would give -101, so the limit becomes 0 and the left edge
        // stays visible.
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
        move(frame.topLeft());
    }
}

void TSetupMainForm::closeEvent(QCloseEvent* event)
{
    // A running operation still uses the window and the system, so closing is refused without a
    // question until it has finished.
    if (ProgressForm != nullptr && ProgressForm->IsBusy()) {
        event->ignore();
        return;
    }
    switch (AskSaveChanges("0")) {
    case 2:
        event->ignore();
        return;
    case 6:
        // A save that fails or is cancelled keeps the window open, so the changes are not lost.
        if (!SaveSystemAs(FSystem.get(), FSystem->GetFileName())) {
            event->ignore();
            return;
        }
        break;
    default:
        break;
    }
    // Failing to store the preferences is reported but does not keep the window from closing.
    try {
        if (Preferences != nullptr)
            Preferences->SaveToRegistry();
    } catch (...) {
        TApplication::HandleException();
    }
    // The casts give the braced list one common element type, which the loop needs. Views let go
    // of their subjects only here, after the last point at which closing can still be refused.
    for (TMObserverFrame* frame : {static_cast<TMObserverFrame*>(MGraphicalNetworkView1),
                                   static_cast<TMObserverFrame*>(MListNetworkView1),
                                   static_cast<TMObserverFrame*>(MPropertyNetworkView1),
                                   static_cast<TMObserverFrame*>(MModemView1),
                                   static_cast<TMObserverFrame*>(MCommNetworkView1)})
        frame->SetSubject("");
    FSystem->SetNotify(false);
    event->accept();
}

// Host.

void TSetupMainForm::ExecuteAction(const std::string& actionName)
{
    ActionList1->Execute(actionName);
}

void TSetupMainForm::SelectSubject(const std::string& subjectID, const std::string& frameName)
{
    MTreeSystemView1->SelectSubject(subjectID, frameName);
}

void TSetupMainForm::SetActiveIcon(const std::string& modemID)
{
    MGraphicalNetworkView1->SetActiveIcon(modemID);
}

void TSetupMainForm::ShowModemViewFirstPage()
{
    if (MModemView1->PageControl1->count() > 0)
        MModemView1->PageControl1->setCurrentIndex(0);
}

bool TSetupMainForm::AskTerminalAddress(TMModem* modem, int32_t& address)
{
    return AddTerminalAddressForm->Execute(modem, nullptr, -1, -1, address);
}

// The module is handed over before every exec because the dialog drops it on closing. The result
// tells only whether the dialog was accepted.
bool TSetupMainForm::EditConnection(TKYVCommModule* module)
{
    ConnectForm->SetCommModule(module);
    return ConnectForm->exec() == QDialog::Accepted;
}

// Network has to be set before exec, since the dialog reads it while it is being shown. On a
// cancel both output parameters keep their values. A true addToNetwork comes with a null picked.
bool TSetupMainForm::AskDetectedModem(TMNetwork* network, const std::string& serialNumber, bool& addToNetwork,
                                      TMModem*& picked)
{
    DetectModemForm->Network = network;
    DetectModemForm->SetSerialNumber(serialNumber);
    if (DetectModemForm->exec() != QDialog::Accepted)
        return false;
    addToNetwork = DetectModemForm->AddNewModem;
    // Taking the pointer out empties the dialog's member, so the long-lived dialog keeps no
    // pointer to a modem that may be deleted later.
    picked = std::exchange(DetectModemForm->SelectedModem, nullptr);
    return true;
}

bool TSetupMainForm::SelectString(const std::string& caption, const TStringList& lines, std::string& selected)
{
    SelectStringDialog->setWindowTitle(ToQString(caption));
    SelectStringDialog->SetAdvancedItems(lines);
    SelectStringDialog->SetAdvanced(true);
    // On a cancel, selected keeps the caller's value.
    if (SelectStringDialog->exec() != QDialog::Accepted)
        return false;
    selected = SelectStringDialog->SelectedText;
    return true;
}

// Commands.

void TSetupMainForm::FileNewNetworkExecute()
{
    TMNetwork* network = FSystem->AddNetwork(true);
    network->SetNetID("TiraxNet");
    network->SetNetIDSelected(false);
    network->SetNotify(true);
    SelectSubject(network->GetID(), "");
    // The change is signalled last, when the network has its name, has notification switched on
    // and is already selected.
    network->SignalChange();
}

void TSetupMainForm::FileNewSystemExecute()
{
    const int answer = AskSaveChanges("0");
    // SaveSystemAs runs only on answer 6. A cancel or a failed save returns before anything is
    // touched, while 5 (unchanged) and 7 (do not save) go on to clear the system.
    if (answer == 2 || (answer == 6 && !SaveSystemAs(FSystem.get(), FSystem->GetFileName())))
        return;
    for (TMObserverFrame* frame : Frames) {
        // The frames let go of their subjects before Clear removes the objects those IDs refer to.
        frame->SetSubject("");
        SetFrameShown(frame, false);
    }
    FSystem->Clear();
    FSystem->NetworkChanged();
    MTreeSystemView1->SetSystem(FSystem.get());
    MMonitoringSystemView1->SetSystem(FSystem.get());
    PageControlFrames->setCurrentIndex(0);
}

void TSetupMainForm::FileDeleteNetworkExecute()
{
    TMNetwork* network = SelectedNetwork();
    if (network == nullptr)
        return;
    if (!GetUserInteraction().AskOkCancel(UserInteraction::MessageKind::Confirmation,
                                          "Really remove " + network->GetName() + " from the current system?"))
        return;
    // The tree's selection is dropped before the removal, so that no current item refers to the
    // network being deleted. The pointer must not be used after RemoveNetwork.
    MTreeSystemView1->TreeView1->setCurrentItem(nullptr);
    FSystem->RemoveNetwork(network->GetID());
    // When the last network is gone there is no first one, and nothing is selected.
    if (TMNetwork* first = FSystem->GetNetwork(0))
        SelectSubject(first->GetID(), "");
}

void TSetupMainForm::EditPreferencesExecute()
{
    if (Preferences == nullptr)
        return;
    // The window is not modal and may already be open behind this one, so it is also raised and
    // activated.
    Preferences->show();
    Preferences->raise();
    Preferences->activateWindow();
}

bool TSetupMainForm::ProtectorDisabled() const
{
    // The check mark itself is the state; it starts unchecked, and hiding the menu item does not
    // change it.
    return HelpDisableProtector->isChecked();
}
