// The radio test window without modems: input checks, the kept network and modem, tests that
// cannot begin.
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "PingForm.h"
#include "support/RalmoFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class PingFormTest : public RalmoTest {
protected:
    static TPingForm& Form() { return *PingForm; }
    int Count(const std::string& text) const
    {
        int count = 0;
        for (const std::string& said : hooks->Texts())
            count += said == text ? 1 : 0;
        return count;
    }
};

TEST_F(PingFormTest, AddressAndCountTakeOnlySixteenBitNumbers)
{
    struct Case {
        const char* text;
        int messages;
        const char* left; // what the edit holds afterwards
    };
    const Case cases[] = {
        {"a", 1, ""}, {"a1", 1, ""}, {"1x2y", 2, ""}, {"65535", 0, "65535"}, {"65536", 1, ""}, {"123456", 1, ""}, {"", 0, ""},
    };
    for (QLineEdit* edit : {Form().EditAddress, Form().LabeledEditCount})
        for (const Case& c : cases) {
            SCOPED_TRACE(ToStdString(edit->objectName()) + " " + c.text);
            const int before = Count("Only integer numbers are allowed input");
            edit->setText("7");
            edit->setText(c.text);
            EXPECT_EQ(Count("Only integer numbers are allowed input") - before, c.messages);
            EXPECT_EQ(ToStdString(edit->text()), c.left);
        }
}

TEST_F(PingFormTest, TestsThatCannotBeginStartNoThread)
{
    TMNetwork* network = System().AddNetwork(true);
    Form().SetNetwork(network);
    ASSERT_TRUE(Form().PrepareForNetwork());

    Form().EditAddress->clear();
    Form().ButtonPing->click();
    EXPECT_EQ(hooks->Texts().back(), "Address and Ping Count must have value");

    // No master: the all-modems test reads nothing.
    Form().ButtonRadioTest->click();
    EXPECT_EQ(Form().DisplayLines(),
              (std::vector<std::string>{"Master modem not set", "Radio Connection test finished"}));
    Form().MemoState->clear();
    Form().ButtonLocalTest->click();
    EXPECT_EQ(Form().DisplayLines(), (std::vector<std::string>{"Master modem not set", "Local Status test finished"}));
    EXPECT_EQ(Form().LiveThreadCount(), 0);
    EXPECT_EQ(Form().GetLog().front(), "Test log started");
    EXPECT_EQ(Form().GetLog()[1], "");
}

TEST_F(PingFormTest, TheKeptNetworkAndModemAreLookedUpAtEachUse)
{
    TMNetwork* network = System().AddNetwork(true);
    network->NewModem(true);
    TMModem* modem = network->NewModem(true);
    modem->SetAddress(42);
    Form().SetNetwork(network);
    Form().SetModem(modem);
    ASSERT_TRUE(Form().PrepareForNetwork());
    EXPECT_EQ(ToStdString(Form().EditAddress->text()), "42");

    // The modem removed meanwhile: the edit keeps what it had, nothing is read.
    Form().EditAddress->setText("5");
    ASSERT_TRUE(network->DeleteModem(modem->GetID()));
    ASSERT_TRUE(Form().PrepareForNetwork());
    EXPECT_EQ(ToStdString(Form().EditAddress->text()), "5");

    // The network removed: nothing to show.
    System().RemoveNetwork(network->GetID());
    EXPECT_EQ(Form().GetNetwork(), nullptr);
    EXPECT_EQ(Form().ShowForNetwork(), 0);
}

} // namespace
