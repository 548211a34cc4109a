/*
 * Runs one of four modem tests at a time in a worker thread and shows its progress as log lines. A
 * button click sets the test kind, the matching test method checks its inputs and gets an idle
 * thread from StartTestThread, sets it up and only then resumes it. Reports come back as log
 * lines; the end notice sets Finished and queues EndTest, which joins the thread and frees the
 * buttons. Stopping silences a test that was told to stop, and a replaced thread waits in Retired
 * until it has ended. Log keeps what the display loses when it is cleared.
 */
#include "PingForm.h"

#include "DateTime.h"
#include "Exception.h"
#include "FormControls.h"
#include "KYVCommModule.h"
#include "KYVOperations.h"
#include "Latin1.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "MultiLineTabs.h"
#include "Msetupoperations.h"
#include "TiraxBase.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TPingForm* PingForm = nullptr;

namespace {

// Indexed by test kind, so the order has to match the kinds and the button array in TestButton.
const char* const kTestNames[] = {"Ping test", "Local Status test", "Radio Connection test", "Custom Connection test"};
// The caption doubles as state: TestButtonClick starts a test when it reads this text and stops
// one when it reads anything else.
const char* const kIdleCaption = "&Test";
const char* const kRunningCaption = "&Stop";
// Two ticks a second; each tick can add one asterisk to the display while a test is busy.
constexpr int kTimerMs = 500;
// How long the end of a test waits for a thread that has sent its end notice to return.
constexpr int kEndJoinMs = 5000;

std::string TimeNow()
{
    return TimeToStr(Now());
}

// Each page: a button, and on the ping page the two edits above it.
QWidget* TestPage(QPushButton* button, QLineEdit* count = nullptr, QLineEdit* address = nullptr)
{
    auto* page = new QWidget;
    auto* layout = new QFormLayout(page);
    if (count != nullptr) {
        layout->addRow("Ping Count", count);
        layout->addRow("Address", address);
    }
    layout->addRow(button);
    return page;
}

} // namespace

TPingForm::TPingForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("PingForm");
    setWindowTitle("Radio connection tests");
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    BuildLayout();
    // These lines go to the log only, so they first appear when the old logs are shown.
    Log = {"Test log started", "", DateTimeToStr(Now())};
    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimerMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // The kind is captured by value below because this array ends with the constructor.
    const std::pair<QPushButton*, uint8_t> buttons[] = {
        {ButtonPing, ttPing}, {ButtonLocalTest, ttLocalValues}, {ButtonRadioTest, ttRadioPoll}, {ButtonCustomTest, ttCustomPoll}};
    for (const auto& [button, kind] : buttons)
        connect(button, &QPushButton::clicked, this, [this, kind] { TestButtonClick(kind); });
    // Connected after BuildLayout, so the initial "3" does not trigger it. Later setText calls
    // from code do, exactly as typing does, whenever the text really changes.
    connect(EditAddress, &QLineEdit::textChanged, this, [this] { NumberEditChange(*EditAddress, TargetAddress); });
    connect(LabeledEditCount, &QLineEdit::textChanged, this, [this] { NumberEditChange(*LabeledEditCount, PingCount); });
    // Empties the display only; Log keeps its lines.
    connect(ButtonClear, &QPushButton::clicked, MemoState, &QPlainTextEdit::clear);
    connect(ButtonPrintAll, &QPushButton::clicked, this, [this] {
        // Cleared first, because lines now on display are in Log too and would appear twice.
        MemoState->clear();
        for (const std::string& line : Log)
            MemoState->appendPlainText(ToQString(line));
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::close);
}

TPingForm::~TPingForm()
{
    // Destroying a test thread asks it to stop and joins it, serving its hand-off meanwhile.
    StopTestThread();
    // reset() empties the pointer before it deletes the thread, so a notice served during the join
    // no longer matches TestThread: a report is dropped, and an end notice only queues a call that
    // dies with this window. This has to happen here, while the widgets still exist.
    TestThread.reset();
    Retired.clear();
    if (PingForm == this)
        PingForm = nullptr;
}

