// The radio test window against simulated modems through the real serial server.
#include "KyvSimNetwork.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "PingForm.h"
#include "support/SimulatedRalmo.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <regex>

namespace {

// Runs the radio tests of the shared PingForm against simulated modems and checks the displayed
// lines, the log and the end of the worker thread. SetUp hands the form the fixture's network,
// lets it prepare and shows it; a test then presses a button and, where a thread is at work, waits
// for TestEnded before reading the final result. The log also holds lines that the display leaves
// out, so some checks read GetLog instead. Several tests cover runs that end inside the click
// without starting a thread.
class RadioTestsServerTest : public SimulatedRalmoTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the form is given the fixture's Network right after
        // it.
        SimulatedRalmoTest::SetUp();
        Form().SetNetwork(Network);
        ASSERT_TRUE(Form().PrepareForNetwork());
        Form().show();
    }
    static TPingForm& Form() { return *PingForm; }
    // The display's lines without the progress marks that the timer appends.
    static std::vector<std::string> Shown()
    {
        std::vector<std::string> lines;
        for (std::string line : Form().DisplayLines()) {
            // "Reply**" becomes "Reply". A line made up only of marks becomes empty but still
            // counts as a line.
            while (!line.empty() && line.back() == '*')
                line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    static std::string ShownText() { return ToStdString(Form().MemoState->toPlainText()); }
    static bool Has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    void Ping(const char* address, const char* count)
    {
        // ButtonPing also stops a running ping, so this helper starts a test only when none is
        // running.
        Form().EditAddress->setText(address);
        Form().LabeledEditCount->setText(count);
        Form().ButtonPing->click();
    }
    // Looks at the thread count as well as the running flag, so a wait on it does not end while a
    // thread is still alive.
    static bool TestEnded() { return !Form().IsTestRunning() && Form().LiveThreadCount() == 0; }
};

TEST_F(RadioTestsServerTest, PingShowsTheRepliesThenFinished)
{
    Ping("2", "3");
    EXPECT_EQ(ToStdString(Form().ButtonPing->text()), "&Stop");
    for (QPushButton* other : {Form().ButtonLocalTest, Form().ButtonRadioTest, Form().ButtonCustomTest})
        EXPECT_FALSE(other->isEnabled());
    ASSERT_TRUE(WaitFor(TestEnded));
    const std::vector<std::string> lines = Shown();
    // A count of 3 gives five lines: the heading, three replies and the closing line.
    ASSERT_EQ(lines.size(), 5u) << ShownText();
    EXPECT_EQ(lines.front(), "Pinging address 2:");
    // Signal strength and time vary from run to run, so only the form of the reply is checked.
    for (size_t i = 1; i <= 3; ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex("Reply from 2: RSSI=-?[0-9]+ time=[0-9]+ms"))) << lines[i];
    EXPECT_EQ(lines.back(), "Ping test finished");
    EXPECT_EQ(ToStdString(Form().ButtonPing->text()), "&Test");
    EXPECT_TRUE(Form().ButtonRadioTest->isEnabled());

    // The log keeps the hidden lines; "&Show old logs" brings everything back from the start.
    Form().ButtonClear->click();
    // Clearing empties the display but not the log, which is why the next button can bring the
    // lines back.
    EXPECT_TRUE(Shown().empty());
    Form().ButtonPrintAll->click();
    const std::vector<std::string> all = Shown();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0], "Test log started");
    EXPECT_TRUE(Has(all, "Starting Ping test"));
    EXPECT_TRUE(Has(all, "Ping test finished"));
}

TEST_F(RadioTestsServerTest, StopWritesNoShownLineAndHidesLaterReports)
{
    // The large count keeps the ping going until the test stops it.
    Ping("2", "60000");
    // Two lines mean that something has followed the heading, so the stop meets a test already
    // under way.
    ASSERT_TRUE(WaitFor([] { return Shown().size() >= 2; }));
    Form().ButtonPing->click(); // "&Stop"
    // Taken straight after the click, before the wait below processes events. From here on only
    // the closing line may be added.
    const std::vector<std::string> atStop = Shown();
    ASSERT_TRUE(WaitFor(TestEnded));
    std::vector<std::string> expected = atStop;
    expected.push_back("Ping test finished");
    EXPECT_EQ(Shown(), expected);
    const auto& log = Form().GetLog();
    // The stop itself is noted in the log but not on the display.
    EXPECT_NE(std::find(log.begin(), log.end(), "Terminating Ping test"), log.end());
}

