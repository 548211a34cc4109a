/*
 * Builds the server's window, with pages for the log, the port list and the settings, and keeps it
 * in step with the core in FCore. Edits in the fields go straight into the core's settings; after
 * loading, saving or cancelling, the core's settings are written back into the fields, with
 * FShowingSettings raised so that this is not taken for an edit. Log changes and grid requests may
 * arrive on other threads and are then queued to the main thread. A timer drives the core once a
 * second, and closing the window stops its listener.
 */
#include "FormServer.h"

#include "Application.h"
#include "FormControls.h"
#include "Guarded.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "MainThread.h"
#include "ServerLogMemo.h"
#include "WaitCursor.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <functional>

namespace {

constexpr int kClientWidth = 633;
constexpr int kClientHeight = 402;
constexpr int kMinimumWidth = 392;
constexpr int kMinimumHeight = 326;
constexpr int kTimerIntervalMs = 1000;
constexpr int kHintHidePauseMs = 10000;
constexpr int kNumberFieldWidth = 90;
constexpr int kPasswordFieldWidth = 200;

const std::array<int, 6> kPortListWidths = {64, 64, 92, 110, 64, 83};
const QStringList kPortListHeader = {"Port", "Status", "BPS", "Settings", "IP Port", "Description"};
const std::array<int, PortSettingsColumnCount> kPortSettingsWidths = {64, 66, 74, 99, 110};

// A status line's cells before the description; without the port name there is one less.
constexpr size_t kCellsBeforeDescription = 5;

const char kSaveCaption[] = "Apply and &Save settings";
const char kSaveHint[] = "Save settings to registry and start using them.";
const char kCancelCaption[] = "Cancel changes";
const char kCancelHint[] = "Cancel changes and load old settings from registry";

// Splits a status line into its cells, the description's quotes removed. The description is
// the last cell and the only one that may hold commas, so it takes the rest of the line.
std::vector<std::string> StatusCells(const std::string& line, size_t cellsBeforeDescription)
{
    // With five cells before the description, COM1,Available,9600,8N1,55561,"Pump, left" gives six
    // cells, the last one being Pump, left with its comma kept.
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t cell = 0; cell < cellsBeforeDescription; ++cell) {
        const size_t comma = line.find(',', start);
        // With too few commas the rest of the line becomes the last cell, so "a,b" gives just a
        // and b.
        if (comma == std::string::npos)
            break;
        cells.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    std::string description = line.substr(std::min(start, line.size()));
    if (description.size() >= 2 && description.front() == '"' && description.back() == '"')
        description = description.substr(1, description.size() - 2);
    cells.push_back(description);
    return cells;
}

// The lines of a text whose lines each end with CR LF.
std::vector<std::string> StatusLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // A last line without CR LF is still taken. A text that does end with CR LF gives no extra
        // empty line, because start then equals its size.
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void SetRowCells(QTableWidget* grid, int row, const std::vector<std::string>& cells)
{
    for (int column = 0; column < grid->columnCount(); ++column) {
        const size_t index = static_cast<size_t>(column);
        // The table owns the new item and deletes the one it replaces. Missing cells become empty
        // items, so a renewed row keeps no old text, and surplus cells are dropped. Each new item
        // also raises itemChanged, which is why the settings table is filled with FShowingSettings
        // set.
        grid->setItem(row, column, new QTableWidgetItem(index < cells.size() ? ToQString(cells[index]) : QString()));
    }
}

QLineEdit* NewNumberField(const char* name, const QString& text)
{
    QLineEdit* field = NewLineEdit(nullptr, name);
    field->setText(text);
    field->setMaximumWidth(kNumberFieldWidth);
    return field;
}

// A page that holds one control filling it.
QWidget* NewPageOf(const char* name, QWidget* control)
{
    QWidget* page = Named(new QWidget, name);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(control);
    return page;
}

// A label that gives the focus to its field; in a narrow window it wraps rather than being cut.
QLabel* NewFieldLabel(const QString& text, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text);
    label->setWordWrap(buddy != nullptr);
    if (buddy != nullptr)
        label->setBuddy(buddy);
    return label;
}

void SetHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setToolTipDuration(kHintHidePauseMs);
}

// Hands every keystroke of a cell editor to the table, as the grid's edit event did, so that
// typing into the last row adds the next empty row at once.
class TCellTypingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            auto* self = const_cast<TCellTypingDelegate*>(this);
            // textEdited comes only from the user's typing, not from setText. commitData writes
            // the editor's text into the table while the editor stays open, and the resulting
            // itemChanged carries it to the core. The cast is needed because createEditor is const
            // and the signal is not. With the line as context, the connection ends with the
            // editor.
            QObject::connect(line, &QLineEdit::textEdited, line, [self, line] { emit self->commitData(line); });
        }
        return editor;
    }
};

// A slot that runs one of the window's handlers guarded.
auto Guarded(TFormServer* form, void (TFormServer::*handler)())
{
    // The slot keeps the bare form pointer, so it is connected with the form as context: Qt then
    // drops the connection when the form goes.
    return [form, handler] { RunGuarded([form, handler] { (form->*handler)(); }); };
}

} // namespace

// The order matters here. FCore exists before the pages, which read its log lines and the header
// of its port table. LoadSettings follows the pages because it fills their fields, and the timer
// starts last, when core and window are both ready for its ticks.
TFormServer::TFormServer(TDeviceFolders deviceFolders, QWidget* parent)
    : QWidget(parent), FCore(*this, std::move(deviceFolders))
{
    setObjectName("FormServer");
    setWindowTitle(ToQString("TIRAX Serial Server " + GetProgramVersionText()));
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kMinimumWidth, kMinimumHeight);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->addTab(CreateLogPage(), "Server Log");
    PageControl1->addTab(CreatePortListPage(), "Serial port list");
    PageControl1->addTab(CreateCommunicationPage(), "Communication Settings");
    PageControl1->addTab(CreateAdditionalPage(), "Additional Settings");
    PageControl1->setCurrentIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(kTimerIntervalMs);
    connect(Timer1, &QTimer::timeout, this, Guarded(this, &TFormServer::Timer1Timer));

    // The difference of the two centres is the window's top left corner. On a free area of 1920 by
    // 1080 the centres are (959, 539) and (316, 200), so the window goes to (643, 339).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    LoadSettings();
    Timer1->start();
}

// The timer is a child object and outlives the member FCore during destruction, so it is stopped
// before the core goes.
TFormServer::~TFormServer() { Timer1->stop(); }

QWidget* TFormServer::CreateLogPage()
{
    MemoLog = new TServerLogMemo;
    MemoLog->setObjectName("MemoLog");
    // LogChanged reports only differences, so the memo has to begin with the lines the core
    // already holds.
    ApplyLogChange(0, FCore.GetLogLines());
    return NewPageOf("TabSheetLog", MemoLog);
}

QWidget* TFormServer::CreatePortListPage()
{
    StringGridPorts = new QTableWidget(0, kPortListHeader.size());
    StringGridPorts->setObjectName("StringGridPorts");
    StringGridPorts->setHorizontalHeaderLabels(kPortListHeader);
    StringGridPorts->verticalHeader()->hide();
    StringGridPorts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridPorts->setSelectionMode(QAbstractItemView::NoSelection);
    SetColumnWidths(StringGridPorts->horizontalHeader(), kPortListWidths);

    PopupMenu1 = new QMenu(StringGridPorts);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction* update1 = PopupMenu1->addAction("Update");
    update1->setObjectName("Update1");
    connect(update1, &QAction::triggered, this, Guarded(this, &TFormServer::Update1Click));
    StringGridPorts->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling widget such as the table, the position is given in viewport coordinates.
    // Mapping it from the table itself would shift the menu by the height of the header.
    connect(StringGridPorts, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(StringGridPorts->viewport()->mapToGlobal(at)); });

    return NewPageOf("TabSheetPorts", StringGridPorts);
}