void TPingForm::BuildLayout()
{
    auto makeButton = [this](const char* name, const char* caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        return button;
    };
    ButtonPing = makeButton("ButtonPing", kIdleCaption);
    ButtonPing->setDefault(true);
    ButtonLocalTest = makeButton("ButtonLocalTest", kIdleCaption);
    ButtonRadioTest = makeButton("ButtonRadioTest", kIdleCaption);
    ButtonCustomTest = makeButton("ButtonCustomTest", kIdleCaption);
    // The same value PingCount starts with.
    LabeledEditCount = new QLineEdit("3", this);
    LabeledEditCount->setObjectName("LabeledEditCount");
    EditAddress = NewLineEdit(this, "EditAddress");

    PageControlTests = new QTabWidget(this);
    PageControlTests->setObjectName("PageControlTests");
    PageControlTests->addTab(TestPage(ButtonPing, LabeledEditCount, EditAddress), "Ping a modem");
    PageControlTests->addTab(TestPage(ButtonLocalTest), "Local modem status");
    PageControlTests->addTab(TestPage(ButtonRadioTest), "All modems");
    PageControlTests->addTab(TestPage(ButtonCustomTest), "All modems using custom connections");
    // In the order the tabs were added above, since widget(index) counts in that order.
    const char* const sheets[] = {"TabSheetPing", "TabSheetLocalModem", "TabSheetRadioConn", "TabSheetCustomConn"};
    for (int index = 0; index < 4; ++index)
        PageControlTests->widget(index)->setObjectName(sheets[index]);

    MemoState = new QPlainTextEdit(this);
    MemoState->setObjectName("MemoState");
    MemoState->setReadOnly(true);
    // Without this each line and each asterisk would be kept as an undo step.
    MemoState->setUndoRedoEnabled(false);
    MemoState->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoState->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MemoState->setStyleSheet("QPlainTextEdit { color: gray; background: black; }");
    ButtonClear = makeButton("ButtonClear", "C&lear log");
    ButtonPrintAll = makeButton("ButtonPrintAll", "&Show old logs");
    Button1 = makeButton("Button1", "&Close");

    auto* logButtons = new QHBoxLayout;
    logButtons->addWidget(ButtonClear);
    logButtons->addWidget(ButtonPrintAll);
    logButtons->addStretch();
    // The pages' captions on as many rows as the window's width needs, each one whole.
    auto* pages = new QVBoxLayout;
    pages->setSpacing(0);
    pages->addWidget(new TMultiLineTabs(PageControlTests, this));
    pages->addWidget(PageControlTests);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages);
    layout->addLayout(logButtons);
    layout->addWidget(MemoState, 1);
    layout->addWidget(Button1, 0, Qt::AlignHCenter);
    resize(480, 420);
}

// Network and modem.

void TPingForm::SetNetwork(TMNetwork* network)
{
    // An empty ID stands for no network, which is how null clears the choice.
    NetworkID = network != nullptr ? network->GetID() : std::string();
}

TMNetwork* TPingForm::GetNetwork() const
{
    TMSystem* system = GetSystem();
    return system != nullptr && !NetworkID.empty() ? system->GetNetworkByID(NetworkID) : nullptr;
}

void TPingForm::SetModem(TMModem* modem)
{
    // The network's ID is kept as well, because GetModem finds a modem through its network. A
    // modem that belongs to no network is therefore not found again.
    ModemID = modem != nullptr ? modem->GetID() : std::string();
    ModemNetworkID = modem != nullptr && modem->GetNetwork() != nullptr ? modem->GetNetwork()->GetID() : std::string();
}

