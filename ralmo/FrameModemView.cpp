/*
 * Shows one modem on three tabs: basic settings, changes since the last sync, and a property grid
 * with commands. SetSubject moves the observer registration from the old modem to the new one, has
 * MakePropertyList build Rows, then lets ShowColumns and ViewUpdate bring the widgets up to date.
 * The modem is looked up by subject ID through CurrentModem at each use, so one that has gone is
 * noticed at the next refresh and the view empties itself. Grid positions count only the columns
 * switched on in ColumnOn, while logical columns count all of them; in CellText, row 0 is the
 * header and Rows starts at row 1.
 */
#include "FrameModemView.h"

#include "DebugTrace.h"
#include "FormControls.h"
#include "Latin1.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "MSystem.h"
#include "ModemBasicPage.h"
#include "ModemGridDelegate.h"
#include "ModemGridModel.h"
#include "SettingsForm.h"
#include "StringList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kDesignWidths[gcColumnCount] = {158, 222, 116, 100, 160, 32, 24};
// Indexed by logical column, like the menu items in ColumnItems: columns 1 and 3 start unchecked,
// the other five checked.
constexpr bool kColumnsCheckedAtStart[gcColumnCount] = {true, false, true, false, true, true, true};

// The in-place choice box; its close-up (the list closing, chosen or not) is a step of the view.
class TGridComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    void hidePopup() override
    {
        // The list is closed before the callback runs. The callback is empty until
        // BuildAdvancedPage sets it and again once the view's destructor clears it, hence the
        // test.
        QComboBox::hidePopup();
        if (OnCloseUp)
            OnCloseUp();
    }
    std::function<void()> OnCloseUp;
};

} // namespace

int RunningServiceMode()
{
    // Without preferences the mode is 0, in which ViewUpdate hides the maintenance panel. The
    // factory box needs mode 2.
    return Preferences != nullptr ? Preferences->IsServiceMode() : 0;
}

int RunningAccessLevel()
{
    return AccessLevelOf(RunningServiceMode());
}

// One sort order for all views, created at the first call. It is returned by reference, so a
// change made through one view applies to the next MakePropertyList of any other.
TMRowSort& TMModemView::SharedSort()
{
    static TMRowSort sort;
    return sort;
}

TMModemView::TMModemView(QWidget* parent)
    : QFrame(parent), CategoryTable(DefaultCategoryTable())
{
    // GridColumnCount and CellText read these flags, so they are set before the grid gets its
    // model. The menu's own starting choice reaches them only when ShowColumns first runs.
    std::fill(std::begin(ColumnOn), std::end(ColumnOn), true);
    GridModel = new TModemGridModel(*this);
    GridModel->setParent(this);
    BuildLayout();
    PageControl1->setCurrentIndex(0);
    // Creating a view puts the shared order back to its default, also for views already open.
    SharedSort() = TMRowSort();
}

TMModemView::~TMModemView()
{
    // Detaches with the same base pointer that SetSubject attached, so that the modem does not go
    // on notifying a destroyed view.
    if (TMModem* modem = CurrentModem())
        modem->Detach(static_cast<TMObserverFrame*>(this));
    // The child widgets outlive this body: nothing of theirs may reach the view any more.
    for (QObject* watched : std::initializer_list<QObject*>{DrawGrid1, DrawGrid1->viewport(), ComboBox1, MaskEdit1})
        watched->removeEventFilter(this);
    // The handlers of these signals reach ViewUpdate, CommitEditor and CellText. The view's own
    // members, Rows among them, are destroyed before the base class deletes the child widgets, so
    // a late signal would read dead data.
    for (QObject* sender : std::initializer_list<QObject*>{PageControl1, DrawGrid1->selectionModel(),
                                                           DrawGrid1->verticalScrollBar(),
                                                           DrawGrid1->horizontalScrollBar(), ComboBox1})
        sender->blockSignals(true);
    static_cast<TGridComboBox*>(ComboBox1)->OnCloseUp = nullptr;
    // The model holds a reference to this view, so the grid lets go of it while the view is still
    // whole.
    DrawGrid1->setModel(nullptr);
}

TMModemView* TMModemView::CreateFrame(QWidget* owner)
{
    return new TMModemView(owner);
}

