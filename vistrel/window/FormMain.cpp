#include "FormMain.h"

#include "Application.h"
#include "Color.h"
#include "DrawPanel.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "SettingsStore.h"
#include "SysUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char kSystemFileFilter[] =
    "Tirax Files|*.vrx;*.vrs;*.vrn;*.vrm;*.vrd|Tirax XML File (*.vrx)|*.vrx|Tirax Modem V1.0 (*.vrm)|*.vrm|"
    "Tirax Network V1.0(*.vrn)|*.vrn|Tirax System V1.0(*.vrs)|*.vrs|Tirax Modem Definition V1.0(*.vrd)|*.vrd";
const char kLogFileFilter[] = "Tirax KYV Log File (*.log)|*.log";

// The pages in their order.
const char* const kPageTitles[] = {"Link Map", "Trend Graphs", "Log", "Status", "Alarms", "Triggers", "Actions"};
const int kStatusColumnWidths[] = {64, 69, 52, 136, 80, 174};
const char* const kStatusTitles[] = {"Network", "Modem", "KYV ID", "KYV Name", "Age", "Value"};

template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* Button(const char* name, const char* caption)
{
    return Named(new QPushButton(QString::fromLatin1(caption)), name);
}

QCheckBox* CheckBox(const char* name, const char* caption, bool checked)
{
    auto* box = Named(new QCheckBox(QString::fromLatin1(caption)), name);
    box->setChecked(checked);
    return box;
}

QComboBox* DropDownList(const char* name, const QStringList& items, int selected)
{
    auto* box = Named(new QComboBox, name);
    box->addItems(items);
    box->setCurrentIndex(selected);
    return box;
}

QPlainTextEdit* Memo(const char* name)
{
    auto* memo = Named(new QPlainTextEdit, name);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

// Patterns in both letter cases: a file made on another system may name its extension in
// capitals.
QString BothCases(const std::string& patterns)
{
    QStringList list;
    for (const QString& pattern : ToQString(patterns).split(';', Qt::SkipEmptyParts))
        list << pattern.toLower() << pattern.toUpper();
    list.removeDuplicates();
    return list.join(' ');
}

// "text|patterns|text|patterns" as the file dialog's name filters.
QStringList NameFilters(const std::string& filter)
{
    const QStringList parts = ToQString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + " (" + BothCases(ToStdString(parts[i + 1])) + ")";
    return filters;
}

} // namespace

TFormMain::TFormMain(std::vector<std::string> arguments, QWidget* parent)
    : QMainWindow(parent), FArguments(std::move(arguments)), FCore(this)
{
    setObjectName("FormMain");
    ChooseFile = [this](const std::string& filter, int index, const std::string& folder) {
        return ChooseFileWithDialog(filter, index, folder);
    };
    CreateMenus();

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelAlarms = Named(new QLabel("NO ALARMS"), "PanelAlarms");
    PanelAlarms->setAlignment(Qt::AlignCenter);
    PanelAlarms->setFixedHeight(35);
    PanelAlarms->setAutoFillBackground(true);
    PanelAlarms->setStyleSheet("QLabel { background-color: rgb(0, 128, 0); font-weight: bold; }");
    layout->addWidget(PanelAlarms);

    PageControl1 = Named(new QTabWidget, "PageControl1");
    const std::vector<QWidget*> pages = {CreateLinkMapPage(), CreateTrendGraphsPage(), CreateLogPage(),
                                         CreateStatusPage(), CreateAlarmsPage(),
                                         CreateMemoPage("Triggers activated", "MemoTriggers", "ButtonClearTriggers"),
                                         CreateMemoPage("Actions taken", "MemoActions", "ButtonClearActions")};
    for (size_t i = 0; i < pages.size(); ++i)
        PageControl1->addTab(pages[i], QString::fromLatin1(kPageTitles[i]));
    PageControl1->setCurrentIndex(0);
    layout->addWidget(PageControl1, 1);
    setCentralWidget(central);

    Timer1 = Named(new QTimer(this), "Timer1");
    Timer1->setInterval(2000);
    resize(900, 650);
}

TFormMain::~TFormMain() = default;

void TFormMain::CreateMenus()
{
    QMenu* file = Named(menuBar()->addMenu("&File"), "File1");
    Open1 = Named(file->addAction("&Open..."), "Open1");
    OpenLog = Named(file->addAction("&Load logs..."), "OpenLog");
    file->addSeparator();
    Exit1 = Named(file->addAction("&Exit"), "Exit1");
    Monitoring1 = Named(menuBar()->addMenu("&Monitoring"), "Monitoring1");
    Start1 = Named(Monitoring1->addAction("Start"), "Start1");
    Stop1 = Named(Monitoring1->addAction("Stop"), "Stop1");
    Start1->setEnabled(false);
    Stop1->setEnabled(false);
    connect(Open1, &QAction::triggered, this, [this] { Open1Click(); });
    connect(OpenLog, &QAction::triggered, this, [this] { OpenLogClick(); });
    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(Start1, &QAction::triggered, this, [this] { Start1Click(); });
    connect(Stop1, &QAction::triggered, this, [this] { Stop1Click(); });
}

