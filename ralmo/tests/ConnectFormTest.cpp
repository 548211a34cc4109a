// The connection dialog and its serial settings dialog, driven through their controls.
#include "Animate.h"
#include "CommandPortStandIn.h"
#include "ConnectForm.h"
#include "FormControls.h"
#include "FreeTcpPort.h"
#include "KYVCommModule.h"
#include "Latin1.h"
#include "RadioGroup.h"
#include "SerialSettingsForm.h"
#include "TraceCapture.h"
#include "UpDown.h"
#include "support/DialogTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Every field the dialog may touch, and those a connect changes, as one comparable text.
std::string Fields(const TKYVConnection& c)
{
    // Enums and flags go in as numbers, so a failed comparison prints both records and shows which
    // part moved. The "module as it was" checks see only what is listed here, so a field the
    // dialog starts to write must be added too.
    return std::to_string(c.ConnectionStyle) + "|" + std::to_string(c.ConnectionMode) + "|" + c.Address + "|" +
           std::to_string(c.IPPort) + "|" + c.SerialPort + "|" + c.SerialBPS + "|" + c.SerialSettings + "|" +
           std::to_string(c.Online) + "|" + std::to_string(c.Timeout) + "|" + std::to_string(c.OnlineTimeout) + "|" +
           std::to_string(c.PasswordEnabled) + "|" + c.Password + "|" + c.PasswordTrigger + "|" +
           std::to_string(c.LinkOnly) + "|" + std::to_string(c.MasterAddress);
}

// The two overloads return std::string so that EXPECT_EQ compares characters with a literal, not
// pointers.
std::string Text(const QLineEdit* edit)
{
    return ToStdString(edit->text());
}

std::string Text(const QLabel* label)
{
    return ToStdString(label->text());
}

// The module is a member, so each test begins with a new one, while the dialog is reached through
// the global ConnectForm pointer.
class ConnectFormTest : public RalmoTest {
protected:
    // The values differ from one another, so a text loaded into the wrong control shows up. Later
    // tests count on them: 19200 and 7E1 reappear where the record must win over the grid, and 7
    // where OK must leave a field alone.
    void SetUp() override
    {
        RalmoTest::SetUp();
        TKYVConnection& c = module.Connection;
        c.ConnectionStyle = csRemoteServer;
        c.Address = "host.example";
        c.IPPort = 4000;
        c.SerialPort = "COM3";
        c.SerialBPS = "19200";
        c.SerialSettings = "7E1";
        c.Timeout = 1500;
        c.OnlineTimeout = 12000;
        c.Online = true;
        c.PasswordEnabled = false;
        c.MasterAddress = 7;
    }