TMModem* TPingForm::GetModem() const
{
    TMSystem* system = GetSystem();
    TMNetwork* network = system != nullptr && !ModemNetworkID.empty() ? system->GetNetworkByID(ModemNetworkID) : nullptr;
    return network != nullptr ? network->GetModemByID(ModemID) : nullptr;
}

bool TPingForm::PrepareForNetwork()
{
    if (GetNetwork() == nullptr)
        return false;
    // A changed text runs NumberEditChange, which ends a running test, clears the display and
    // parses the number back into PingCount.
    LabeledEditCount->setText(QString::number(PingCount));
    if (TMModem* modem = GetModem()) {
        // Assigned directly because setText emits no signal when the edit already holds the same
        // text.
        TargetAddress = static_cast<uint16_t>(modem->GetAddress());
        EditAddress->setText(QString::number(TargetAddress));
    }
    return true;
}

int TPingForm::ShowForNetwork()
{
    if (!PrepareForNetwork())
        return 0;
    // rect() starts at 0,0, so its center is the offset from the corner to the middle. With the
    // parent's center at 600,400 and a window of 480 by 420, the corner goes to 600-239, 400-209,
    // which is 361,191.
    if (parentWidget() != nullptr)
        move(parentWidget()->geometry().center() - rect().center());
    return exec();
}

// Lines.

void TPingForm::AddLogLine(const std::string& line)
{
    Log.push_back(line);
    // Starts a new block, and the timer's asterisks then gather at the end of it.
    MemoState->appendPlainText(ToQString(line));
}

void TPingForm::AddHiddenLogLine(const std::string& line)
{
    Log.push_back(line);
}

std::vector<std::string> TPingForm::DisplayLines() const
{
    std::vector<std::string> lines;
    // An empty document still has one block, so without this check an empty display would return
    // one empty line.
    if (MemoState->toPlainText().isEmpty())
        return lines;
    for (QTextBlock block = MemoState->document()->begin(); block.isValid(); block = block.next())
        lines.push_back(ToStdString(block.text()));
    return lines;
}

int TPingForm::LiveThreadCount() const
{
    // A test that has sent its end notice still counts until EndTest has released it.
    return (TestThread != nullptr ? 1 : 0) + static_cast<int>(Retired.size());
}

std::string TPingForm::TestName() const
{
    // Kinds beyond the table take the last name, in line with TestButton and the default case in
    // TestButtonClick.
    return kTestNames[std::min<uint8_t>(TestKind, 3)];
}

// Window events.

void TPingForm::showEvent(QShowEvent* event)
{
    MemoState->clear();
    QDialog::showEvent(event);
}

void TPingForm::hideEvent(QHideEvent* event)
{
    // Only asks the thread to end, so hiding does not wait for it. Stopping stays false: late
    // reports still reach the log and EndTest finishes the test as usual. Closing also hides the
    // window, so one close can ask twice.
    if (TestThread != nullptr && !Stopping)
        TestThread->Terminate();
    QDialog::hideEvent(event);
}

void TPingForm::closeEvent(QCloseEvent* event)
{
    if (TestThread != nullptr && !Stopping)
        TestThread->Terminate();
    QDialog::closeEvent(event);
}

// Tests.

QPushButton* TPingForm::TestButton(uint8_t kind) const
{
    QPushButton* const buttons[] = {ButtonPing, ButtonLocalTest, ButtonRadioTest, ButtonCustomTest};
    return buttons[std::min<uint8_t>(kind, 3)];
}

void TPingForm::TestButtonClick(uint8_t kind)
{
    // While a test runs SetButtons leaves only its own button enabled, and that button keeps the
    // stop caption until EndTest.
    if (TestButton(kind)->text() != kIdleCaption) {
        StopTestThread();
        return;
    }
    // Set before the test starts, since TestName, SetButtons and StartTestThread all read it.
    TestKind = kind;
    switch (kind) {
    case ttPing: PingTest(); break;
    case ttLocalValues: LocalStatusTest(); break;
    case ttRadioPoll: RadioConnectionTest(); break;
    default: CustomConnectionTest(); break;
    }
}

