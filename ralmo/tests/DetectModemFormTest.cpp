// "Unknown Modem Found": the dialog through its controls, and the network's detection of the
// modem on its port opening it, against simulated modems on a TCP frame port.
#include "DetectModemForm.h"
#include "FormControls.h"
#include "FormSetupMain.h"
#include "KYVCommModule.h"
#include "KyvSimulator.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "ProgressForm.h"
#include "support/DialogTest.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace {

// Drives the modal dialog by its own controls and through the network's detection of an unknown
// modem. A test queues a handler with Driver().Then before the call that blocks in the dialog, the
// handler works the controls, and the checks after the call read what the form has kept. The base
// fixture gives the network modems with predictable serial numbers; the derived one adds a
// simulated modem on a local TCP port. Both work on the global DetectModemForm, so fields left by
// one showing are still there at the next.
class DetectModemFormTest : public DialogTest {
protected:
    TDetectModemForm& Form() const { return *DetectModemForm; }
    // The network's modems M1..Mn with serial numbers SN-1..SN-n.
    TMNetwork& Network(int modems)
    {
        TMNetwork& network = AddNetwork("Net", modems);
        for (int i = 0; i < modems; ++i)
            network.GetModem(i)->SetSerial("SN-" + std::to_string(i + 1));
        network.GetCommModule()->Connection.Address = "relay.example";
        return network;
    }
    // Blocks in exec() until the dialog closes, so the handler that closes it has to be queued
    // first. The network is handed over at each showing because the form resets it to null on
    // closing.
    int Show(TMNetwork* network, const std::string& serial)
    {
        Form().Network = network;
        Form().SetSerialNumber(serial);
        return Form().exec();
    }
    // Row 0 is the header row, so row n stands for modem Mn, which is GetModem(n - 1). The click
    // goes to the viewport because visualRect() gives viewport coordinates.
    static void ClickRow(int row)
    {
        QTableWidget* grid = DetectModemForm->StringGrid1;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    }

};

