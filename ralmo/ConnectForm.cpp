/*
 * Edits the connection record of a communication module that it borrows while open. SetCommModule
 * copies the record into the controls, and StoreConnectionSettings builds a new record from them
 * and hands it back in one call. Port detection and the connection test put the form's settings
 * into the module for a while, talk over the line and then set the saved record back, so that OK
 * is what makes a change last. hideEvent drops the module, so SetCommModule has to be called
 * before each showing.
 */
#include "ConnectForm.h"

#include "Animate.h"
#include "FormControls.h"
#include "GroupBox.h"
#include "Guarded.h"
#include "KYVCommModule.h"
#include "Latin1.h"
#include "MProgress.h"
#include "RadioGroup.h"
#include "SerialSettingsForm.h"
#include "StringList.h"
#include "SysUtils.h"
#include "TiraxBase.h"
#include "UpDown.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

TConnectForm* ConnectForm = nullptr;

namespace {

// The number holds the dotted pair as the first part times 4096 plus the second: 9 * 4096 + 652 =
// 37516, and below 1 * 4096 + 769 = 4865.
constexpr uint16_t kSerialNumberId = 37516; // 9.652
constexpr uint16_t kModemNameId = 4865;     // 1.769
constexpr int kFirstStatusReadTimeoutMs = 10000;
const char* const kTestingText = "Testing...";

constexpr int kTimeoutStepMs = 100;

TUpDown* NewTimeoutArrows(QLineEdit* edit, const char* objectName, int maximum, QWidget* parent)
{
    auto* arrows = new TUpDown(edit, kTimeoutStepMs, maximum, parent, kTimeoutStepMs);
    arrows->setObjectName(objectName);
    return arrows;
}

// A time-out of at least 1 ms; fewer would wait for ever or not at all.
int32_t TimeoutFrom(const QLineEdit* edit)
{
    const int32_t value = StrToInt(ToStdString(edit->text()));
    if (value < 1)
        throw EConvertError("'" + ToStdString(edit->text()) + "' is not a valid time-out");
    return value;
}

// Accepts 1 to 65535: 55555 passes, while 0 and 65536 raise EConvertError, which OKClicked turns
// into a message.
int32_t PortFrom(const QLineEdit* edit)
{
    const int32_t value = StrToInt(ToStdString(edit->text()));
    if (value < 1 || value > 65535)
        throw EConvertError("'" + ToStdString(edit->text()) + "' is not a valid IP port");
    return value;
}

std::string MessageOf(const std::exception& failure)
{
    // Exception carries its text in Message, so that type is tried first; other exceptions are
    // asked for what().
    if (const auto* exception = dynamic_cast<const Exception*>(&failure))
        return exception->Message;
    return failure.what();
}

} // namespace

TConnectForm::TConnectForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ConnectForm");
    setWindowTitle("connection settings");
    setMinimumSize(456, 455);
    resize(560, 555); // the long style text needs more room in the platform font than designed

    // The pages are built before ButtonTest and ButtonOK exist. The page builders must therefore
    // not call UpdateButtons or StyleChanged, which use both buttons.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->addTab(BuildPortPage(), "Port settings");
    PageControl1->addTab(BuildAdditionalPage(), "Additional settings");
    PageControl1->setCurrentIndex(0);

    ButtonTest = NewPushButton(this, "ButtonTest", "&Test connection");
    Animate1 = new TAnimate(this, "Animate1");
    LabelTest = NewLabel(this, "LabelTest", "Not tested yet");
    LabelTest->setWordWrap(true);

    auto* test = new QHBoxLayout;
    test->addWidget(ButtonTest);
    test->addWidget(Animate1);
    test->addWidget(LabelTest, 1);
    QHBoxLayout* buttons = NewOkCancelRow(this, ButtonOK, ButtonCancel);
    ButtonOK->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(test);
    layout->addLayout(buttons);

    // TestConnection stores the form's values before its own try block, so a bad port or time-out
    // leaves it as an exception; RunGuarded is there for that case.
    connect(ButtonTest, &QPushButton::clicked, this, [this] { RunGuarded([this] { TestConnection(); }); });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { OKClicked(); });
}