void TPingForm::PingTest()
{
    if (EditAddress->text().isEmpty() || LabeledEditCount->text().isEmpty()) {
        TiraxBase::ShowInfoMessage("Address and Ping Count must have value");
        return;
    }
    // The conversions lose nothing: NumberEditChange has already cleared text with other
    // characters than digits or with a value above 65535, and empty text was refused above.
    TargetAddress = static_cast<uint16_t>(EditAddress->text().toUInt());
    PingCount = static_cast<uint16_t>(LabeledEditCount->text().toUInt());
    // The thread is idle until Resume, so the count and the address have to be set before that
    // call.
    TMTestThread& thread = StartTestThread();
    thread.SetRepeatCount(PingCount);
    thread.SetTargetAddress(TargetAddress);
    thread.Resume();
    // Still comes before the replies, because reports wait for the main thread, which is busy here
    // until the method returns.
    AddLogLine("Pinging address " + std::to_string(TargetAddress) + ":");
}

bool TPingForm::MasterAnswers(const std::string& failureLine)
{
    std::string errorText;
    if (ConnectToMaster(errorText))
        return true;
    // ConnectToMaster has already shown the reason, so errorText is not used again and this line
    // goes to the log only.
    AddHiddenLogLine(failureLine);
    AddLogLine(TestName() + " finished");
    return false;
}

void TPingForm::LocalStatusTest()
{
    if (!MasterAnswers(" Connection failed "))
        return;
    // StartTestThread passes PingCount on as the repeat count, so the status is read once.
    PingCount = 1;
    StartTestThread().Resume();
}

void TPingForm::RadioConnectionTest()
{
    TMNetwork* network = GetNetwork();
    if (network == nullptr) {
        AddHiddenLogLine("Network not set");
        AddLogLine(TestName() + " finished");
        return;
    }
    TMModem* master = network->GetMaster();
    if (master == nullptr) {
        AddLogLine("Master modem not set");
        AddLogLine(TestName() + " finished");
        return;
    }
    // This test polls through the master's radio, so it first reads the serial number of the
    // attached modem and goes on only if it is the master's. Each way out before the thread starts
    // writes the "finished" line itself, since EndTest will not run.
    AddLogLine("Detecting connected modem");
    std::string serial;
    try {
        // Lives only inside the try block, so it is gone before a test thread gets the same
        // module's connection.
        TKYVOperations operations(network->GetCommModule());
        serial = operations.GetSerialNumber().Value;
    } catch (const std::exception& e) {
        AddLogLine(e.what());
        AddLogLine(TestName() + " finished");
        return;
    }
    if (serial != master->GetSerial()) {
        AddLogLine("Master modem " + master->GetName() + " must be connected");
        AddLogLine(TestName() + " finished");
        return;
    }
    const TdModemConnectionInfoVector list = BuildConnectionList(false);
    PingCount = static_cast<uint16_t>(list.size());
    TMTestThread& thread = StartTestThread();
    thread.SetConnectionList(list);
    thread.Resume();
}

void TPingForm::CustomConnectionTest()
{
    if (!MasterAnswers("FormPing 328 Connection failed "))
        return;
    const TdModemConnectionInfoVector list = BuildConnectionList(true);
    // Nothing to poll, so no thread is started; BuildConnectionList has logged why each modem was
    // left out.
    if (list.empty())
        return;
    // One repeat for each entry of the list.
    PingCount = static_cast<uint16_t>(list.size());
    TMTestThread& thread = StartTestThread();
    thread.SetConnectionList(list);
    thread.Resume();
}

