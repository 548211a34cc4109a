/*
 * Tests how several clients share one serial port. Each TCommPortMuxer stands for one client, and
 * muxers with the same port name find one common TCommPortHolder in a list that has its own lock.
 * The holder counts its clients, and its separate Lock is held for an exchange on the line. The
 * tests judge the outcome by status texts, the server log, the recorded client output and the
 * bytes on two pseudo-terminals.
 */
#include "CommPortMuxer.h"

#include "SerialDevicePty.h"
#include "support/PortovaTestDoubles.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// COM3 and COM4 are pseudo-terminals; every other port has no device.
class SharedPorts : public testing::Test {
protected:
    // Joins the port's holder without opening the port. The pause of 0 lets a failing open run
    // through its tries at once.
    std::unique_ptr<TCommPortMuxer> Use(const std::string& portName, int keepOpenSeconds = 0)
    {
        auto muxer = std::make_unique<TCommPortMuxer>(portName, &Client, 300, keepOpenSeconds);
        muxer->OpenRetryPauseMs = 0;
        return muxer;
    }

    std::unique_ptr<TCommPortMuxer> Open(const std::string& settings, int keepOpenSeconds = 0)
    {
        auto muxer = Use(settings.substr(0, settings.find(',')), keepOpenSeconds);
        muxer->ApplySettings(settings);
        EXPECT_TRUE(muxer->OpenShared()) << settings;
        return muxer;
    }

    // The list is locked for the lookup only. The pointer stays good only while a client or the
    // keep-open time keeps the holder in the list.
    static TCommPortHolder* Holder(const std::string& portName)
    {
        TMCSAutoReleaser listLock(&HolderListLock());
        return FindHolder(portName);
    }

    static size_t HolderCount()
    {
        TMCSAutoReleaser listLock(&HolderListLock());
        return holder_vector().size();
    }