QWidget* TFormServer::CreateCommunicationPage()
{
    QWidget* page = Named(new QWidget, "TabSheetSettings");
    EditCommandPort = NewNumberField("EditCommandPort", "55555");
    // The signal is connected after the default text is set. ApplyFields reads the fields of both
    // settings pages, and those of the additional page do not exist yet, so no change may be
    // signalled while the pages are being built.
    connect(EditCommandPort, &QLineEdit::textChanged, this, &TFormServer::ApplyFields);
    EditPassword = new QLineEdit;
    EditPassword->setObjectName("EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setMaximumWidth(kPasswordFieldWidth);
    connect(EditPassword, &QLineEdit::textChanged, this, &TFormServer::ApplyFields);
    CheckBoxNoPassword = NewCheckBox(nullptr, "CheckBoxNoPassword", "No password");
    SetHint(CheckBoxNoPassword, "Command line clients are not asked for a password.");
    connect(CheckBoxNoPassword, &QCheckBox::toggled, this, &TFormServer::ApplyFields);
    // A ticked box disables the password field. This runs while settings are being shown as well,
    // since it does not depend on FShowingSettings.
    connect(CheckBoxNoPassword, &QCheckBox::toggled, EditPassword, &QWidget::setDisabled);
    auto* password = new QHBoxLayout;
    password->addWidget(EditPassword);
    password->addWidget(CheckBoxNoPassword);
    password->addStretch();

    StringGridPortSettings = new QTableWidget(1, PortSettingsColumnCount);
    StringGridPortSettings->setObjectName("StringGridPortSettings");
    StringGridPortSettings->verticalHeader()->hide();
    StringGridPortSettings->setItemDelegate(new TCellTypingDelegate(StringGridPortSettings));
    // The table's header row never changes.
    const TPortRow headerRow = FCore.PortSettings().GetRows().front();
    QStringList header;
    for (const std::string& cell : headerRow)
        header << ToQString(cell);
    StringGridPortSettings->setHorizontalHeaderLabels(header);
    SetColumnWidths(StringGridPortSettings->horizontalHeader(), kPortSettingsWidths);
    connect(StringGridPortSettings, &QTableWidget::itemChanged, this,
            &TFormServer::StringGridPortSettingsSetEditText);

    auto* examples = new QHBoxLayout;
    examples->addWidget(NewFieldLabel("Examples:"));
    const char* const exampleTexts[] = {"COM1", "9600", "8N1", "55561"};
    // Each example gets the width of its column so that it lines up with it; the column widths
    // must therefore be set before this.
    for (size_t column = 0; column < std::size(exampleTexts); ++column) {
        QLabel* example = NewFieldLabel(exampleTexts[column]);
        example->setFixedWidth(StringGridPortSettings->columnWidth(static_cast<int>(column)));
        examples->addWidget(example);
    }
    examples->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(NewFieldLabel("IP port for interactive command line mode (default 55555)", EditCommandPort));
    layout->addWidget(EditCommandPort);
    layout->addWidget(NewFieldLabel("Password for command line connections (leave empty to keep it)", EditPassword));
    layout->addLayout(password);
    layout->addWidget(
        NewFieldLabel("Predefined port settings (default values in parentheses)", StringGridPortSettings));
    // The stretch factor gives the table the spare height of the page.
    layout->addWidget(StringGridPortSettings, 1);
    layout->addLayout(examples);
    layout->addWidget(CreateSaveButtons("ButtonSave", "ButtonCancel"));
    return page;
}

QWidget* TFormServer::CreateAdditionalPage()
{
    QWidget* page = Named(new QWidget, "TabSheetAdditional");
    CheckBoxExtraLogs = NewCheckBox(nullptr, "CheckBoxExtraLogs", "Detailed server logs");
    SetHint(CheckBoxExtraLogs, "Print transmitted data in hex into the log, etc.");
    CheckBoxInUseTesting = NewCheckBox(nullptr, "CheckBoxInUseTesting", "Automatic port status detection");
    SetHint(CheckBoxInUseTesting,
            "The program will try to open every comm port to find out if they are In Use or Available. Disable "
            "this if the operation is too slow and you don't need the port detection feature.");
    EditTimeout = NewNumberField("EditTimeout", "3000");
    CheckBoxKeepOpen = NewCheckBox(nullptr, "CheckBoxKeepOpen", "Keep COM ports open (hardware compatibility setting)");
    CheckBoxKeepOpen->setChecked(true);
    SetHint(CheckBoxKeepOpen, "Does not close COM ports every time an KYV client closes the connection. Enabling "
                              "this can help in case of serial port problems");
    EditKeepOpenTime = NewNumberField("EditKeepOpenTime", "15");
    EditLogSize = NewNumberField("EditLogSize", "2000");

    // As on the communication page, the defaults are in place before the signals are connected, so
    // the ticked box above does not reach the core.
    for (QCheckBox* box : {CheckBoxExtraLogs, CheckBoxInUseTesting, CheckBoxKeepOpen})
        connect(box, &QCheckBox::toggled, this, &TFormServer::ApplyFields);
    connect(CheckBoxKeepOpen, &QCheckBox::toggled, this, &TFormServer::CheckBoxKeepOpenClick);
    for (QLineEdit* edit : {EditTimeout, EditKeepOpenTime, EditLogSize})
        connect(edit, &QLineEdit::textChanged, this, &TFormServer::ApplyFields);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CheckBoxExtraLogs);
    layout->addWidget(CheckBoxInUseTesting);
    layout->addWidget(NewFieldLabel("Timeout (ms)", EditTimeout));
    layout->addWidget(EditTimeout);
    layout->addWidget(CheckBoxKeepOpen);
    layout->addWidget(NewFieldLabel("Time to keep port open (seconds)", EditKeepOpenTime));
    layout->addWidget(EditKeepOpenTime);
    layout->addWidget(NewFieldLabel("Maximum Server Log size (lines in memory)", EditLogSize));
    layout->addWidget(EditLogSize);
    layout->addStretch();
    layout->addWidget(CreateSaveButtons("ButtonSave2", "ButtonCancel2"));
    return page;
}