bool TPingForm::ConnectToMaster(std::string& errorText)
{
    TMNetwork* network = GetNetwork();
    TMModem* master = network != nullptr ? network->GetMaster() : nullptr;
    if (master == nullptr) {
        AddLogLine("Master modem not set");
        return false;
    }
    const std::string name = master->GetName();
    AddLogLine("Connecting to master modem: " + name);
    if (CheckNetworkConnection(network, errorText)) {
        AddLogLine("Connection to modem: " + name + " succeeded");
        return true;
    }
    // The check may fail without giving a text; the display then gets a general line instead of an
    // empty one.
    AddLogLine(errorText.empty() ? "Connection not ready for modem " + name : errorText);
    return false;
}

TdModemConnectionInfoVector TPingForm::BuildConnectionList(bool custom)
{
    TdModemConnectionInfoVector list;
    TMNetwork* network = GetNetwork();
    if (network == nullptr)
        return list;
    auto entry = [](const TKYVConnection& connection, TMModem& modem) {
        return TdModemConnectionInfo{connection, static_cast<uint16_t>(modem.GetAddress()), modem.GetName()};
    };
    // Over the radio each entry carries the master's connection and only address and name differ.
    // Modems with addresses 1, 2 and 3 give three entries with one connection, and so a PingCount
    // of 3. The master itself is not skipped.
    if (!custom) {
        TMModem* master = network->GetMaster();
        const TKYVConnection* connection = master != nullptr ? master->GetConnection() : nullptr;
        if (connection == nullptr || !connection->IsValid()) {
            AddLogLine("Connection settings are not valid for modem " + (master != nullptr ? master->GetName() : ""));
            return list;
        }
        for (auto modem = network->ModemsBegin(); modem != network->ModemsEnd(); ++modem)
            list.push_back(entry(*connection, **modem));
        return list;
    }
    // Here each entry carries the modem's own connection. A modem that uses the network's
    // connection, or whose own settings are not valid, is logged and left out; the others are
    // still tested.
    for (auto it = network->ModemsBegin(); it != network->ModemsEnd(); ++it) {
        TMModem& modem = **it;
        const TKYVConnection& own = modem.GetOwnConnection();
        if (own.ConnectionMode != cmOwn)
            AddLogLine("Modem " + modem.GetName() + " uses network connection");
        else if (!own.IsValid())
            AddLogLine("Connection settings are not valid for modem " + modem.GetName());
        else
            list.push_back(entry(own, modem));
    }
    return list;
}

// The test thread.

TMTestThread& TPingForm::StartTestThread()
{
    // The old thread is moved aside, not deleted, because deleting joins it and would hold up the
    // window. Once it is out of TestThread its reports are dropped and its end notice leads to
    // ReapRetired.
    if (TestThread != nullptr) {
        StopTestThread();
        Retired.push_back(std::move(TestThread));
    }
    SetButtons(true);
    AddHiddenLogLine("Starting " + TestName());
    TMNetwork* network = GetNetwork();
    if (network == nullptr || network->GetCommModule() == nullptr) {
        // Undoes SetButtons(true) before raising, or the buttons would stay locked with no thread
        // to release them.
        SetButtons(false);
        throw Exception("FormPing 563 Couldn't create thread");
    }
    TestThread = std::make_unique<TMTestThread>(TestKind, network->GetCommModule()->Connection);
    // The handlers hold this window's pointer, which is valid because the destructor joins the
    // threads before the window goes.
    TestThread->SetOnReport([this](TMTestThread& thread) { TestThreadReport(thread); });
    TestThread->SetOnTerminate([this](TMTestThread& thread) { TestThreadTerminated(thread); });
    TestThread->SetRepeatCount(PingCount);
    AddHiddenLogLine(TestName() + " Started " + TimeNow());
    Timer1->start();
    // Cleared before the caller resumes the thread. Clearing Finished after an end notice would
    // lose it, and EndTest would then do nothing.
    Stopping = false;
    Finished = false;
    return *TestThread;
}