QWidget* TFormMain::CreateLinkMapPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    ComboBoxNet = Named(new QComboBox, "ComboBoxNet");
    ComboBoxNet->setMinimumContentsLength(24);
    ComboBoxIconSize = DropDownList("ComboBoxIconSize", {"Large Icons", "Small Icons"}, 0);
    CheckBoxAdditionalInfo = CheckBox("CheckBoxAdditionalInfo", "Show diagnostics on labels", false);
    bar->addWidget(ComboBoxNet);
    bar->addWidget(ComboBoxIconSize);
    bar->addWidget(CheckBoxAdditionalInfo);
    bar->addStretch(1);
    layout->addLayout(bar);
    DrawPanel1 = Named(new TDrawPanel, "DrawPanel1");
    DrawPanel1->vSetBackPlaneWidth(1000);
    DrawPanel1->vSetBackPlaneHeight(1000);
    DrawPanel1->SetArrowSize(10);
    DrawPanel1->SetColor_Link(clGreen);
    layout->addWidget(DrawPanel1, 1);
    connect(ComboBoxNet, &QComboBox::activated, this, [this] { ComboBoxNetChange(); });
    return page;
}

QWidget* TFormMain::CreateTrendGraphsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QHBoxLayout;
    bar->addWidget(DropDownList("ComboBoxArrange", {"All in one", "By modems", "By KYVID"}, 0));
    bar->addWidget(DropDownList("ComboBoxViewLength",
                                {"Fit all", "1 minute", "5 minutes", "30 minutes", "1 hour", "5 hours", "24 hours",
                                 "1 week", "1 month", "1 year"},
                                2));
    bar->addWidget(Named(new QDateEdit, "DatePicker"));
    bar->addWidget(Named(new QTimeEdit, "TimePicker"));
    bar->addWidget(Button("ButtonScopeSettings", "Colors"));
    bar->addWidget(CheckBox("CheckBoxAutoscroll", "Autoscroll", true));
    bar->addWidget(CheckBox("CheckBoxCursor", "Crosshairs", false));
    bar->addWidget(Named(new QLabel("Cursor position"), "LabelCursor"), 1);
    layout->addLayout(bar);

    auto* splitter = Named(new QSplitter, "Splitter2");
    auto* seriesSide = new QWidget;
    auto* seriesLayout = new QVBoxLayout(seriesSide);
    seriesLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button("ButtonAll", "&All"));
    buttons->addWidget(Button("None", "&None"));
    seriesLayout->addLayout(buttons);
    auto* sameButtons = new QHBoxLayout;
    sameButtons->addWidget(Button("ButtonSameModem", "Same &Modem"));
    sameButtons->addWidget(Button("ButtonSameID", "Same &ID"));
    seriesLayout->addLayout(sameButtons);
    auto* grid = Named(new QTableWidget(0, 3), "DrawGrid1");
    grid->setHorizontalHeaderLabels({"", "", ""});
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(16);
    seriesLayout->addWidget(grid, 1);
    splitter->addWidget(seriesSide);
    auto* scopeArea = Named(new QLabel("No file loaded"), "Panel4");
    scopeArea->setAlignment(Qt::AlignCenter);
    scopeArea->setFrameShape(QFrame::StyledPanel);
    splitter->addWidget(scopeArea);
    splitter->setSizes({185, 600});
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    return page;
}

QWidget* TFormMain::CreateLogPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    Memo1 = Memo("Memo1");
    Memo1->setPlainText("Monitoring Idle");
    LabelLogFileName = Named(new QLabel("Log file name"), "LabelLogFileName");
    layout->addWidget(Memo1, 1);
    layout->addWidget(LabelLogFileName);
    return page;
}

QWidget* TFormMain::CreateStatusPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    StringGrid1 = Named(new QTableWidget(2, 6), "StringGrid1");
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int column = 0; column < 6; ++column) {
        StringGrid1->setColumnWidth(column, kStatusColumnWidths[column]);
        StringGrid1->setItem(0, column, new QTableWidgetItem(QString::fromLatin1(kStatusTitles[column])));
    }
    layout->addWidget(StringGrid1);
    return page;
}