void TMModemView::BuildLayout()
{
    LabelFrameCaption = new QLabel("Settings for", this);
    LabelFrameCaption->setObjectName("LabelFrameCaption");
    LabelModemName = new QLabel(this);
    LabelModemName->setObjectName("LabelModemName");
    LabelLastSync = new QLabel(this);
    LabelLastSync->setObjectName("LabelLastSync");
    ButtonSync = NewPushButton(this, "ButtonSync", "Synchronize");
    ButtonImport = NewPushButton(this, "ButtonImport", "Import settings....");
    connect(ButtonSync, &QPushButton::clicked, this, [this] { ButtonSyncClick(); });
    connect(ButtonImport, &QPushButton::clicked, this, [this] { ButtonImportClick(); });
    auto* captionRow = new QHBoxLayout;
    captionRow->addWidget(LabelFrameCaption);
    captionRow->addWidget(LabelModemName);
    // The spare room of the row, also where the default modem shows no name.
    captionRow->addStretch(1);
    captionRow->addWidget(LabelLastSync);
    captionRow->addWidget(ButtonSync);
    captionRow->addWidget(ButtonImport);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    BasicPage = new TModemBasicPage;
    // The basic page reaches the modem and the refresh only through these two callbacks, so they
    // are set before its first Fill. A RefreshView fired while ViewUpdate is filling the page
    // comes back at the Updating test.
    BasicPage->CurrentModem = [this] { return CurrentModem(); };
    BasicPage->RefreshView = [this] { ViewUpdate(); };
    TabSheetBasic = BasicPage;
    // Second names for widgets that the basic page created, so that SetSubject and
    // ShowDefaultModemControls can use them directly.
    GroupBoxRoleAndAddress = BasicPage->GroupBoxRoleAndAddress;
    GroupBoxConnection = BasicPage->GroupBoxConnection;
    ComboBoxRole = BasicPage->ComboBoxRole;
    TabSheetChanges = new QWidget;
    MemoChanges = new QPlainTextEdit(TabSheetChanges);
    MemoChanges->setObjectName("MemoChanges");
    MemoChanges->setReadOnly(true);
    MemoChanges->setUndoRedoEnabled(false);
    MemoChanges->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    (new QVBoxLayout(TabSheetChanges))->addWidget(MemoChanges);
    TabSheetAdvanced = BuildAdvancedPage();
    PageControl1->addTab(TabSheetBasic, "&Basic settings");
    PageControl1->addTab(TabSheetChanges, "Changes since last sync");
    PageControl1->addTab(TabSheetAdvanced, "&Advanced settings and control");
    // Connected after the tabs are added, because adding the first tab already changes the current
    // one. Only arriving at the changes tab triggers a refresh.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageControl1->widget(index) == TabSheetChanges)
            ViewUpdate();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(captionRow);
    layout->addWidget(PageControl1, 1);
}