    bool LogHas(const std::string& line) const
    {
        const auto lines = Scope.Log->Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // The lines come before Scope, which needs their device paths. Muxers point to Client and are
    // local to the tests, so they are gone before it.
    SerialDevicePty Line3;
    SerialDevicePty Line4;
    TServerScope Scope {{{"COM3", Line3.DevicePath()}, {"COM4", Line4.DevicePath()}}};
    TRecordingClient Client;
};

TEST_F(SharedPorts, ClientsOfOnePortShareItsHolderAndFirstSettings)
{
    auto first = Open("COM3,9600,8N1,0");
    EXPECT_EQ(Holder("COM3")->GetPortStatus().StatusText, "Open");
    auto second = Open("COM3,19200,7E2");
    EXPECT_EQ(first->GetHolder(), second->GetHolder());
    EXPECT_EQ(HolderCount(), 1u);
    const TPortStatus status = Holder("COM3")->GetPortStatus();
    EXPECT_EQ(status.StatusText, "Open_x2");
    EXPECT_EQ(status.BaudRate, "9600");
    EXPECT_EQ(status.Settings, "8N1");
    EXPECT_EQ(first->GetOpenedText(), "COM3,9600,8N1");
    // The second client keeps its own texts: the port was open already.
    EXPECT_EQ(second->GetOpenedText(), "COM3,19200,7E2");
    // Joining already counts as a client, before any open: the status goes from x2 to x3.
    auto third = Use("COM3");
    EXPECT_EQ(Holder("COM3")->GetPortStatus().StatusText, "Open_x3");
    third.reset();
    second.reset();
    EXPECT_EQ(Holder("COM3")->GetPortStatus().StatusText, "Open");
}

TEST_F(SharedPorts, OpeningTurnsTheSettingsTextsIntoThePortsSettings)
{
    const struct {
        std::string BaudRate, Settings, Opened;
        int Bps, DataBits;
        SerialParity Parity;
        SerialStopBits StopBits;
    } cases[] = {
        {"9600", "8N1", "COM3,9600,8N1", 9600, 8, SerialParity::None, SerialStopBits::One},
        {"19200", "7e2", "COM3,19200,7E2", 19200, 7, SerialParity::Even, SerialStopBits::Two},
        {"9", "8o1.5", "COM3,115200,8O1.5", 115200, 8, SerialParity::Odd, SerialStopBits::OnePointFive},
        {"12345", "x", "COM3,9600,8N1", 9600, 8, SerialParity::None, SerialStopBits::One},
        {"", "", "COM3,9600,8N1", 9600, 8, SerialParity::None, SerialStopBits::One},
    };
    // The muxer ends with each round and keeps nothing open, so the port closes and the next case
    // opens it with its own settings. Otherwise the first settings would stay in force.
    for (const auto& c : cases) {
        auto muxer = Use("COM3");
        // The port opened is the holder's, whatever name the settings give.
        muxer->ApplySettings("COM4," + c.BaudRate + "," + c.Settings);
        ASSERT_TRUE(muxer->OpenShared()) << c.Opened;
        EXPECT_EQ(muxer->GetOpenedText(), c.Opened);
        const SerialSettings& device = muxer->GetHolder()->GetPort()->DCB();
        EXPECT_EQ(device.BaudRate, c.Bps) << c.Opened;
        EXPECT_EQ(device.DataBits, c.DataBits) << c.Opened;
        EXPECT_EQ(device.Parity, c.Parity) << c.Opened;
        EXPECT_EQ(device.StopBits, c.StopBits) << c.Opened;
    }
    // A client that applies no settings at all opens 9600 8N1.
    auto raw = Use("COM4");
    ASSERT_TRUE(raw->OpenShared());
    EXPECT_EQ(raw->GetOpenedText(), "COM4,9600,8N1");
}

TEST_F(SharedPorts, SettingsNeedThreeItems)
{
    auto muxer = Use("COM3");
    try {
        muxer->ApplySettings("COM3,9600");
        FAIL() << "no failure";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.Message, "Invalid nbr of port settings");
    }
    // Quote marks around an item are dropped, and items after the third do not change the text.
    muxer->ApplySettings("COM3,\"19200\",8E1,4001,more");
    EXPECT_EQ(muxer->GetOpenedText(), "COM3,19200,8E1");
}

TEST_F(SharedPorts, NamesOtherThanComOneTo255OpenNothing)
{
    // The number must be 1 to 255 without leading zeros, and letter case, spaces and trailing
    // characters count.
    for (const std::string name : {"XYZ", "com3", "COM", "COM0", "COM03", "COM256", "COM3 ", "COM-3", "COM1x"}) {
        auto muxer = Use(name);
        // Such a name gets no holder, so the open fails without any "try" line to the client.
        EXPECT_EQ(muxer->GetHolder(), nullptr) << name;
        EXPECT_FALSE(muxer->OpenShared()) << name;
    }
    EXPECT_EQ(HolderCount(), 0u);
    EXPECT_EQ(Client.Output(), "");
    EXPECT_EQ(PortNumberFromName("COM255"), 255);
    EXPECT_EQ(PortNumberFromName("COM1"), 1);
}

TEST_F(SharedPorts, APortThatWillNotOpenIsTriedFiveTimesAndStaysForALaterClient)
{
    auto muxer = Use("COM200");
    muxer->OpenRetryPauseMs = 40;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(muxer->OpenShared());
    // Five tries have four pauses between them, so at least 4 * 40 = 160 ms pass.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 4 * 40ms);
    EXPECT_EQ(Client.Lines(), (std::vector<std::string> {"opening... try 1 of 5", "opening... try 2 of 5",
                                                          "opening... try 3 of 5", "opening... try 4 of 5",
                                                          "opening... try 5 of 5"}));
    EXPECT_EQ(Holder("COM200")->GetPortStatus().StatusText, "Closed");

    // The port number gets a device only now. The first client still counts although its open
    // failed, hence x2 after the second one succeeds.
    InstallComDeviceMap(std::make_shared<TFixedComDeviceMap>(std::map<std::string, std::string> {{"COM200", Line3.DevicePath()}}));
    auto later = Use("COM200");
    EXPECT_TRUE(later->OpenShared());
    EXPECT_EQ(Holder("COM200")->GetPortStatus().StatusText, "Open_x2");
}