    TConnectForm& Form() const { return *ConnectForm; }
    // Loads the module and shows the dialog without blocking.
    void Open()
    {
        // The module has to be set before showing: that call fills the controls, and the caption
        // depends on it. Hiding the dialog lets go of the module, so each reopening needs both
        // steps again.
        Form().SetCommModule(&module);
        Form().show();
    }
    void ChooseStyle(int style) { ClickItem(Form().RadioGroup1, style); }
    void ClickRow(int row)
    {
        QTableWidget* grid = Form().StringGrid1;
        // An item view takes mouse events on its viewport, and visualRect() is in viewport
        // coordinates, so the click must go there and not to the table itself.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The two buttons must agree, so one result can stand for both. EXPECT is used because a fatal
    // ASSERT cannot return from a function that gives back a bool.
    bool OkAndTestEnabled() const
    {
        EXPECT_EQ(Form().ButtonOK->isEnabled(), Form().ButtonTest->isEnabled());
        return Form().ButtonOK->isEnabled();
    }

    TKYVCommModule module;
};

// Follows one dialog through loading, the arrow buttons and closing, then shows it again for the
// captions. SetUp does not set ConnectionMode, so the first caption also tells what a new module's
// mode gives.
TEST_F(ConnectFormTest, LoadsTheRecordAndNamesTheConnectionInTheCaption)
{
    module.Connection.PasswordEnabled = true;
    module.Connection.Password = "Secret-77";
    module.Connection.PasswordTrigger = "pw?";
    Open();
    EXPECT_EQ(ToStdString(Form().windowTitle()), "Network connection settings");
    EXPECT_EQ(Text(Form().LabeledEditIPAddress), "host.example");
    EXPECT_EQ(Text(Form().LabeledEditIPPort), "4000");
    EXPECT_EQ(Text(Form().EditSerialPort), "COM3");
    EXPECT_EQ(Text(Form().EditSerialBPS), "19200");
    EXPECT_EQ(Text(Form().EditSerialSettings), "7E1");
    EXPECT_EQ(Text(Form().LabeledEditTimeout), "1500");
    EXPECT_EQ(Text(Form().LabeledEditOnlineTimeout), "12000");
    // The item index follows the style: csRemoteServer is item 1, and csLocalServer is item 0 in
    // the next test. For the online group, item 1 stands for true and item 0 for false.
    EXPECT_EQ(Form().RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(Form().RadioGroupOnline->ItemIndex(), 1);
    EXPECT_TRUE(Form().LabeledEditIPAddress->isEnabled());
    EXPECT_TRUE(Form().CheckBoxPassword->isChecked());
    EXPECT_TRUE(Form().EditPassword->isEnabled()); // the check box's rule ran on loading
    EXPECT_EQ(Form().EditPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Text(Form().EditTrigger), "pw?");
    EXPECT_EQ(GridCell(Form().StringGrid1, 0, 4), "RAW IP Port");
    // The arrows step by 100 within their ranges and write plain numbers.
    Form().UpDown1->ButtonUp->click();
    EXPECT_EQ(Text(Form().LabeledEditTimeout), "1600");
    Form().UpDown1->ButtonDown->click();
    Form().UpDown1->ButtonDown->click();
    EXPECT_EQ(Text(Form().LabeledEditTimeout), "1400");
    Form().UpDown2->SetPosition(29950);
    // A full step from 29950 would give 30050, so the value stops at the upper bound of 30000.
    Form().UpDown2->ButtonUp->click();
    EXPECT_EQ(Text(Form().LabeledEditOnlineTimeout), "30000");
    Form().UpDown1->SetPosition(0);
    // Going down from 0 must still end at 100, the lower bound of this pair of arrows.
    Form().UpDown1->ButtonDown->click();
    EXPECT_EQ(Text(Form().LabeledEditTimeout), "100");
    SaveWidgetPicture(&Form(), "ralmo-connect-form");
    Form().PageControl1->setCurrentIndex(1);
    SaveWidgetPicture(&Form(), "ralmo-connect-form-additional");
    Form().PageControl1->setCurrentIndex(0);
    // Neither OK nor Cancel is pressed, so the release of the module and the clearing of the
    // password must come from hiding itself.
    Form().hide();
    // Closed, the dialog holds neither the module nor its password.
    EXPECT_EQ(Form().GetCommModule(), nullptr);
    EXPECT_TRUE(Form().EditPassword->text().isEmpty());

    struct Case {
        TKYVConnectionMode mode;
        bool withModule;
        const char* caption;
    };
    // The last row has the network mode but no module loaded, and expects the general caption
    // rather than "Network connection settings". This shows that the caption is taken from the
    // loaded module.
    for (const Case& c : {Case{cmOwn, true, "Modem custom connection settings"},
                          Case{static_cast<TKYVConnectionMode>(5), true, "connection settings"},
                          Case{cmNetwork, false, "connection settings"}}) {
        module.Connection.ConnectionMode = c.mode;
        // The hide() before this pass already dropped the module, so skipping the call is enough
        // to show the dialog without one.
        if (c.withModule)
            Form().SetCommModule(&module);
        Form().show();
        EXPECT_EQ(ToStdString(Form().windowTitle()), c.caption);
        Form().hide();
    }
}

TEST_F(ConnectFormTest, StylesDecideWhatIsEnabledAndShown)
{
    struct Case {
        const char* name;
        int style;
        bool serialGiven;
        bool okEnabled;
    };
    // Styles 0 and 1 go through a serial server and need the serial values before OK and Test are
    // allowed. Style 2 goes straight to a TCP port, so missing serial values do not matter there.
    const Case cases[] = {
        {"local server, serial given", 0, true, true},     {"local server, serial missing", 0, false, false},
        {"remote server, serial given", 1, true, true},    {"remote server, serial missing", 1, false, false},
        {"direct port, serial given", 2, true, true},      {"direct port, serial missing", 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the speed is emptied; port and settings stay filled. One missing serial value is
        // therefore enough to disable the buttons.
        module.Connection.SerialBPS = c.serialGiven ? "9600" : "";
        // Each round loads style 1, so styles 0 and 2 are reached by a real change and style 1 by
        // a click on the item already chosen.
        module.Connection.ConnectionStyle = csRemoteServer;
        Open();
        ChooseStyle(c.style);
        EXPECT_EQ(OkAndTestEnabled(), c.okEnabled);
        EXPECT_EQ(Form().LabeledEditIPAddress->isEnabled(), c.style != 0);
        // isVisible() is true only when the parents are shown as well, so this has to run while
        // the dialog is open, before the hide() below.
        for (QWidget* control : std::initializer_list<QWidget*>{Form().StringGrid1, Form().ButtonDetect,
                                                                Form().LabelPorts, Form().LabelPortsDesc})
            EXPECT_EQ(control->isVisible(), c.style != 2) << ToStdString(control->objectName());
        EXPECT_EQ(Form().ButtonPortSettings->isEnabled(), c.style != 2);
        EXPECT_EQ(Form().EditSerialPort->isEnabled(), c.style != 2);
        Form().hide();
    }

    // Style 0 always means this machine, whatever the address field held.
    module.Connection.SerialBPS = "9600";
    Open();
    ChooseStyle(0);
    EXPECT_EQ(Text(Form().LabeledEditIPAddress), "localhost");
    // setText() works even on a disabled edit, so the field now disagrees with the style. OK must
    // store "localhost" because of the style and not copy the field.
    Form().LabeledEditIPAddress->setText("elsewhere");
    Click(Form().ButtonOK);
    EXPECT_EQ(module.Connection.ConnectionStyle, csLocalServer);
    EXPECT_EQ(module.Connection.Address, "localhost");
}

// Hiding the port grid leaves its room to nothing in particular: the labels stay on their edits.
TEST_F(ConnectFormTest, AddressLabelsSitOnTheirEditsInEveryStyleAndSize)
{
    // Both returns must have the same type for the lambda's deduced result, hence the cast of
    // nullptr. A missing label is reported here, and the caller's ASSERT then ends the test before
    // the pointer is used.
    const auto labelled = [this](const char* caption) {
        for (QLabel* label : Form().findChildren<QLabel*>())
            if (Text(label) == caption)
                return label;
        ADD_FAILURE() << "no label " << caption;
        return static_cast<QLabel*>(nullptr);
    };
    Open();
    const QSize designed = Form().size();
    for (const int style : {0, 1, 2}) {
        // The extra 300 pixels give the layout spare height to hand out. With style 2 the grid is
        // hidden and cannot take it, which is when labels could drift from their edits.
        for (const int taller : {0, 300}) {
            SCOPED_TRACE("style " + std::to_string(style) + ", taller by " + std::to_string(taller));
            ChooseStyle(style);
            // Each size is worked out from the designed one, so the heights do not add up from
            // round to round.
            Form().resize(designed + QSize(0, taller));
            // Qt posts layout requests and handles them later. Without delivering them here, the
            // rectangles below could still be those from before the style change.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (const auto& [caption, edit] : {std::pair<const char*, QLineEdit*>{"IP Address", Form().LabeledEditIPAddress},
                                                {"IP Port", Form().LabeledEditIPPort}}) {
                const QLabel* label = labelled(caption);
                ASSERT_NE(label, nullptr);
                // Label and edit may have different parents, so both rectangles are moved into the
                // dialog's coordinates before they are compared.
                const QRect text = ShownTextRect(label).translated(label->mapTo(&Form(), QPoint(0, 0)));
                const QRect editRect(edit->mapTo(&Form(), QPoint(0, 0)), edit->size());
                EXPECT_EQ(text.left(), editRect.left()) << caption;
                EXPECT_GE(editRect.top(), text.bottom()) << caption;
                // QRect::bottom() is the last row inside the rectangle, so touching rectangles
                // differ by 1. Text ending at 40 allows an edit starting anywhere from 40 to 50.
                EXPECT_LE(editRect.top() - text.bottom(), 10) << caption;
                EXPECT_TRUE(ShowsWholeText(label)) << caption;
            }
            if (style == 2 && taller > 0)
                SaveWidgetPicture(&Form(), "ralmo-connect-form-direct-tcp");
        }
    }
    Form().hide();
}

TEST_F(ConnectFormTest, OkStoresEveryFieldAndKeepsTheOthers)
{
    Open();
    Form().LabeledEditIPAddress->setText("10.0.0.9");
    Form().LabeledEditIPPort->setText("6000");
    // SetUp made Online true, so a false value afterwards can only come from this click.
    ClickItem(Form().RadioGroupOnline, 0);
    Form().LabeledEditTimeout->setText("50000"); // typed values are not held to the arrows' range
    Form().LabeledEditOnlineTimeout->setText("250");
    Form().PageControl1->setCurrentIndex(1);
    // A disabled edit ignores key input, so the box must be ticked before the password is typed.
    Form().CheckBoxPassword->click();
    EXPECT_TRUE(Form().EditPassword->isEnabled());
    QTest::keyClicks(Form().EditTrigger, "login:");
    QTest::keyClicks(Form().EditPassword, "Secret-77");
    Click(Form().ButtonOK);
    EXPECT_EQ(Form().result(), QDialog::Accepted);
    const TKYVConnection& c = module.Connection;
    EXPECT_EQ(c.Address, "10.0.0.9");
    EXPECT_EQ(c.IPPort, 6000);
    EXPECT_FALSE(c.Online);
    EXPECT_EQ(c.Timeout, 50000);
    EXPECT_EQ(c.OnlineTimeout, 250);
    EXPECT_TRUE(c.PasswordEnabled);
    EXPECT_EQ(c.PasswordTrigger, "login:");
    EXPECT_EQ(c.Password, "Secret-77");
    EXPECT_EQ(c.MasterAddress, 7); // not the dialog's
    EXPECT_EQ(c.SerialPort, "COM3");
}

// OK with a bad number ends like Cancel: the dialog closes as rejected and the hooks receive the
// message. Storing is all or nothing, so the valid new address must not reach the module either.
TEST_F(ConnectFormTest, PortAndTimeoutTextsThatAreNoValidNumberCancelAndKeepTheModule)
{
    struct Case {
        const char* name;
        const char* port;
        const char* timeout;
        const char* onlineTimeout;
    };
    // Each row has exactly one bad value, so the row's name tells which check failed. Ports must
    // lie in 1 to 65535 and both time-outs must be at least 1; "55x" is refused as a whole, not
    // read as 55.
    const Case cases[] = {
        {"port not a number", "55x", "1000", "1000"}, {"port 0", "0", "1000", "1000"},
        {"port 65536", "65536", "1000", "1000"},      {"port negative", "-1", "1000", "1000"},
        {"timeout not a number", "55555", "", "1000"}, {"timeout 0", "55555", "0", "1000"},
        {"timeout negative", "55555", "-5", "1000"},  {"online timeout 0", "55555", "1000", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Fields(module.Connection);
        Open();
        Form().LabeledEditIPAddress->setText("changed");
        Form().LabeledEditIPPort->setText(c.port);
        Form().LabeledEditTimeout->setText(c.timeout);
        Form().LabeledEditOnlineTimeout->setText(c.onlineTimeout);
        Click(Form().ButtonOK);
        EXPECT_EQ(Form().result(), QDialog::Rejected);
        EXPECT_FALSE(Form().isVisible());
        EXPECT_EQ(Fields(module.Connection), before);
        // back() on an empty list is undefined, so this check must be fatal.
        ASSERT_FALSE(hooks->Texts().empty());
        EXPECT_EQ(hooks->Texts().back(), "Error while setting port values");
    }
    // The bounds themselves are ports and time-outs.
    Open();
    Form().LabeledEditIPPort->setText("65535");
    // 1 is below the arrows' lowest value of 100 and is still stored, because only the arrows keep
    // to that range.
    Form().LabeledEditTimeout->setText("1");
    Click(Form().ButtonOK);
    EXPECT_EQ(Form().result(), QDialog::Accepted);
    EXPECT_EQ(module.Connection.IPPort, 65535);
    EXPECT_EQ(module.Connection.Timeout, 1);
}

TEST_F(ConnectFormTest, GridRowsFillTheSerialFields)
{
    Open();
    QTableWidget* grid = Form().StringGrid1;
    // The header is an ordinary row 0 of the table, so ports start at row 1 and four rows hold
    // three of them.
    grid->setRowCount(4);
    SetGridRow(grid, 1, {"COM1", "closed", "9600", "8N1", "0", "ttyUSB0"});
    SetGridRow(grid, 2, {"COM2", "open", "115200", "8E2", "5002", "ttyS1"});
    ClearGridRow(grid, 3);
    // A click copies columns 0, 2 and 3 into port, speed and settings; row 2 gives COM2, 115200
    // and 8E2. The other columns are not used.
    ClickRow(2);
    EXPECT_EQ(Text(Form().EditSerialPort), "COM2");
    EXPECT_EQ(Text(Form().EditSerialBPS), "115200");
    EXPECT_EQ(Text(Form().EditSerialSettings), "8E2");
    EXPECT_TRUE(OkAndTestEnabled());
    ClickRow(0); // the header row is no port
    EXPECT_EQ(Text(Form().EditSerialPort), "COM2");
    // An empty row clears the port edit. Style 1 needs the serial values, so OK and Test go off
    // until row 1 fills them again.
    ClickRow(3);
    EXPECT_EQ(Text(Form().EditSerialPort), "");
    EXPECT_FALSE(OkAndTestEnabled());
    ClickRow(1);
    EXPECT_EQ(Text(Form().EditSerialSettings), "8N1");
    EXPECT_TRUE(OkAndTestEnabled());

    // Loading selects the row of the record's port and keeps the record's own values.
    module.Connection.SerialPort = "COM2";
    // The current row moves from 1 to 2, yet the speed stays at the record's 19200 and not the
    // row's 115200. Selecting a row while loading must therefore not fill the edits as a click
    // does.
    Form().SetCommModule(&module);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(Text(Form().EditSerialBPS), "19200");
}

TEST_F(ConnectFormTest, SerialSettingsTexts)
{
    TSerialSettingsForm& serial = *SerialSettingsForm;
    struct Case {
        const char* name;
        const char* bps;
        const char* settings;
        int speedIndex;
        const char* gotBps;
        const char* gotSettings;
    };
    // Each row starts from 9600 8N1.
    const Case cases[] = {
        {"listed speed", "19200", "7E2", 5, "19200", "7E2"},
        {"speed not listed", "14400", "8O1", -1, "14400", "8O1"},
        {"no number", "fast", "8m1", 4, "9600", "8M1"},
        {"empty speed", "", "8s2", 4, "9600", "8S2"},
        {"four characters keep the choices", "9600", "7E1x", 4, "9600", "8N1"},
        {"unknown characters choose none", "9600", "9X3", 4, "9600", "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows use the same dialog object. Without this reset, the rows that expect old values
        // to be kept would depend on the row before.
        serial.SetBPS("9600");
        serial.SetSettings("8N1");
        serial.SetBPS(c.bps);
        serial.SetSettings(c.settings);
        EXPECT_EQ(serial.cboSpeed->currentIndex(), c.speedIndex);
        EXPECT_EQ(serial.GetBPS(), c.gotBps);
        EXPECT_EQ(serial.GetSettings(), c.gotSettings);
    }

    // Through the connection dialog: a speed the list lacks survives OK of the serial dialog.
    module.Connection.SerialBPS = "14400";
    Open();
    ModalDriver driver;
    // The action is queued before the click, because the click returns only after the serial
    // dialog has closed.
    driver.Then([](QWidget* window) {
        auto* form = static_cast<TSerialSettingsForm*>(window);
        form->EditSerialPort->setText("COM9");
        // The record is 7E1 and the result must be 7E1 as well, so this fixes entry 2 of the
        // parity list as E.
        form->cboParity->setCurrentIndex(2);
        SaveWidgetPicture(form, "ralmo-serial-settings-form");
        QTest::mouseClick(form->ButtonOK, Qt::LeftButton);
    });
    Click(Form().ButtonPortSettings);
    EXPECT_EQ(driver.Seen().size(), 1u);
    EXPECT_EQ(Text(Form().EditSerialPort), "COM9");
    EXPECT_EQ(Text(Form().EditSerialBPS), "14400");
    EXPECT_EQ(Text(Form().EditSerialSettings), "7E1");
    driver.Then(ModalDriver::ClickButton("ButtonCancel"));
    Click(Form().ButtonPortSettings);
    // Cancel leaves the COM9 that the earlier OK put into the edit; it does not bring back the
    // record's COM3.
    EXPECT_EQ(Text(Form().EditSerialPort), "COM9");
}

// Runs three failures through one open dialog: a refused connect, a wrong kind of host and a
// rejected password. The module is compared with the copy taken before opening, and the password
// is looked for in the label, the trace and the traffic log.
TEST_F(ConnectFormTest, CancelAfterATestOrADetectionLeavesTheModuleAsItWas)
{
    module.Connection.PasswordEnabled = true;
    module.Connection.Password = "Secret-77";
    module.Connection.PasswordTrigger = "pw:";
    const std::string before = Fields(module.Connection);
    // The capture starts before the dialog opens, so that loading the password is covered too.
    TraceCapture trace;
    Open();
    // A direct port that nobody listens on: the connect itself fails.
    ChooseStyle(2);
    Form().LabeledEditIPAddress->setText("127.0.0.1");
    Form().LabeledEditIPPort->setText(QString::number(FreeTcpPort()));
    Click(Form().ButtonTest);
    const std::string failure = Text(Form().LabelTest);
    // "Testing..." is only the text shown in between, so finding it here would mean that the
    // failure never reached the label.
    EXPECT_NE(failure, "Testing...");
    EXPECT_FALSE(failure.empty());
    EXPECT_FALSE(Form().Animate1->Active());
    EXPECT_EQ(Fields(module.Connection), before);
    EXPECT_FALSE(module.IsConnected());

    // A command port that is no serial server: the error box, the grid left as it was.
    CommandPortStandIn::Options options;
    options.greeting = "Welcome\r\n";
    CommandPortStandIn other(options);
    // The detect button is hidden in style 2, so a server style has to be chosen before it can be
    // clicked.
    ChooseStyle(1);
    Form().LabeledEditIPPort->setText(QString::number(other.Port()));
    // A row count set by hand serves as a marker: it would change if a failed detection rebuilt
    // the grid.
    Form().StringGrid1->setRowCount(3);
    Click(Form().ButtonDetect);
    EXPECT_EQ(hooks->Texts().back(), "TIRAX Serial Server not detected");
    EXPECT_EQ(Form().StringGrid1->rowCount(), 3);
    EXPECT_EQ(Fields(module.Connection), before);
    EXPECT_FALSE(module.IsConnected());

    // A host that refuses the password: the label says so without the password.
    CommandPortStandIn::Options login;
    login.password = "other";
    // The same trigger as in the record makes the module answer the prompt, so the login fails on
    // the password and not for want of an answer.
    login.passwordTrigger = "pw:";
    CommandPortStandIn guarded(login);
    Form().LabeledEditIPPort->setText(QString::number(guarded.Port()));
    Click(Form().ButtonTest);
    EXPECT_NE(Text(Form().LabelTest).find("password"), std::string::npos) << Text(Form().LabelTest);

    Click(Form().ButtonCancel);
    EXPECT_EQ(Form().result(), QDialog::Rejected);
    EXPECT_EQ(Fields(module.Connection), before);
    EXPECT_EQ(Text(Form().LabelTest).find("Secret-77"), std::string::npos);
    EXPECT_EQ(trace.Take().find("Secret-77"), std::string::npos);
    for (const std::string& line : module.TrafficLog)
        EXPECT_EQ(line.find("Secret-77"), std::string::npos);
}

TEST_F(ConnectFormTest, DetectionFillsTheGridFromThePortStatus)
{
    CommandPortStandIn server;
    // The quotes around the last field of COM1 do not belong to its value: the grid shows USB
    // serial without them. The empty line ends the reply and gets a grid row of its own.
    server.QueueReply("COM1,closed,9600,8N1,0,\"USB serial\"\r\nCOM2,open,19200,7E1,5002,ttyS0\r\n"
                      "COM3,closed,115200,8N2,0,ttyS1\r\n\r\n");
    module.Connection.IPPort = server.Port();
    module.Connection.Address = "127.0.0.1";
    const std::string before = Fields(module.Connection);
    Open();
    Click(Form().ButtonDetect);
    EXPECT_EQ(server.Commands(), std::vector<std::string>{"portstatus"});
    QTableWidget* grid = Form().StringGrid1;
    // Header, three ports, the empty line that ended the reply, and the last empty row.
    ASSERT_EQ(grid->rowCount(), 6);
    EXPECT_EQ(GridCell(grid, 0, 0), "Port");
    EXPECT_EQ(GridCell(grid, 1, 0), "COM1");
    EXPECT_EQ(GridCell(grid, 1, 5), "USB serial");
    EXPECT_EQ(GridCell(grid, 2, 2), "19200");
    EXPECT_EQ(GridCell(grid, 3, 3), "8N2");
    EXPECT_EQ(GridCell(grid, 4, 0), "");
    EXPECT_EQ(GridCell(grid, 5, 0), "");
    EXPECT_EQ(Fields(module.Connection), before);
    EXPECT_FALSE(module.IsConnected());
    ClickRow(3);
    EXPECT_EQ(Text(Form().EditSerialPort), "COM3");
    SaveWidgetPicture(&Form(), "ralmo-connect-form-detected");
    // Row 3 has the record's port but 115200 and 8N2 instead of 19200 and 7E1, so there are
    // changed edits for Cancel to drop.
    Click(Form().ButtonCancel);
    EXPECT_EQ(Fields(module.Connection), before);
}

// Unlike OK, which reports a bad number through the hooks, these two buttons open a message box
// that names the value.
TEST_F(ConnectFormTest, BadNumbersOnTestOrDetectShowTheErrorBoxAndDoNothingElse)
{
    for (QPushButton* button : {Form().ButtonTest, Form().ButtonDetect}) {
        SCOPED_TRACE(ToStdString(button->objectName()));
        const std::string before = Fields(module.Connection);
        Open();
        // The marker is set after loading. If it survives the click, the test never began, since a
        // running test would overwrite it.
        Form().LabelTest->setText("Not tested yet");
        Form().LabeledEditIPPort->setText("70000");
        // A new driver in each round keeps the count of seen windows at one per button.
        ModalDriver driver;
        driver.Then(ModalDriver::ClickMessageButton(QMessageBox::Ok));
        Click(button);
        ASSERT_EQ(driver.Seen().size(), 1u);
        EXPECT_NE(driver.Seen()[0].text.find("70000"), std::string::npos);
        EXPECT_EQ(Text(Form().LabelTest), "Not tested yet");
        EXPECT_EQ(Fields(module.Connection), before);
        EXPECT_FALSE(module.IsConnected());
        // Hiding drops the 70000, and the next Open() loads the record again for the other button.
        Form().hide();
    }
}

} // namespace