QWidget* TMModemView::BuildAdvancedPage()
{
    auto* page = new QWidget;
    ToolButtonShow = new QToolButton(page);
    ToolButtonShow->setObjectName("ToolButtonShow");
    ToolButtonShow->setText("View");
    ToolButtonShow->setToolTip("Select properties to view");
    BuildViewMenu();
    ToolButtonShow->setMenu(PopupMenu1);
    ToolButtonShow->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ToolButtonShow, &QToolButton::clicked, ToolButtonShow, &QToolButton::showMenu);
    ToolButtonGetSelected = new QToolButton(page);
    ToolButtonGetSelected->setObjectName("ToolButtonGetSelected");
    ToolButtonGetSelected->setText("Get Selected");
    connect(ToolButtonGetSelected, &QToolButton::clicked, this, [this] { ToolButtonGetSelectedClick(); });
    ToolButtonSendSelected = new QToolButton(page);
    ToolButtonSendSelected->setObjectName("ToolButtonSendSelected");
    ToolButtonSendSelected->setText("Send Selected");
    connect(ToolButtonSendSelected, &QToolButton::clicked, this, [this] { ToolButtonSendSelectedClick(); });
    PanelMaintenance = new QWidget(page);
    PanelMaintenance->setObjectName("PanelMaintenance");
    CheckBoxSendMaintenance = new QCheckBox("Send Maintenance settings", PanelMaintenance);
    CheckBoxSendFactory = new QCheckBox("Send Factory settings", PanelMaintenance);
    auto* maintenanceLayout = new QHBoxLayout(PanelMaintenance);
    maintenanceLayout->setContentsMargins(0, 0, 0, 0);
    maintenanceLayout->addWidget(CheckBoxSendMaintenance);
    maintenanceLayout->addWidget(CheckBoxSendFactory);
    auto* toolBar = new QHBoxLayout;
    toolBar->addWidget(ToolButtonShow);
    toolBar->addWidget(ToolButtonGetSelected);
    toolBar->addWidget(ToolButtonSendSelected);
    toolBar->addWidget(PanelMaintenance);
    toolBar->addStretch(1);

    DrawGrid1 = new QTableView(page);
    DrawGrid1->setObjectName("DrawGrid1");
    // Setting a model gives the grid a new selection model, so the connection to selectionModel()
    // further down has to come after this line.
    DrawGrid1->setModel(GridModel);
    DrawGrid1->setItemDelegate(new TModemGridDelegate(*this, DrawGrid1));
    QFont gridFont("Arial");
    gridFont.setPixelSize(11);
    gridFont.setBold(true);
    DrawGrid1->setFont(gridFont);
    DrawGrid1->verticalHeader()->hide();
    DrawGrid1->verticalHeader()->setDefaultSectionSize(19);
    DrawGrid1->verticalHeader()->setMinimumSectionSize(19);
    DrawGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    DrawGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DrawGrid1->setTabKeyNavigation(true);
    DrawGrid1->setWordWrap(false);
    DrawGrid1->horizontalHeader()->setSectionsClickable(true);
    DrawGrid1->horizontalHeader()->setHighlightSections(false);
    DrawGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DrawGrid1->horizontalHeader()->setStretchLastSection(false);
    QFont headerFont = gridFont;
    headerFont.setBold(false);
    DrawGrid1->horizontalHeader()->setFont(headerFont);
    // Each widget given this event filter is also named in the destructor, which removes it again.
    // A further one must be added there too.
    DrawGrid1->viewport()->installEventFilter(this);
    DrawGrid1->installEventFilter(this);
    // A header press is handled as a press on grid row 0. The signal brings neither a mouse point
    // nor modifier keys, so the point is set to -1, -1 and the keys are read at this moment.
    connect(DrawGrid1->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int position) {
        PressPoint = QPoint(-1, -1);
        ShiftState = QApplication::keyboardModifiers();
        ActivateCell(position, 0);
    });
    // The grid's hint shows the current cell's whole text.
    connect(DrawGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                DrawGrid1->setToolTip(current.isValid() ? ToQString(CellText(current.column(), current.row() + 1))
                                                        : QString());
            });
    connect(DrawGrid1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { CommitEditor(); });
    connect(DrawGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { CommitEditor(); });

    // Both in-place editors are children of the viewport, so their coordinates are those of the
    // cells they cover.
    auto* combo = new TGridComboBox(DrawGrid1->viewport());
    // Qt closes the list before it takes the item picked in it and emits activated: the edit ends
    // once the event loop is back, after the choice was written.
    combo->OnCloseUp = [this, combo] {
        // FEditedProperty is copied when the list closes, not when the queued call runs, so
        // ComboBox1CloseUp learns which edit was meant even if another has begun by then. With
        // combo as the context object, Qt drops the call if the box is deleted first.
        QMetaObject::invokeMethod(
            combo, [this, edited = FEditedProperty] { ComboBox1CloseUp(edited); }, Qt::QueuedConnection);
    };
    ComboBox1 = combo;
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->hide();
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    ComboBox1->installEventFilter(this);
    MaskEdit1 = new QLineEdit(DrawGrid1->viewport());
    MaskEdit1->setObjectName("MaskEdit1");
    MaskEdit1->hide();
    MaskEdit1->installEventFilter(this);

    PanelCommands = BuildCommandsPanel();
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(toolBar);
    layout->addWidget(DrawGrid1, 1);
    layout->addWidget(PanelCommands);
    return page;
}