// Both settings pages get such a pair. The object names differ but the handlers are the same, so
// either pair saves or cancels the settings of both pages.
QWidget* TFormServer::CreateSaveButtons(const QString& saveName, const QString& cancelName)
{
    auto* buttons = new QWidget;
    auto* save = new QPushButton(kSaveCaption);
    save->setObjectName(saveName);
    SetHint(save, kSaveHint);
    connect(save, &QPushButton::clicked, this, Guarded(this, &TFormServer::ButtonSaveClick));
    auto* cancel = new QPushButton(kCancelCaption);
    cancel->setObjectName(cancelName);
    SetHint(cancel, kCancelHint);
    connect(cancel, &QPushButton::clicked, this, Guarded(this, &TFormServer::ButtonCancelClick));
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(save);
    layout->addWidget(cancel);
    layout->addStretch();
    return buttons;
}

TServerSettings TFormServer::SettingsFromFields() const
{
    // Starting from the core's current settings keeps the values that have no field here.
    TServerSettings settings = FCore.GetSettings();
    settings.CommandModePort = ToStdString(EditCommandPort->text());
    settings.ExtraLogs = CheckBoxExtraLogs->isChecked();
    settings.InUseTesting = CheckBoxInUseTesting->isChecked();
    settings.Timeout = ToStdString(EditTimeout->text());
    settings.KeepOpen = CheckBoxKeepOpen->isChecked();
    settings.KeepOpenTime = ToStdString(EditKeepOpenTime->text());
    settings.LogSize = ToStdString(EditLogSize->text());
    // The tick wins over typed text, and typed text over the stored password. An empty field falls
    // back to FStoredPassword rather than to the core's password, because each keystroke has
    // already changed that one: after typing "abc" and deleting it again, the core would otherwise
    // be left with "a".
    if (CheckBoxNoPassword->isChecked())
        settings.Password.clear();
    else if (!EditPassword->text().isEmpty())
        settings.Password = ToStdString(EditPassword->text());
    else
        settings.Password = FStoredPassword;
    return settings;
}