QWidget* TFormMain::CreateAlarmsPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    const struct {
        const char* title;
        const char* memo;
        const char* button;
        const char* caption;
    } halves[] = {{"New Alarms", "MemoAlarms", "ButtonClearNewAlarms", "Move to Old Alarms"},
                  {"Old Alarms", "MemoOldAlarms", "ButtonClearOldAlarms", "Clear"}};
    for (const auto& half : halves) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromLatin1(half.title)));
        column->addWidget(Memo(half.memo), 1);
        column->addWidget(Button(half.button, half.caption));
        layout->addLayout(column);
    }
    return page;
}

QWidget* TFormMain::CreateMemoPage(const char* title, const char* memoName, const char* buttonName)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QString::fromLatin1(title)));
    layout->addWidget(Memo(memoName), 1);
    layout->addWidget(Button(buttonName, "Clear"));
    return page;
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TFormMain::FormShow()
{
    if (!Shown) {
        Shown = true;
        FCore.RunCommandLine(FArguments);
    }
    UpdateCaption();
}

std::string TFormMain::WorkingDir()
{
    return TRegistryIniFile("Software\\Tirax\\VarovUZA\\1.0").ReadString("Preferences", "WorkingDir", GetProgramDir());
}

std::string TFormMain::ChooseFileWithDialog(const std::string& filter, int filterIndex, const std::string& folder)
{
    QFileDialog dialog(this, "Open", ToQString(folder));
    dialog.setObjectName("OpenDialog1");
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList filters = NameFilters(filter);
    dialog.setNameFilters(filters);
    // The index counts from 1; 0 means the first filter, as in the file dialogs the files come from.
    dialog.selectNameFilter(filters.value(std::max(filterIndex, 1) - 1));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return "";
    return ToStdString(dialog.selectedFiles().first());
}

void TFormMain::Open1Click()
{
    const std::string path = ChooseFile(kSystemFileFilter, 2, WorkingDir());
    if (path.empty())
        return;
    repaint();
    FCore.OpenChosenSystemFile(path);
}

void TFormMain::OpenLogClick()
{
    const std::string folder = WorkingDir();
    if (!FCore.CanLoadLogs())
        return;
    const std::string path = ChooseFile(kLogFileFilter, 0, folder);
    if (path.empty())
        return;
    repaint();
    FCore.LoadLogFile(path);
}

void TFormMain::Exit1Click()
{
    close();
}

void TFormMain::Start1Click()
{
    FCore.SetMonitoring(true);
}

void TFormMain::Stop1Click()
{
    FCore.SetMonitoring(false);
}

void TFormMain::ComboBoxNetChange()
{
    FCore.SelectNetwork(ComboBoxNet->currentIndex());
}

void TFormMain::UpdateCaption()
{
    setWindowTitle(ToQString(FCore.CaptionText()));
}

void TFormMain::LogLineAppended(const std::string& line)
{
    Memo1->appendPlainText(ToQString(line));
}

void TFormMain::LogReplaced()
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(FCore.LogLines.size()));
    for (const std::string& line : FCore.LogLines)
        lines << ToQString(line);
    Memo1->setPlainText(lines.join('\n'));
}

void TFormMain::MonitoringChanged()
{
    Start1->setEnabled(FCore.StartEnabled());
    Stop1->setEnabled(FCore.StopEnabled());
    Monitoring1->setTitle(ToQString(FCore.MonitoringMenuCaption()));
    LabelLogFileName->setText(ToQString(FCore.LogFileLabel()));
    if (FCore.TimerEnabled() != Timer1->isActive()) {
        if (FCore.TimerEnabled())
            Timer1->start();
        else
            Timer1->stop();
    }
}

void TFormMain::NetworksChanged()
{
    const QSignalBlocker blocker(ComboBoxNet);
    ComboBoxNet->clear();
    for (const std::string& name : FCore.NetworkNames)
        ComboBoxNet->addItem(ToQString(name));
    ComboBoxNet->setCurrentIndex(-1);
}

void TFormMain::NetworkSelected()
{
    {
        const QSignalBlocker blocker(ComboBoxNet);
        ComboBoxNet->setCurrentIndex(FCore.SelectedNetwork());
    }
    UpdateCaption();
}

void TFormMain::StatusGridCleared()
{
    StringGrid1->setRowCount(2);
    for (int column = 0; column < StringGrid1->columnCount(); ++column)
        StringGrid1->setItem(1, column, new QTableWidgetItem);
}

int RunMonitoringWindow(int& argc, char** argv)
{
    TApplication application(argc, argv);
    try {
        QApplication::setApplicationName("TIRAX KYV Monitoring");
        std::vector<std::string> arguments(argv + 1, argv + argc);
        TFormMain formMain(std::move(arguments));
        formMain.show();
        return application.exec();
    } catch (...) {
        TApplication::HandleException();
        return 0;
    }
}