QWidget* TMModemView::BuildCommandsPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName("PanelCommands");
    auto* commands = new QGroupBox("Commands", panel);
    ComboBoxCommands = new QComboBox(commands);
    ComboBoxCommands->setObjectName("ComboBoxCommands");
    // Qt emits activated only for a choice made by the user, so the refilling in FillCommandList
    // does not call ComboBoxCommandsSelect.
    connect(ComboBoxCommands, &QComboBox::activated, this, [this] { ComboBoxCommandsSelect(); });
    ComboBoxCmdValue = new QComboBox(commands);
    ComboBoxCmdValue->setObjectName("ComboBoxCmdValue");
    ComboBoxCmdValue->setEditable(true);
    SpeedButtonSendCommand = NewPushButton(commands, "SpeedButtonSendCommand", "&Send Command");
    connect(SpeedButtonSendCommand, &QPushButton::clicked, this, [this] { SpeedButtonSendCommandClick(); });
    auto* commandsLayout = new QHBoxLayout(commands);
    commandsLayout->addWidget(new QLabel("Command", commands));
    commandsLayout->addWidget(ComboBoxCommands, 2);
    commandsLayout->addWidget(new QLabel("Argument", commands));
    commandsLayout->addWidget(ComboBoxCmdValue, 1);
    commandsLayout->addWidget(SpeedButtonSendCommand);
    auto* more = new QGroupBox("More commands", panel);
    ButtonReset = NewPushButton(more, "ButtonReset", "Reset Modem");
    ButtonRestore = NewPushButton(more, "ButtonRestore", "Restore factory settings");
    connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
    connect(ButtonRestore, &QPushButton::clicked, this, [this] { ButtonRestoreClick(); });
    auto* moreLayout = new QHBoxLayout(more);
    moreLayout->addWidget(ButtonReset);
    moreLayout->addWidget(ButtonRestore);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(commands, 1);
    layout->addWidget(more);
    return panel;
}

void TMModemView::BuildViewMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    auto addItem = [this](const char* name, const char* caption, bool checked) {
        QAction* item = PopupMenu1->addAction(caption);
        item->setObjectName(name);
        item->setCheckable(true);
        item->setChecked(checked);
        return item;
    };
    // These four items decide which rows exist, so Rows is rebuilt before the refresh. The column
    // items below change only what is shown of each row and go through ShowColumns instead.
    auto listChanged = [this] {
        MakePropertyList();
        ViewUpdate();
    };
    MenuUser = addItem("MenuUser", "User", true);
    MenuMaintenance = addItem("MenuMaintenance", "Maintenance", false);
    MenuFactory = addItem("MenuFactory", "Factory", false);
    PopupMenu1->addSeparator();
    Categories1 = addItem("Categories1", "Categories", true);
    PopupMenu1->addSeparator();
    // Qt emits triggered for a user's click but not for setChecked, so setting the starting checks
    // in addItem causes no rebuild.
    for (QAction* item : {MenuUser, MenuMaintenance, MenuFactory, Categories1})
        connect(item, &QAction::triggered, this, listChanged);
    static const char* const names[gcColumnCount] = {"Name2", "ID2", "Value2", "Type2", "Updated2", "RW2", "Changed2"};
    // Items are appended in logical column order, and ShowColumns relies on that when it indexes
    // ColumnItems.
    for (int column = 0; column < gcColumnCount; ++column) {
        QAction* item = addItem(names[column], GridColumnHeader(column), kColumnsCheckedAtStart[column]);
        connect(item, &QAction::triggered, this, [this] { ShowColumns(); });
        ColumnItems.push_back(item);
    }
}

TMModem* TMModemView::CurrentModem()
{
    // Besides returning the modem, the lookup hands FindModem the Network member to fill in. With
    // an empty ID or no system it returns before that and leaves Network as it was, which is why
    // SetSubject clears it first.
    const std::string id = GetSubject();
    if (id.empty() || GetSystem() == nullptr)
        return nullptr;
    return GetSystem()->FindModem(id, &Network);
}

std::string TMModemView::GetSelectedID()
{
    if (CurrentModem() != nullptr)
        return GetSubject();
    // A subject whose modem can no longer be found is dropped in the base class alone, so asking
    // for the selection does not rebuild the view.
    TMObserverFrame::SetSubject(std::string());
    return std::string();
}