TEST_F(DetectModemFormTest, ListsTheModemsAndUsesTheChosenOne)
{
    TMNetwork& network = Network(3);
    Driver().Then([&network](QWidget* window) {
        auto& form = *static_cast<TDetectModemForm*>(window);
        EXPECT_EQ(ToStdString(form.windowTitle()), "Unknown Modem Found");
        EXPECT_EQ(ToStdString(form.LabelNewModem->text()), "New modem was found in relay.example");
        EXPECT_EQ(ToStdString(form.LabelSerial->text()), "SN-NEW");
        // The header is an ordinary grid row: 1 + 3 modems = 4 rows.
        ASSERT_EQ(form.StringGrid1->rowCount(), 4);
        EXPECT_EQ(GridCell(form.StringGrid1, 0, 1), "Serial Number");
        EXPECT_EQ(GridCell(form.StringGrid1, 2, 0), "M2");
        EXPECT_EQ(GridCell(form.StringGrid1, 3, 1), "SN-3");
        // The first modem is already current on opening, which is why OK is enabled before any
        // click.
        EXPECT_EQ(form.StringGrid1->currentRow(), 1);
        EXPECT_TRUE(form.ButtonOK->isEnabled());
        SaveWidgetPicture(&form, "ralmo-detect-modem-form");
        ClickRow(3);
        QTest::mouseClick(form.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(Show(&network, "SN-NEW"), QDialog::Accepted);
    // The handler clicked row 3, hence index 2.
    EXPECT_EQ(Form().SelectedModem, network.GetModem(2));
    EXPECT_FALSE(Form().AddNewModem);
    EXPECT_EQ(Form().Network, nullptr); // forgotten on closing

    // A double click on a row chooses it too; one on the header row does nothing.
    Driver().Then([](QWidget* window) {
        QTableWidget* grid = DetectModemForm->StringGrid1;
        // Emitting the signal by hand does not move the current cell as a real double click would,
        // so the cell is set first.
        grid->setCurrentCell(0, 0);
        emit grid->cellDoubleClicked(0, 0);
        EXPECT_TRUE(window->isVisible());
        grid->setCurrentCell(2, 0);
        emit grid->cellDoubleClicked(2, 0);
        // exec() would not return while the dialog stays open, so the failure is recorded and the
        // window closed by hand to let the test end.
        if (window->isVisible()) {
            ADD_FAILURE() << "a double click on a modem did not close the dialog";
            window->close();
        }
    });
    EXPECT_EQ(Show(&network, "SN-NEW"), QDialog::Accepted);
    EXPECT_EQ(Form().SelectedModem, network.GetModem(1));

    // The close box cancels whatever was chosen; the serial number stays until the next one.
    Driver().Then([](QWidget* window) {
        ClickRow(1);
        window->close();
    });
    EXPECT_EQ(Show(&network, "SN-OTHER"), QDialog::Rejected);
    EXPECT_EQ(ToStdString(Form().LabelSerial->text()), "SN-OTHER");
    EXPECT_EQ(Driver().Unexpected(), 0);
}

TEST_F(DetectModemFormTest, ANetworkWithoutModemsCanOnlyAddOne)
{
    TMNetwork& network = Network(0);
    Driver().Then([](QWidget* window) {
        auto& form = *static_cast<TDetectModemForm*>(window);
        // Without modems the grid still has one blank row under the header, 1 + 1 = 2, and no
        // modem that OK could accept.
        EXPECT_EQ(form.StringGrid1->rowCount(), 2);
        EXPECT_EQ(GridCell(form.StringGrid1, 1, 0), "");
        EXPECT_FALSE(form.ButtonOK->isEnabled());
        QTest::mouseClick(form.ButtonNew, Qt::LeftButton);
    });
    // Only a non-null marker, not a real modem. It makes the null check below meaningful: the
    // dialog itself has to clear a choice left from before.
    Form().SelectedModem = reinterpret_cast<TMModem*>(&network); // anything from before
    EXPECT_EQ(Show(&network, "SN-NEW"), QDialog::Accepted);
    EXPECT_TRUE(Form().AddNewModem);
    EXPECT_EQ(Form().SelectedModem, nullptr);
}

// The network's detection asks through the main window when the port's modem is unknown.
class NetworkDetectionTest : public DetectModemFormTest {
protected:
    void SetUp() override
    {
        DetectModemFormTest::SetUp();
        simulator.SetRadioDelay(0);
        network = &Network(2);
        TKYVConnection& connection = network->GetCommModule()->Connection;
        connection.ConnectionStyle = csDirectPort;
        connection.Address = "127.0.0.1";
        // The port is the value returned by StartTcp, so the simulator has to be started before
        // the connection is used.
        connection.IPPort = simulator.StartTcp(0);
        connection.Timeout = 2000;
        // Differs from SN-1 and SN-2, so the detection matches no modem of the network and has to
        // ask.
        simulator.SetValueText(1, KyvSimSerialNumber, "SN-HARDWARE");
        // The detection's report waits for the progress window's Ok.
        pressOk = std::make_unique<QTimer>();
        // DetectModem blocks the test body, so the button is pressed from a timer that runs in the
        // nested event loops. Ticks that find the window hidden or the button disabled do nothing.
        QObject::connect(pressOk.get(), &QTimer::timeout, [] {
            if (ProgressForm->isVisible() && ProgressForm->OkButton()->isEnabled())
                QTest::mouseClick(ProgressForm->OkButton(), Qt::LeftButton);
        });
        pressOk->start(20);
    }

    void TearDown() override
    {
        // The timer goes first, so no tick can reach ProgressForm while the base class tears down.
        pressOk.reset();
        DetectModemFormTest::TearDown();
    }

    TKyvSimulator simulator;
    TMNetwork* network = nullptr;
    std::unique_ptr<QTimer> pressOk;
};

TEST_F(NetworkDetectionTest, UseSelectedAssociatesTheHardware)
{
    Driver().Then([](QWidget*) {
        EXPECT_EQ(ToStdString(DetectModemForm->LabelSerial->text()), "SN-HARDWARE");
        ClickRow(2);
        QTest::mouseClick(DetectModemForm->ButtonOK, Qt::LeftButton);
    });
    // Row 2 is M2. The detection returns the ID of the modem chosen, whose SN-2 is replaced by the
    // hardware's number while the number of modems stays 2.
    EXPECT_EQ(network->DetectModem(""), network->GetModem(1)->GetID());
    EXPECT_EQ(network->GetModem(1)->GetSerial(), "SN-HARDWARE");
    EXPECT_EQ(network->GetModemCount(), 2);
    EXPECT_EQ(Driver().Seen().size(), 1u);
    // Neither the network nor the chosen modem stays with the dialog.
    EXPECT_EQ(DetectModemForm->Network, nullptr);
    EXPECT_EQ(DetectModemForm->SelectedModem, nullptr);
}

TEST_F(NetworkDetectionTest, AddToNetworkAddsAModem)
{
    Driver().Then(ModalDriver::ClickButton("ButtonNew"));
    const std::string id = network->DetectModem("");
    ASSERT_EQ(network->GetModemCount(), 3);
    // The added modem comes last, at index 2, so the indexes of M1 and M2 still hold.
    EXPECT_EQ(network->GetModemByID(id), network->GetModem(2));
    EXPECT_EQ(network->GetModem(2)->GetSerial(), "SN-HARDWARE");
    EXPECT_EQ(network->GetModem(0)->GetSerial(), "SN-1");
}

TEST_F(NetworkDetectionTest, TheCloseBoxAddsNothing)
{
    Driver().Then(ModalDriver::CloseWindow());
    // An empty ID is the answer to a cancelled detection, which also leaves the connection closed.
    EXPECT_EQ(network->DetectModem(""), "");
    EXPECT_EQ(network->GetModemCount(), 2);
    EXPECT_EQ(network->GetModem(0)->GetSerial(), "SN-1");
    EXPECT_EQ(network->GetModem(1)->GetSerial(), "SN-2");
    EXPECT_FALSE(network->GetCommModule()->IsConnected());
}

} // namespace