TConnectForm::~TConnectForm()
{
    if (ConnectForm == this)
        ConnectForm = nullptr;
}

QWidget* TConnectForm::BuildPortPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetPort");
    RadioGroup1 = new TRadioGroup(page, "RadioGroup1", "Connect using");
    // The item order is part of the stored meaning: LoadConnectionSettings uses the record's style
    // as the index, and StoreConnectionSettings maps index 1 to the remote server, 2 to the direct
    // port and the rest to the local server.
    RadioGroup1->SetItems({"A serial port on this machine",
                           "A serial port on another machine on the internet running TIRAX Serial Server",
                           "Direct connection to a TCP/IP port"});
    RadioGroup1->OnClick = [this](int) { StyleChanged(); };
    LabeledEditIPAddress = NewLineEdit(page, "LabeledEditIPAddress");
    LabeledEditIPPort = NewLineEdit(page, "LabeledEditIPPort");
    EditSerialPort = NewLineEdit(page, "EditSerialPort");
    EditSerialBPS = NewLineEdit(page, "EditSerialBPS");
    EditSerialSettings = NewLineEdit(page, "EditSerialSettings");
    // These three are for display. Their texts come from the record, from a chosen grid row or
    // from the serial settings dialog, and read-only stops typing but not setText.
    for (QLineEdit* edit : {EditSerialPort, EditSerialBPS, EditSerialSettings}) {
        edit->setReadOnly(true);
        edit->setBackgroundRole(QPalette::Button);
        edit->setStyleSheet("background: palette(button)");
    }
    ButtonPortSettings = NewPushButton(page, "ButtonPortSettings", "Change port settings....");
    LabelPorts = NewLabel(page, "LabelPorts", "Serial ports available in the system");
    ButtonDetect = NewPushButton(page, "ButtonDetect", "Detect serial ports");
    LabelPortsDesc = NewLabel(page, "LabelPortsDesc",
                              "Serial Server default settings. Use Serial Server to modify these. Click on a row "
                              "to use the port settings in Setup.");
    LabelPortsDesc->setWordWrap(true);
    StringGrid1 = NewStringGrid(page, "StringGrid1", {64, 64, 64, 64, 75, 92}, 20);
    StringGrid1->setRowCount(2);
    WriteGridHeader();

    auto* address = new QGridLayout;
    address->addWidget(new QLabel("IP Address", page), 0, 0);
    address->addWidget(LabeledEditIPAddress, 1, 0);
    address->addWidget(new QLabel("IP Port", page), 0, 1);
    address->addWidget(LabeledEditIPPort, 1, 1);
    address->addWidget(new QLabel("Default: 55555", page), 1, 2);
    auto* serial = new QHBoxLayout;
    serial->addWidget(EditSerialPort);
    serial->addWidget(EditSerialBPS);
    serial->addWidget(EditSerialSettings);
    serial->addWidget(ButtonPortSettings);
    auto* ports = new QHBoxLayout;
    ports->addWidget(LabelPorts, 1);
    ports->addWidget(ButtonDetect);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(RadioGroup1);
    layout->addLayout(address);
    layout->addWidget(new QLabel("Serial Port Settings", page));
    layout->addLayout(serial);
    layout->addLayout(ports);
    layout->addWidget(LabelPortsDesc);
    layout->addWidget(StringGrid1, 1);
    // With the port grid hidden (a direct TCP/IP connection) the room left over stays below
    // everything, so that each label keeps to its edits.
    layout->addStretch();

    connect(ButtonPortSettings, &QPushButton::clicked, this, [this] { PortSettingsClicked(); });
    connect(ButtonDetect, &QPushButton::clicked, this, [this] { RunGuarded([this] { DetectSerialPorts(); }); });
    // Moving between the columns of one row must not copy the row again, as that would overwrite
    // settings changed since in the serial settings dialog.
    connect(StringGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (row != previousRow)
            SelectPortRow(row);
    });
    return page;
}