void TMModemView::SetSubject(const std::string& subjectID)
{
    DebugPrint("START TMModemView::SetSubject");
    // Has to come before the ID changes, because CurrentModem finds the old modem by the ID still
    // stored.
    if (TMModem* old = CurrentModem())
        old->Detach(static_cast<TMObserverFrame*>(this));
    TMObserverFrame::SetSubject(subjectID);
    Network = nullptr;
    TMModem* modem = CurrentModem();
    if (modem != nullptr) {
        modem->Attach(static_cast<TMObserverFrame*>(this));
        ComboBoxRole->clear();
        TStringList roles;
        roles.SetCommaText(TMModem::GetRoleList());
        for (int index = 0; index < roles.Count(); ++index)
            ComboBoxRole->addItem(ToQString(roles[index]));
    }
    // Network is null here when the ID is empty or the system is missing; the controls then stay
    // as they were for the previous modem.
    if (Network != nullptr)
        ShowDefaultModemControls(modem == Network->GetDefaultModem());
    DebugPrint("MakePropertyList");
    // Runs for an empty ID too, so the rows of the previous modem do not stay behind.
    MakePropertyList();
    if (!subjectID.empty()) {
        DebugPrint("ShowColumns");
        ShowColumns();
        DebugPrint("ViewUpdate");
        ViewUpdate();
    }
    DebugPrint("END TMModemView::SetSubject");
    // The choice box may still lie over a cell of the previous modem. ViewUpdate hides it as well,
    // but it is not called for an empty ID and returns early while the view is hidden.
    ComboBox1->hide();
}

void TMModemView::ShowDefaultModemControls(bool defaultModem)
{
    // The tab is found by its widget, so the order of the tabs can change freely. The import
    // button works the other way round from the rest: it shows for the default modem only.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheetChanges), !defaultModem);
    for (QWidget* control : {PanelCommands, static_cast<QWidget*>(ButtonSync), static_cast<QWidget*>(LabelLastSync),
                             static_cast<QWidget*>(LabelModemName), static_cast<QWidget*>(ToolButtonSendSelected),
                             static_cast<QWidget*>(ToolButtonGetSelected),
                             static_cast<QWidget*>(GroupBoxRoleAndAddress),
                             static_cast<QWidget*>(GroupBoxConnection)})
        control->setVisible(!defaultModem);
    ButtonImport->setVisible(defaultModem);
    LabelFrameCaption->setText(defaultModem ? "Default Modem Settings" : "Settings for");
}

void TMModemView::ViewUpdate()
{
    if (isHidden())
        return;
    const int mode = RunningServiceMode();
    PanelMaintenance->setVisible(mode != 0);
    CheckBoxSendFactory->setVisible(mode == 2);
    // Filling the widgets can lead back here through their callbacks; such an inner call ends at
    // this point and leaves the work to the outer one.
    if (Updating)
        return;
    Updating = true;
    ComboBox1->hide();
    if (TMModem* modem = CurrentModem()) {
        LabelModemName->setText(ToQString(modem->GetName()));
        BasicPage->Fill();
        LabelLastSync->setText(ToQString(TModemBasicPage::LastSyncText(*modem)));
        MemoChanges->setPlainText(ToQString(modem->GetProperties().GetSyncText()));
        FillCommandList();
        RefreshGrid();
    } else {
        // The modem has gone, so the view is emptied. With an empty ID SetSubject stops after
        // MakePropertyList and does not call ViewUpdate again.
        TMObserverFrame::SetSubject(std::string());
        SetSubject(std::string());
    }
    // Moves the current cell to the value column of the same row. With that column switched off,
    // or without a current cell, nothing moves.
    const int valuePosition = GridPositionOf(gcValue);
    const QModelIndex current = DrawGrid1->currentIndex();
    if (valuePosition >= 0 && current.isValid())
        DrawGrid1->setCurrentIndex(GridModel->index(current.row(), valuePosition));
    Updating = false;
}

void TMModemView::RefreshGrid()
{
    GridModel->Repaint();
    DrawGrid1->viewport()->update();
}