void TPingForm::StopTestThread()
{
    // A finished test already has its EndTest queued and needs no stop.
    if (TestThread == nullptr || Finished)
        return;
    // Set before Terminate so that reports served from here on are dropped. The thread stays in
    // TestThread until its end notice arrives.
    Stopping = true;
    AddHiddenLogLine("Terminating " + TestName());
    TestThread->Terminate();
    AddHiddenLogLine(TestName() + " Terminated " + TimeNow());
}

void TPingForm::TestThreadReport(TMTestThread& thread)
{
    if (&thread == TestThread.get() && !Stopping)
        AddLogLine(thread.GetReport());
}

void TPingForm::TestThreadTerminated(TMTestThread& thread)
{
    if (&thread != TestThread.get()) {
        // A replaced test: joined once its thread has returned from this notice.
        QTimer::singleShot(0, this, [this] { ReapRetired(); });
        return;
    }
    Finished = true;
    // The thread returns from this notice right away; its end is taken on the next turn.
    QTimer::singleShot(0, this, [this] { EndTest(); });
}

void TPingForm::EndTest()
{
    // The queued call may come too late. If a new test has replaced the finished one meanwhile,
    // Finished is false again and this return keeps the call from waiting for the new thread.
    if (!Finished || TestThread == nullptr)
        return;
    TestThread->WaitFor(kEndJoinMs);
    TestThread.reset();
    AddLogLine(TestName() + " finished");
    SetButtons(false);
    Timer1->stop();
    // The timer no longer does this once it has stopped; threads still running are collected after
    // their own end notices.
    ReapRetired();
}

void TPingForm::ReapRetired()
{
    // Erasing deletes the thread and so joins it; taking only finished ones keeps the main thread
    // from waiting.
    std::erase_if(Retired, [](const std::unique_ptr<TMTestThread>& thread) { return thread->IsFinished(); });
}

void TPingForm::Timer1Timer()
{
    ReapRetired();
    // The timer switches itself off once there is neither a thread nor a test marked as running.
    if (TestThread == nullptr && !Running) {
        Timer1->stop();
        return;
    }
    if (Finished)
        return; // EndTest is on its way
    const int blocks = MemoState->document()->blockCount();
    if (MemoState->toPlainText().isEmpty() || blocks == 0)
        return;
    // Read-only bars the user's typing, not a document cursor. Three ticks without a report turn
    // "Pinging address 17:" into "Pinging address 17:***".
    QTextCursor cursor(MemoState->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText("*");
}

void TPingForm::SetButtons(bool running)
{
    Running = running;
    // During a test all buttons are locked first, then the one of the current kind is opened again
    // as the stop button.
    for (uint8_t kind = ttPing; kind <= ttCustomPoll; ++kind)
        TestButton(kind)->setEnabled(!running);
    TestButton(TestKind)->setEnabled(true);
    TestButton(TestKind)->setText(running ? kRunningCaption : kIdleCaption);
}

// Address and count.

void TPingForm::NumberEditChange(QLineEdit& edit, uint16_t& target)
{
    // A running test works with the old number, so changing either edit ends it.
    if (TestThread != nullptr && !Stopping)
        TestThread->Terminate();
    MemoState->clear();
    const std::string text = ToStdString(edit.text());
    // An empty edit leaves the target at its last value. This also ends the nested call that
    // edit.clear() below sets off.
    if (text.empty())
        return;
    // Counts the characters that are not digits, one message for each: "1a2b" gives 2. Text of
    // digits only, such as "70000", is then refused for its size. The length is tested before
    // std::stoul, which would throw on a very long number.
    int refused = 0;
    for (char c : text)
        if (c < '0' || c > '9')
            ++refused;
    // More than five digits, or five above 65535, would wrap to another number.
    if (refused == 0 && (text.size() > 5 || std::stoul(text) > 0xFFFF))
        refused = 1;
    if (refused == 0) {
        target = static_cast<uint16_t>(std::stoul(text));
        return;
    }
    for (int i = 0; i < refused; ++i)
        TiraxBase::ShowInfoMessage("Only integer numbers are allowed input");
    edit.clear();
}
