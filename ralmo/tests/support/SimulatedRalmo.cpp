/*
 * Puts the forms on simulated modems behind the real serial server, with a network whose two model
 * modems carry the serial numbers and addresses of the simulated ones. SetUp starts the road
 * first, then aims the network's module at it and adds Master and Remote. TearDown ends the timer,
 * the forms, the road and the base fixture, in that order.
 */
#include "SimulatedRalmo.h"

#include "KYVCommModule.h"
#include "KyvSimNetwork.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"

#include "ProgressForm.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

void SimulatedRalmoTest::SetUp()
{
    RalmoTest::SetUp();
    Modems.SetRadioDelay(0);
    Modems.SetValueText(kAttachedModem, KyvSimSerialNumber, "SN-ATTACHED");
    Modems.SetValueText(kRadioModem, KyvSimSerialNumber, "SN-RADIO");
    // The server's program folder replaces the fixture's.
    Road = std::make_unique<TLocalServerRoad>();
    Road->WriteSettings(config->TiraxFolder(), "", Modems.StartPty());
    Network = System().AddNetwork(true);
    Network->SetName("North");
    Road->AimAt(*Network->GetCommModule());
    Network->GetCommModule()->Connection.Timeout = 2000;
    Master = ModelModem("SN-ATTACHED", "Alpha", kAttachedModem);
    Remote = ModelModem("SN-RADIO", "Beta", kRadioModem);
    // A report waiting for Ok would hold up a test, so this timer presses the button once it is
    // enabled.
    ProgressOk = new QTimer;
    QObject::connect(ProgressOk, &QTimer::timeout, [] {
        if (ProgressForm != nullptr && ProgressForm->isVisible() && ProgressForm->OkButton()->isEnabled())
            ProgressForm->OkButton()->click();
    });
    ProgressOk->start(20);
}

void SimulatedRalmoTest::TearDown()
{
    // The timer goes before the forms it looks at.
    delete ProgressOk;
    DestroyForms(); // joins the test threads while the server still answers
    Road.reset();
    RalmoTest::TearDown();
}

TMModem* SimulatedRalmoTest::ModelModem(const std::string& serial, const std::string& name, uint16_t address)
{
    TMModem* modem = Network->NewModem(true);
    modem->SetSerial(serial);
    modem->SetName(name);
    modem->SetAddress(address);
    return modem;
}

bool SimulatedRalmoTest::WaitFor(const std::function<bool()>& condition)
{
    // Events keep running during the wait; after 20000 ms the result is false if the condition
    // still fails.
    return QTest::qWaitFor(condition, 20000);
}