TEST_F(SharedPorts, TheLastClientClosesThePortUnlessItIsKeptOpen)
{
    auto closing = Open("COM3,9600,8N1");
    closing.reset();
    EXPECT_EQ(Holder("COM3"), nullptr);
    EXPECT_TRUE(LogHas("Com Port COM3 Closed"));

    // With a keep-open time the holder outlives its clients: after both leave it stays listed with
    // a count of 0 and its port open.
    auto kept = Open("COM4,9600,8N1", 15);
    // A holder keeps the countdown it was created with.
    auto joining = Open("COM4,9600,8N1", 0);
    EXPECT_EQ(Holder("COM4")->Countdown, 15);
    kept.reset();
    joining.reset();
    ASSERT_NE(Holder("COM4"), nullptr);
    EXPECT_EQ(Holder("COM4")->GetPortStatus().StatusText, "Open_x0");
    EXPECT_TRUE(Holder("COM4")->GetPort()->IsOpen());
    EXPECT_FALSE(LogHas("Com Port COM4 Closed"));

    // A client that comes back finds it open.
    auto back = Use("COM4");
    EXPECT_TRUE(back->OpenShared());
    EXPECT_EQ(Holder("COM4")->GetPortStatus().StatusText, "Open");
}

// While one client holds its port for an exchange, other ports open, clients join and leave the
// busy port and its status is read; only the busy port's next exchange waits.
TEST_F(SharedPorts, AnExchangeHoldsOnlyItsOwnPort)
{
    auto busy = Open("COM3,9600,8N1");
    // Joins before the lock is taken, so that later only its exchange can be held up, not its
    // joining.
    auto waiting = Use("COM3");
    std::promise<void> held;
    std::promise<void> release;
    std::thread exchange([&] {
        TMCSAutoReleaser lock(&busy->GetHolder()->Lock);
        held.set_value();
        release.get_future().wait();
    });
    // Waits until the thread really has the lock; without this the other clients might run before
    // the port is busy.
    held.get_future().wait();

    // Runs on its own thread, so that a client that blocks shows up as a missed 5 s limit and does
    // not hang the test. With busy and waiting already joined, the extra client makes three.
    auto others = std::async(std::launch::async, [&] {
        auto other = Use("COM4");
        EXPECT_TRUE(other->OpenShared());
        auto joining = Use("COM3");
        EXPECT_TRUE(joining->OpenShared());
        EXPECT_EQ(Holder("COM3")->GetPortStatus().StatusText, "Open_x3");
        joining.reset();
        return Holder("COM3")->GetPortStatus().StatusText;
    });
    const bool othersDone = others.wait_for(5s) == std::future_status::ready;
    auto nextExchange = std::async(std::launch::async, [&] { waiting->RunKyvTextCommand("kyv\r\nget\r\n1.650\r\n"); });
    // The exchange has been started, but no byte may appear within 200 ms while the lock is held.
    const std::string sentWhileHeld = Line3.Receive(1, 200);
    // The release must come before the results are fetched, since the next exchange cannot end
    // until the lock is free.
    release.set_value();
    exchange.join();
    EXPECT_TRUE(othersDone);
    EXPECT_EQ(others.get(), "Open_x2");
    EXPECT_EQ(sentWhileHeld, "");
    EXPECT_EQ(Line3.Receive(1, 2000), "\x02");
    // The line gives no answer, so the exchange ends in a time-out. The client's output is
    // complete only after this get.
    nextExchange.get();
    EXPECT_EQ(Client.Lines(), (std::vector<std::string> {"error Modem timeout"}));
}

} // namespace