void TFormServer::ApplyFields()
{
    if (!FShowingSettings)
        FCore.SetSettings(SettingsFromFields());
}

void TFormServer::ShowSettings()
{
    const TServerSettings settings = FCore.GetSettings();
    // Each setText and setChecked that changes a value signals at once. Without the flag, the
    // first one would send the fields that still hold old values back to the core.
    FShowingSettings = true;
    EditCommandPort->setText(ToQString(settings.CommandModePort));
    // The password is remembered here and never put into the field; the placeholder only tells
    // whether there is one.
    FStoredPassword = settings.Password;
    EditPassword->clear();
    EditPassword->setPlaceholderText(settings.HasPassword() ? "unchanged" : "none");
    CheckBoxNoPassword->setChecked(!settings.HasPassword());
    CheckBoxExtraLogs->setChecked(settings.ExtraLogs);
    CheckBoxInUseTesting->setChecked(settings.InUseTesting);
    EditTimeout->setText(ToQString(settings.Timeout));
    CheckBoxKeepOpen->setChecked(settings.KeepOpen);
    EditKeepOpenTime->setText(ToQString(settings.KeepOpenTime));
    EditLogSize->setText(ToQString(settings.LogSize));
    ShowPortSettings();
    FShowingSettings = false;
    // The toggled signal comes only when the box changes, so the time field is enabled or disabled
    // here for the unchanged case too.
    CheckBoxKeepOpenClick();
}

void TFormServer::ShowPortSettings()
{
    const std::vector<TPortRow> rows = FCore.PortSettings().GetRows();
    // Row 0 of the core's table is the header, which the grid shows as its own header: three core
    // rows make two grid rows, and core row 1 is grid row 0.
    StringGridPortSettings->setRowCount(static_cast<int>(rows.size()) - 1);
    for (size_t row = 1; row < rows.size(); ++row)
        SetRowCells(StringGridPortSettings, static_cast<int>(row) - 1, {rows[row].begin(), rows[row].end()});
}

void TFormServer::LoadSettings()
{
    FCore.LoadSettings();
    ShowSettings();
}

void TFormServer::ButtonSaveClick() { ShowSettingsAfter([this] { FCore.ButtonSaveClick(); }); }

void TFormServer::ButtonCancelClick() { ShowSettingsAfter([this] { FCore.ButtonCancelClick(); }); }

void TFormServer::ShowSettingsAfter(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        // A step that fails may have changed part of the settings, so the fields show what the
        // core now holds before the exception goes on to the guarded slot.
        ShowSettings();
        throw;
    }
    ShowSettings();
}

void TFormServer::CheckBoxKeepOpenClick() { EditKeepOpenTime->setEnabled(CheckBoxKeepOpen->isChecked()); }

// The table below the header is the core's table: each edit goes there, and an edit of the last
// row, which adds a row there, adds the new empty row here too.
void TFormServer::StringGridPortSettingsSetEditText(QTableWidgetItem* item)
{
    // Items set by the window itself raise this signal too and must not be written back.
    if (FShowingSettings)
        return;
    TPortSettingsTable& table = FCore.PortSettings();
    table.SetCell(item->row() + 1, item->column(), ToStdString(item->text()));
    const int rows = static_cast<int>(table.GetRows().size()) - 1;
    if (rows > StringGridPortSettings->rowCount()) {
        // The core has grown. With one grid row, an edit in it makes two core rows below the
        // header, so grid row 1 is added. The flag stops the new empty items from coming back
        // through this handler as edits. Rows are only added here, never removed.
        FShowingSettings = true;
        const int first = StringGridPortSettings->rowCount();
        StringGridPortSettings->setRowCount(rows);
        for (int row = first; row < rows; ++row)
            SetRowCells(StringGridPortSettings, row, {});
        FShowingSettings = false;
    }
}

