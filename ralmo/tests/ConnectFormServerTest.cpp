// The connection dialog on the user's road: a real serial server started hidden, serving
// simulated modems on a pseudo-terminal as COM1.
#include "ConnectForm.h"
#include "FormControls.h"
#include "KYVCommModule.h"
#include "KyvSimulator.h"
#include "Latin1.h"
#include "LocalServerRoad.h"
#include "ProcessTools.h"
#include "support/DialogTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

std::string Fields(const TKYVConnection& c)
{
    return std::to_string(c.ConnectionStyle) + "|" + c.Address + "|" + std::to_string(c.IPPort) + "|" + c.SerialPort +
           "|" + c.SerialBPS + "|" + c.SerialSettings + "|" + std::to_string(c.Timeout) + "|" +
           std::to_string(c.LinkOnly);
}

class ConnectFormServerTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        Modems.SetRadioDelay(0);
    }
    void TearDown() override
    {
        ConnectForm->hide();
        Road.reset();
        DialogTest::TearDown();
    }
    // The server's settings map COM1 to the simulator's line; the module aims at it.
    void StartRoad()
    {
        Road = std::make_unique<TLocalServerRoad>();
        Road->WriteSettings(config->TiraxFolder(), "", Modems.StartPty());
        Road->AimAt(module);
        module.Connection.Timeout = 3000;
    }
    void Open()
    {
        ConnectForm->SetCommModule(&module);
        ConnectForm->show();
    }
    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static std::string TestLabel() { return ToStdString(ConnectForm->LabelTest->text()); }

    TKyvSimulator Modems;
    std::unique_ptr<TLocalServerRoad> Road;
    TKYVCommModule module;
};

TEST_F(ConnectFormServerTest, DetectSerialPortsFillsTheGridFromTheServersPortStatus)
{
    StartRoad();
    const std::string before = Fields(module.Connection);
    Open();
    Click(ConnectForm->ButtonDetect);
    EXPECT_GT(Road->ServerPid(), 0);
    QTableWidget* grid = ConnectForm->StringGrid1;
    // The header, the server's one port, the empty line that ended its answer, the last empty row.
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(GridCell(grid, 0, 0), "Port");
    EXPECT_EQ(GridCell(grid, 1, 0), "COM1");
    EXPECT_FALSE(GridCell(grid, 1, 2).empty());
    EXPECT_FALSE(GridCell(grid, 1, 3).empty());
    EXPECT_EQ(GridCell(grid, 2, 0), "");
    EXPECT_EQ(GridCell(grid, 3, 0), "");
    EXPECT_EQ(Fields(module.Connection), before);
    EXPECT_FALSE(module.IsConnected());
    EXPECT_EQ(Driver().Unexpected(), 0);
    SaveWidgetPicture(ConnectForm, "ralmo-connect-form-server-ports");
}

TEST_F(ConnectFormServerTest, TestConnectionReadsTheAttachedModem)
{
    StartRoad();
    const std::string before = Fields(module.Connection);
    Open();
    Click(ConnectForm->ButtonTest);
    EXPECT_EQ(TestLabel(), "Detected modem, serial number: " + Modems.GetValueText(1, KyvSimSerialNumber) +
                               ", name: " + Modems.GetValueText(1, KyvSimModemName));
    EXPECT_EQ(Fields(module.Connection), before);
    EXPECT_FALSE(module.IsConnected());
    SaveWidgetPicture(ConnectForm, "ralmo-connect-form-tested");

    // A port the server does not have: the failure in the label, the module as it was.
    ConnectForm->EditSerialPort->setText("COM7");
    Click(ConnectForm->ButtonTest);
    EXPECT_FALSE(TestLabel().starts_with("Detected modem"));
    EXPECT_FALSE(TestLabel().empty());
    EXPECT_NE(TestLabel(), "Testing...");
    EXPECT_EQ(Fields(module.Connection), before);
    EXPECT_FALSE(module.IsConnected());
    Click(ConnectForm->ButtonCancel);
    EXPECT_EQ(Fields(module.Connection), before);
}

TEST_F(ConnectFormServerTest, AServerThatIsNotRunningGivesTheErrorBox)
{
    // No server runs, and the program's folder has none to start.
    const TProcessListSource previous = SetProcessListSource([] { return TProcessList{}; });
    module.Connection.ConnectionStyle = csLocalServer;
    module.ServerStartWait = 200;
    const std::string before = Fields(module.Connection);
    Open();
    Driver().Then(ModalDriver::ClickMessageButton(QMessageBox::Ok));
    Click(ConnectForm->ButtonDetect);
    ASSERT_EQ(Driver().Seen().size(), 1u);
    EXPECT_NE(Driver().Seen()[0].text.find("portova"), std::string::npos) << Driver().Seen()[0].text;
    EXPECT_EQ(Fields(module.Connection), before);
    EXPECT_FALSE(module.IsConnected());
    SetProcessListSource(previous);
}

} // namespace