void TMModemView::FillCommandList()
{
    // Called from ViewUpdate only after it has found a modem, so the pointer is used without a
    // test.
    TMModem* modem = CurrentModem();
    const int previous = ComboBoxCommands->currentIndex();
    ComboBoxCommands->clear();
    const TStringList& names = modem->GetParameterNames(static_cast<uint16_t>(RunningAccessLevel()));
    for (int index = 0; index < names.Count(); ++index)
        ComboBoxCommands->addItem(ToQString(names[index]));
    // The choice is kept by position, not by name. With position 4 chosen before and only four
    // names now, 4 is out of range and Qt's own choice after the refill stands.
    if (previous >= 0 && previous < ComboBoxCommands->count())
        ComboBoxCommands->setCurrentIndex(previous);
}

void TMModemView::MakePropertyList()
{
    TMRowOptions options;
    options.User = MenuUser->isChecked();
    options.Maintenance = MenuMaintenance->isChecked();
    options.Factory = MenuFactory->isChecked();
    options.Categories = Categories1->isChecked();
    options.ServiceMode = RunningServiceMode();
    DebugPrint("START GetKYVValues");
    Rows = BuildPropertyRows(CurrentModem(), options, CategoryTable, SharedSort());
    DebugPrint("END combine categories");
    // The grid has to be told after Rows is replaced, because GridRowCount takes its number from
    // the new list.
    GridModel->Reset();
}

void TMModemView::ShowColumns()
{
    int count = 0;
    for (int column = 0; column < gcColumnCount; ++column) {
        ColumnOn[column] = ColumnItems[column]->isChecked();
        count += ColumnOn[column] ? 1 : 0;
    }
    // Resetting the model loses the current cell, so its index is kept; afterwards only its row
    // and column numbers are used. The column is limited to the last one shown: from column 4 with
    // three columns left, the cell moves to column 2.
    const QModelIndex current = DrawGrid1->currentIndex();
    GridModel->Reset();
    for (int position = 0; position < count; ++position)
        DrawGrid1->setColumnWidth(position, kDesignWidths[position]);
    if (current.isValid())
        DrawGrid1->setCurrentIndex(GridModel->index(current.row(), std::min(current.column(), count - 1)));
    ViewUpdate();
}

// The position is the number of columns switched on before this one. With 0, 2, 4, 5 and 6 on,
// column 4 has two before it and sits at position 2, while column 1 is off and gives -1.
int TMModemView::GridPositionOf(int logicalColumn) const
{
    if (logicalColumn < 0 || logicalColumn >= gcColumnCount || !ColumnOn[logicalColumn])
        return -1;
    return static_cast<int>(std::count(ColumnOn, ColumnOn + logicalColumn, true));
}

// The inverse of GridPositionOf, found by trying each column: in that same example position 2
// gives column 4. A position past the last shown column falls back to 0, so HeaderText and
// CellText check the range first.
int TMModemView::LogicalColumnAt(int gridPosition) const
{
    for (int column = 0; column < gcColumnCount; ++column)
        if (GridPositionOf(column) == gridPosition)
            return column;
    return 0;
}

int TMModemView::GridColumnCount() const
{
    return static_cast<int>(std::count(ColumnOn, ColumnOn + gcColumnCount, true));
}

int TMModemView::GridRowCount() const
{
    // One header row plus the properties, but at least two in all: five properties give 6, none
    // gives 2. CellText returns an empty text for that spare row.
    return std::max(static_cast<int>(Rows.size()) + 1, 2);
}

std::string TMModemView::HeaderText(int gridPosition) const
{
    if (gridPosition < 0 || gridPosition >= GridColumnCount())
        return std::string();
    return GridColumnHeader(LogicalColumnAt(gridPosition));
}

std::string TMModemView::CellText(int gridPosition, int gridRow) const
{
    if (gridRow == 0)
        return HeaderText(gridPosition);
    if (gridRow - 1 >= static_cast<int>(Rows.size()) || gridPosition < 0 || gridPosition >= GridColumnCount())
        return std::string();
    return PropertyCellText(Rows[static_cast<size_t>(gridRow - 1)], LogicalColumnAt(gridPosition));
}