QWidget* TConnectForm::BuildAdditionalPage()
{
    auto* page = new QWidget;
    page->setObjectName("TabSheetAdditional");
    RadioGroupOnline = new TRadioGroup(page, "RadioGroupOnline", "KYV Message sending mode (only affects Setup)");
    RadioGroupOnline->setToolTip("Offline mode messages may collide with user messages. Online messages require "
                                 "user traffic in network to work");
    RadioGroupOnline->SetItems({"Offline (Send immediately)", "Online (Send with user data)"});
    LabeledEditTimeout = NewLineEdit(page, "LabeledEditTimeout");
    UpDown1 = NewTimeoutArrows(LabeledEditTimeout, "UpDown1", 10000, page);
    LabeledEditOnlineTimeout = NewLineEdit(page, "LabeledEditOnlineTimeout");
    UpDown2 = NewTimeoutArrows(LabeledEditOnlineTimeout, "UpDown2", 30000, page);
    CheckBoxPassword = NewCheckBox(page, "CheckBoxPassword", "Host requires a &password");
    // The clicked signal comes from the user and not from setChecked, so LoadConnectionSettings
    // calls PasswordClicked itself when it changes the box.
    connect(CheckBoxPassword, &QCheckBox::clicked, this, [this] { PasswordClicked(); });
    GroupBoxIP = NewGroupBox(page, "GroupBoxIP", "Password options");
    EditTrigger = NewLineEdit(GroupBoxIP, "EditTrigger");
    EditPassword = NewLineEdit(GroupBoxIP, "EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    auto* passwordFields = new QGridLayout(GroupBoxIP);
    passwordFields->addWidget(NewLabel(GroupBoxIP, "LabelTrigger", "Trigger"), 0, 0);
    passwordFields->addWidget(EditTrigger, 0, 1);
    passwordFields->addWidget(NewLabel(GroupBoxIP, "LabelPassword", "Password"), 1, 0);
    passwordFields->addWidget(EditPassword, 1, 1);
    // The fields start disabled to match the unchecked box. LoadConnectionSettings adjusts them
    // only when the box changes, so without this a first record without a password would leave
    // them open.
    for (QWidget* child : GroupBoxIP->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(false);

    auto* timeouts = new QGridLayout;
    timeouts->addWidget(new QLabel("Offline mode KYV message Timeout (ms)", page), 0, 0, 1, 2);
    timeouts->addWidget(LabeledEditTimeout, 1, 0);
    timeouts->addWidget(UpDown1, 1, 1);
    timeouts->addWidget(new QLabel("Online mode KYV message Timeout (ms)", page), 2, 0, 1, 2);
    timeouts->addWidget(LabeledEditOnlineTimeout, 3, 0);
    timeouts->addWidget(UpDown2, 3, 1);
    timeouts->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(RadioGroupOnline);
    layout->addLayout(timeouts);
    layout->addWidget(CheckBoxPassword);
    layout->addWidget(GroupBoxIP);
    layout->addStretch();
    return page;
}

// The module is not owned and must outlive the showing. With null the controls keep their old
// contents, and storing, testing and detecting do nothing.
void TConnectForm::SetCommModule(TKYVCommModule* module)
{
    FCommModule = module;
    LoadConnectionSettings();
}

void TConnectForm::LoadConnectionSettings()
{
    if (FCommModule == nullptr)
        return;
    const TKYVConnection& connection = FCommModule->Connection;
    LabeledEditIPAddress->setText(ToQString(connection.Address));
    LabeledEditIPPort->setText(ToQString(IntToStr(connection.IPPort)));
    // Compared before the box is set, since afterwards the old state is gone.
    const bool passwordChanged = CheckBoxPassword->isChecked() != connection.PasswordEnabled;
    CheckBoxPassword->setChecked(connection.PasswordEnabled);
    EditTrigger->setText(ToQString(connection.PasswordTrigger));
    EditPassword->setText(ToQString(connection.Password));
    for (auto [edit, arrows, value] : {std::tuple{LabeledEditTimeout, UpDown1, connection.Timeout},
                                       std::tuple{LabeledEditOnlineTimeout, UpDown2, connection.OnlineTimeout}}) {
        // The edit is written after the arrows, so that it ends up showing the number in the
        // record.
        arrows->SetPosition(value);
        edit->setText(ToQString(IntToStr(value)));
    }
    RadioGroupOnline->SetItemIndex(connection.Online ? 1 : 0);
    // A style number above csDirectPort has no radio item and falls back to 0, the serial port on
    // this machine.
    const int style = connection.ConnectionStyle <= csDirectPort ? connection.ConnectionStyle : 0;
    const bool styleChanged = RadioGroup1->ItemIndex() != style;
    RadioGroup1->SetItemIndex(style);
    // Row 0 is the heading. Signals are blocked while the matching port is selected, because
    // SelectPortRow would otherwise copy the grid's settings for that port into the edits in place
    // of the record's own.
    for (int row = 1; row < StringGrid1->rowCount(); ++row) {
        if (GridCell(StringGrid1, row, 0) == connection.SerialPort) {
            const QSignalBlocker blocker(StringGrid1);
            StringGrid1->selectRow(row);
            break;
        }
    }
    EditSerialPort->setText(ToQString(connection.SerialPort));
    EditSerialBPS->setText(ToQString(connection.SerialBPS));
    EditSerialSettings->setText(ToQString(connection.SerialSettings));
    // Needs the style and the three serial texts in place, as both decide whether Test and OK are
    // enabled.
    UpdateButtons();
    if (passwordChanged)
        PasswordClicked();
    if (styleChanged)
        StyleChanged();
}

// Works on a copy and calls SetConnection last, so a bad port or time-out raises before the module
// has been touched. The port and both time-outs are checked for each style, even where the style
// does not use them. Fields without a control here, such as ConnectionMode, keep their values
// through the copy.
void TConnectForm::StoreConnectionSettings()
{
    if (FCommModule == nullptr)
        return;
    TKYVConnection connection = FCommModule->Connection;
    connection.Address = ToStdString(LabeledEditIPAddress->text());
    connection.IPPort = PortFrom(LabeledEditIPPort);
    connection.PasswordEnabled = CheckBoxPassword->isChecked();
    connection.PasswordTrigger = ToStdString(EditTrigger->text());
    connection.Password = ToStdString(EditPassword->text());
    connection.Timeout = TimeoutFrom(LabeledEditTimeout);
    connection.OnlineTimeout = TimeoutFrom(LabeledEditOnlineTimeout);
    connection.SerialPort = ToStdString(EditSerialPort->text());
    connection.SerialBPS = ToStdString(EditSerialBPS->text());
    connection.SerialSettings = ToStdString(EditSerialSettings->text());
    connection.Online = RadioGroupOnline->ItemIndex() == 1;
    switch (RadioGroup1->ItemIndex()) {
    case 1:
        connection.ConnectionStyle = csRemoteServer;
        break;
    case 2:
        connection.ConnectionStyle = csDirectPort;
        break;
    // Also covers a group with nothing chosen. The local server is reached at "localhost",
    // whatever the address field holds.
    default:
        connection.ConnectionStyle = csLocalServer;
        connection.Address = "localhost";
        break;
    }
    FCommModule->SetConnection(connection);
}

void TConnectForm::UpdateButtons()
{
    // A direct TCP/IP port needs no serial data; the two server styles need port, speed and
    // settings together. With a port but no speed, Test and OK stay disabled until the third style
    // is chosen.
    const bool serialGiven =
        !EditSerialPort->text().isEmpty() && !EditSerialBPS->text().isEmpty() && !EditSerialSettings->text().isEmpty();
    const bool enabled = serialGiven || RadioGroup1->ItemIndex() == 2;
    ButtonTest->setEnabled(enabled);
    ButtonOK->setEnabled(enabled);
}

void TConnectForm::WriteGridHeader()
{
    SetGridHeader(StringGrid1, {"Port", "Status", "BPS", "Settings", "RAW IP Port", "Description"});
}

void TConnectForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    WriteGridHeader();
    UpdateButtons();
    // The title tells whether the network's settings or a modem's own are being edited. The mode
    // is read at each showing because the same dialog serves both.
    const int mode = FCommModule != nullptr ? FCommModule->Connection.ConnectionMode : -1;
    setWindowTitle(mode == cmNetwork ? "Network connection settings"
                   : mode == cmOwn   ? "Modem custom connection settings"
                                     : "connection settings");
}

void TConnectForm::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // From here on the form has no module, so OKClicked must store before it closes the dialog.
    FCommModule = nullptr;
    // Keeps the password from staying in the hidden dialog; LoadConnectionSettings fills it in
    // again for the next module.
    EditPassword->clear();
}