TEST_F(RadioTestsServerTest, AllModemsWithTheMasterAttached)
{
    Form().ButtonRadioTest->click();
    ASSERT_TRUE(WaitFor(TestEnded));
    const std::string text = ShownText();
    EXPECT_TRUE(text.starts_with("Detecting connected modem\n")) << text;
    // The attached modem answers as Alpha with its own serial number, and Beta answers with that
    // of the radio modem.
    EXPECT_NE(text.find("Response from Alpha: Serial number is SN-ATTACHED"), std::string::npos) << text;
    EXPECT_NE(text.find("Response from Beta: Serial number is SN-RADIO"), std::string::npos) << text;
    EXPECT_NE(text.find("All modems responded"), std::string::npos) << text;
    EXPECT_EQ(Shown().back(), "Radio Connection test finished");
}

TEST_F(RadioTestsServerTest, AllModemsWithAnotherModemAttachedStartsNoThread)
{
    // With another serial number the attached modem is no longer recognised as the master Alpha,
    // so the test ends after detection.
    Modems.SetValueText(kAttachedModem, KyvSimSerialNumber, "SN-OTHER");
    Form().ButtonRadioTest->click();
    // Read without waiting: the whole result is there when the click returns.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Detecting connected modem", "Master modem Alpha must be connected",
                                                 "Radio Connection test finished"}));
    EXPECT_EQ(Form().LiveThreadCount(), 0);
    EXPECT_FALSE(Form().IsTestRunning());
}

TEST_F(RadioTestsServerTest, CustomTestWithOnlyNetworkConnectionsStartsNoThread)
{
    Form().ButtonCustomTest->click();
    // This run ends without a "finished" line, unlike the other tests.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Connecting to master modem: Alpha", "Connection to modem: Alpha succeeded",
                                                 "Modem Alpha uses network connection",
                                                 "Modem Beta uses network connection"}));
    EXPECT_EQ(Form().LiveThreadCount(), 0);
    EXPECT_FALSE(Form().IsTestRunning());
}

TEST_F(RadioTestsServerTest, LocalStatusReadsTheAttachedModem)
{
    Form().ButtonLocalTest->click();
    ASSERT_TRUE(WaitFor(TestEnded));
    const std::vector<std::string> lines = Shown();
    // Guards the fixed indexes below and leaves room for at least one line between the two
    // connection lines and the last.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Connecting to master modem: Alpha");
    EXPECT_EQ(lines[1], "Connection to modem: Alpha succeeded");
    EXPECT_NE(ShownText().find("SN-ATTACHED"), std::string::npos) << ShownText();
    EXPECT_EQ(lines.back(), "Local Status test finished");
}

TEST_F(RadioTestsServerTest, ClosingDuringATestLeavesNoThreadRunning)
{
    Ping("2", "60000");
    ASSERT_TRUE(WaitFor([] { return Shown().size() >= 2; }));
    // Nothing presses Stop here; closing the window has to end the ping by itself.
    Form().close();
    ASSERT_TRUE(WaitFor(TestEnded));
    EXPECT_EQ(Form().GetLog().back(), "Ping test finished");
}

TEST_F(RadioTestsServerTest, ProgramEndDuringATestJoinsTheThread)
{
    Ping("2", "60000");
    ASSERT_TRUE(WaitFor([] { return Shown().size() >= 2; }));
    DestroyForms(); // must return: the window asks the thread to stop and joins it
    // Form() dereferences this pointer, so it must not be called after DestroyForms.
    EXPECT_EQ(PingForm, nullptr);
}

TEST_F(RadioTestsServerTest, PictureAfterAPing)
{
    // A set size keeps the picture independent of the window's default size.
    Form().resize(520, 440);
    Ping("2", "3");
    ASSERT_TRUE(WaitFor(TestEnded));
    SaveWidgetPicture(&Form(), "ralmo-radio-tests-ping");
}

} // namespace