void TFormServer::FormShow() { FillPortGrid(""); }

void TFormServer::Update1Click() { FillPortGrid(""); }

void TFormServer::Timer1Timer() { FCore.Timer1Timer(); }

void TFormServer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show event comes from the window system, for instance when a minimized window
    // is restored. The grid is filled only when the program itself shows the window.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TFormServer::closeEvent(QCloseEvent* event)
{
    FCore.StopListener();
    event->accept();
}

void TFormServer::FillPortGrid(const std::string& text)
{
    // Widgets may be touched only on the main thread. Another thread leaves a copy of the text in
    // the event queue and returns without waiting; the queued call then passes this check.
    if (!IsMainThread()) {
        QMetaObject::invokeMethod(
            this, [this, text] { RunGuarded([this, &text] { FillPortGrid(text); }); }, Qt::QueuedConnection);
        return;
    }
    StringGridPorts->setHorizontalHeaderLabels(kPortListHeader);
    if (text.empty()) {
        FillWholePortGrid();
        return;
    }
    // The part before the first comma is the port name. A text with no comma, or with nothing
    // before it, changes no row.
    const size_t comma = text.find(',');
    if (comma != std::string::npos && comma > 0)
        RenewPortGridRow(text.substr(0, comma));
}

void TFormServer::FillWholePortGrid()
{
    std::string statusLines;
    {
        // The inner block limits the wait cursor to the status query; it is gone before the grid
        // is filled.
        TWaitCursor waiting;
        statusLines = FCore.GetPortStatusLines(false);
    }
    const std::vector<std::string> lines = StatusLines(statusLines);
    StringGridPorts->setRowCount(static_cast<int>(lines.size()));
    for (size_t row = 0; row < lines.size(); ++row)
        SetRowCells(StringGridPorts, static_cast<int>(row), StatusCells(lines[row], kCellsBeforeDescription));
}

void TFormServer::RenewPortGridRow(const std::string& portName)
{
    std::vector<std::string> cells;
    for (int row = 0; row < StringGridPorts->rowCount(); ++row) {
        const QTableWidgetItem* first = StringGridPorts->item(row, 0);
        if (first == nullptr || ToStdString(first->text()) != portName)
            continue;
        // The status is asked for only when a row matches, and one answer serves further rows of
        // the same name. That line lacks the port name, so four cells precede the description, and
        // putting the name in front restores the six columns.
        if (cells.empty()) {
            cells = StatusCells(FCore.GetPortStatusLine(portName, false), kCellsBeforeDescription - 1);
            cells.insert(cells.begin(), portName);
        }
        SetRowCells(StringGridPorts, row, cells);
    }
}

void TFormServer::LogChanged(size_t removed, const std::vector<std::string>& added)
{
    if (IsMainThread()) {
        ApplyLogChange(removed, added);
        return;
    }
    // The lines are copied into the queued call because the caller's vector may be gone when it
    // runs. Qt drops the call if the form is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, removed, added] { ApplyLogChange(removed, added); }, Qt::QueuedConnection);
}

// The memo's lines are the core's log lines.
void TFormServer::ApplyLogChange(size_t removed, const std::vector<std::string>& added)
{
    // Old lines leave at the top before new ones join at the bottom. Skipping a change would leave
    // the memo out of step, since later ones count from the state this one leaves.
    MemoLog->RemoveFirstLines(removed);
    MemoLog->AppendLines(added);
}

int RunServerWindow(int& argc, char** argv, bool minimized)
{
    // Widgets need a living application, so it is created before the form and, being declared
    // outside the try block, outlives it.
    TApplication application(argc, argv);
    try {
        QApplication::setApplicationName("TIRAX Serial Server");
        TFormServer formServer;
        if (minimized)
            formServer.showMinimized();
        else
            formServer.show();
        return application.exec();
    } catch (...) {
        // The form is already destroyed here, but the application still exists for the handler. A
        // failure while the form is being built ends here too, with exit code 1.
        TApplication::HandleException();
        return 1;
    }
}