// Fits the page to the chosen style. A direct port hides the grid and its detection, as there is
// no server to ask, and only greys out the serial fields. The address is open for the two styles
// that reach another host.
void TConnectForm::StyleChanged()
{
    const int style = RadioGroup1->ItemIndex();
    LabeledEditIPAddress->setEnabled(style != 0);
    const bool serverStyle = style != 2;
    for (QWidget* control : std::initializer_list<QWidget*>{StringGrid1, ButtonDetect, LabelPorts, LabelPortsDesc}) {
        control->setVisible(serverStyle);
        control->setEnabled(serverStyle);
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{ButtonPortSettings, EditSerialPort, EditSerialBPS, EditSerialSettings})
        control->setEnabled(serverStyle);
    // Replaces an address typed earlier; going back to another style does not bring it back.
    if (style == 0)
        LabeledEditIPAddress->setText("localhost");
    UpdateButtons();
}

void TConnectForm::PasswordClicked()
{
    EnableGroupBox(GroupBoxIP, CheckBoxPassword->isChecked());
}

// Takes columns 0, 2 and 3 and passes over the status in column 1. The heading row and -1 (no
// current row) are ignored. An empty row clears the three edits, which disables Test and OK for
// the server styles.
void TConnectForm::SelectPortRow(int row)
{
    if (row < 1 || row >= StringGrid1->rowCount())
        return;
    EditSerialPort->setText(ToQString(GridCell(StringGrid1, row, 0)));
    EditSerialBPS->setText(ToQString(GridCell(StringGrid1, row, 2)));
    EditSerialSettings->setText(ToQString(GridCell(StringGrid1, row, 3)));
    UpdateButtons();
}

