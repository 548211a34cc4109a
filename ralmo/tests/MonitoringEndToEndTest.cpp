// From the configuration program to the monitoring engine: a system whose monitoring settings are
// made in the view and its dialogs, saved as a system file, opened and polled by the engine
// against simulated modems; a trigger on a simulated value runs its write-to-file action.
#include "ActionForm.h"
#include "FormSetupMain.h"
#include "FrameMonitoringSystemView.h"
#include "KYVCommModule.h"
#include "KYVIdentifiers.h"
#include "KyvSimulator.h"
#include "Latin1.h"
#include "MMLogEntry.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "MonitoringCore.h"
#include "TriggerForm.h"
#include "support/DialogFixture.h"
#include "support/RalmoFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <filesystem>
#include <fstream>

namespace {

using MonitoringEndToEndTest = RalmoTest;

// A file that does not exist yet reads as an empty string: the stream fails to open and both
// iterators are then the end. The wait below relies on this, since it reads the output before the
// action has written it.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(MonitoringEndToEndTest, SettingsMadeInTheDialogsRunInTheEngine)
{
    TKyvSimulator sim;
    sim.SetRadioDelay(0);
    // The returned port goes into the connection's address below, so the test depends on no fixed
    // port number.
    const uint16_t port = sim.StartTcp(0);
    // The value belongs to address 2, which the second modem gets below. With the trigger's
    // threshold of 0, 1380 is enough to fire it.
    sim.SetValueText(2, VoltageKyvId, "1380");

    TMNetwork& network = AddNetwork("North", 2);
    network.GetModem(0)->SetAddress(1);
    network.GetModem(1)->SetAddress(2);
    TKYVConnection& connection = network.GetCommModule()->Connection;
    connection.ConnectionStyle = csDirectPort;
    connection.SetFromAddressText("127.0.0.1:" + std::to_string(port));

    TMMonitoringSystemView& view = *Main().MMonitoringSystemView1;
    view.SetSubject("");
    QListWidget* parameters = view.CheckListBoxParameters;
    // Ticking the box is the whole edit: the view rebuilds the poll list from it. One parameter on
    // two modems gives the two items expected next.
    for (int i = 0; i < parameters->count(); ++i)
        if (ToStdString(parameters->item(i)->text()) == TKYVIdentifiers::GetIdName(VoltageKyvId))
            parameters->item(i)->setCheckState(Qt::Checked);
    ASSERT_EQ(System().GetMonitoringSettings().PollList.size(), 2u);

    const std::string output = programFolder->Path() + "/fired.txt";
    ModalDriver driver;
    // The steps are queued before the button is clicked, because the click opens a modal dialog
    // and returns only when that dialog has closed.
    driver.Then([&](QWidget*) {
        ActionForm->PageControl1->setCurrentWidget(ActionForm->TabSheetWriteToFile);
        ActionForm->LabeledEditName->setText("Note it");
        ActionForm->LabeledEditFilename->setText(ToQString(output));
        ActionForm->LabeledEditOutput->setText("$ModemName$ fired");
        ActionForm->ButtonOK->click();
    });
    view.ButtonAddAction->click();
    ASSERT_EQ(System().GetMonitoringSettings().ActionList.size(), 1u);

    driver.Then([&](QWidget*) {
        TriggerForm->EditName->setText("High voltage");
        const int type = TriggerForm->ComboBoxType->findText("is greater than");
        TriggerForm->ComboBoxType->setCurrentIndex(type);
        // Qt does not emit activated when the index is set from code, so the test emits it to run
        // what a user's choice would run.
        emit TriggerForm->ComboBoxType->activated(type);
        TriggerForm->EditThreshold->setText("0");
        TriggerForm->EditKYVID->setText(ToQString(TKYVIdentifiers::GetIdName(VoltageKyvId)));
        TriggerForm->RadioScope[2]->click();
        TriggerForm->ComboBoxTargetModem->setCurrentIndex(1);
        TriggerForm->CheckListBoxAction->item(0)->setCheckState(Qt::Checked);
        TriggerForm->ButtonOK->click();
        // A refused entry leaves the dialog open and would keep the click on ButtonAddTrigger from
        // returning. Closing it lets the size check on TriggerList fail instead.
        if (TriggerForm->isVisible())
            TriggerForm->reject();
    });
    view.ButtonAddTrigger->click();
    ASSERT_EQ(System().GetMonitoringSettings().TriggerList.size(), 1u);
    EXPECT_EQ(driver.Unexpected(), 0);

    // The engine's daily logs go to the test's folder.
    System().GetMonitoringSettings().SetLogDir(programFolder->Path() + "/");
    const std::string path = programFolder->Path() + "/north.vrx";
    ASSERT_TRUE(Main().SaveSystemAs(&System(), path));

    TMonitoringCore core;
    // The engine works from the saved file, not from the objects of the main window, so a setting
    // that is lost in saving shows up here.
    core.OpenSystemFile(path);
    ASSERT_EQ(core.Settings.PollList.size(), 2u);
    ASSERT_EQ(core.Settings.TriggerList.size(), 1u);
    // The delays of the file are whole seconds; the test does not wait for them.
    core.Settings.MsgDelay = 0;
    core.Settings.CycleDelay = 0;
    core.SetMonitoring(true);
    // The condition itself drives the engine by processing its queue, while qWaitFor handles Qt
    // events between the calls. The wait ends as soon as the text appears, or fails after 20
    // seconds.
    const bool fired = QTest::qWaitFor(
        [&] {
            core.ProcessQueue();
            return ReadFile(output).find("M2 fired") != std::string::npos;
        },
        20000);
    core.SetMonitoring(false);
    EXPECT_TRUE(fired) << "the action's file holds: " << ReadFile(output);
    EXPECT_EQ(ReadFile(output).find("M1"), std::string::npos) << "the trigger is for M2 only";
    size_t requests = 0;
    for (const TKyvSimLogEntry& entry : sim.Log().Entries())
        requests += entry.Event == TKyvSimEvent::Received ? 1 : 0;
    // Two poll items need at least two requests. The count is a lower bound because the engine may
    // have begun another round before it was stopped.
    EXPECT_GE(requests, 2u);
}

} // namespace