void TConnectForm::PortSettingsClicked()
{
    // SerialSettingsForm is a shared dialog, so it is loaded with the current texts before each
    // use. Cancelling it leaves the edits as they were.
    SerialSettingsForm->SetSerialPort(ToStdString(EditSerialPort->text()));
    SerialSettingsForm->SetBPS(ToStdString(EditSerialBPS->text()));
    SerialSettingsForm->SetSettings(ToStdString(EditSerialSettings->text()));
    if (SerialSettingsForm->exec() == QDialog::Accepted) {
        EditSerialPort->setText(ToQString(SerialSettingsForm->GetSerialPort()));
        EditSerialBPS->setText(ToQString(SerialSettingsForm->GetBPS()));
        EditSerialSettings->setText(ToQString(SerialSettingsForm->GetSettings()));
    }
    UpdateButtons();
}

void TConnectForm::OKClicked()
{
    try {
        // A number that cannot be used closes the dialog as cancelled after the message, with the
        // module's record unchanged because StoreConnectionSettings raises before handing it over.
        StoreConnectionSettings();
    } catch (const EConvertError&) {
        TiraxBase::ShowInfoMessage("Error while setting port values");
        reject();
        return;
    }
    accept();
}

void TConnectForm::DetectSerialPorts()
{
    if (FCommModule == nullptr)
        return;
    TKYVCommModule& module = *FCommModule;
    TMProgress progress(5, "Detecting");
    // A copy, not a reference, because storing the form and the longer first time-out both write
    // to the module's record.
    const TKYVConnection saved = module.Connection;
    // Runs on success and on failure alike: it closes the line first and then puts the saved
    // record back. It works on the local module reference, so it does not depend on FCommModule
    // still being set.
    auto restore = [this, &module, &saved] {
        module.Disconnect();
        module.SetConnection(saved);
        UpdateButtons();
    };
    try {
        StoreConnectionSettings();
        WriteGridHeader();
        // No value means that no server answered, and the grid then keeps its rows.
        if (std::optional<std::vector<std::string>> lines = ReadPortStatusLines(progress))
            FillPortGrid(*lines);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Asks the serial server for its ports and collects the answer line by line. The result is either
// nothing, when the greeting is wrong, or a list whose last element is the empty line that ended
// the answer, so the list itself is never empty.
std::optional<std::vector<std::string>> TConnectForm::ReadPortStatusLines(TMProgress& progress)
{
    TKYVCommModule& module = *FCommModule;
    module.Connect(true, progress);
    // Only the first 12 characters are compared, so text after "Server ready" does not matter; a
    // shorter line simply fails to match.
    if (module.ReadTextLine().substr(0, 12) != "Server ready") {
        TiraxBase::ShowErrorMessage("TIRAX Serial Server not detected");
        return std::nullopt;
    }
    module.SendTextLine("portstatus");
    // The first line of the answer may take up to 10 seconds. Once it has arrived the connection's
    // own time-out applies to the remaining lines.
    const int32_t ownTimeout = module.Connection.Timeout;
    module.Connection.Timeout = kFirstStatusReadTimeoutMs;
    // The caller sets the saved record back whatever happens, its time-out included.
    std::vector<std::string> lines;
    do {
        lines.push_back(module.ReadTextLine());
        module.Connection.Timeout = ownTimeout;
    } while (!lines.back().empty());
    return lines;
}

void TConnectForm::FillPortGrid(const std::vector<std::string>& lines)
{
    // The two extra rows are the heading and a blank one at the end. For two ports the list has
    // three lines, its empty end line included, giving five rows: heading, two ports and two
    // blanks.
    StringGrid1->setRowCount(static_cast<int>(lines.size()) + 2);
    for (size_t i = 0; i < lines.size(); ++i) {
        TStringList cells;
        cells.SetCommaText(lines[i]);
        const int row = static_cast<int>(i) + 1;
        // Removes what an earlier detection left, in case the new line has fewer values than the
        // grid has columns.
        ClearGridRow(StringGrid1, row);
        SetGridRow(StringGrid1, row, std::vector<std::string>(cells.begin(), cells.end()));
    }
    ClearGridRow(StringGrid1, StringGrid1->rowCount() - 1);
}

// Tries the form's settings without keeping them: connects, reads the serial number and the name,
// and shows either both or the reason for the failure. Both reads must succeed for the modem to
// count as detected.
void TConnectForm::TestConnection()
{
    if (FCommModule == nullptr)
        return;
    TKYVCommModule& module = *FCommModule;
    const TKYVConnection saved = module.Connection;
    // Stands before the try block, so that a bad port or time-out is reported by the click handler
    // instead of appearing as a test result; the animation has not started yet.
    StoreConnectionSettings();
    ShowTestResult(kTestingText);
    Animate1->Play();
    std::string result;
    try {
        module.Connect(false);
        const std::string serial = module.GetValue(0, kSerialNumberId);
        const std::string name = module.GetValue(0, kModemNameId);
        result = "Detected modem, serial number: " + serial + ", name: " + name;
    } catch (const std::exception& failure) {
        result = MessageOf(failure);
    } catch (...) {
        result = "Unknown exception";
    }
    Animate1->Stop();
    module.SetConnection(saved);
    module.Disconnect();
    ShowTestResult(result);
}

void TConnectForm::ShowTestResult(const std::string& text)
{
    LabelTest->setText(ToQString(text));
    // repaint draws at once, while an ordinary update waits for the event loop. The test runs
    // inside the click handler, so "Testing..." might otherwise not appear before the result
    // replaces it.
    LabelTest->repaint();
}
