// The radio test window without modems: input checks, the kept network and modem, tests that
// cannot begin.
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"
#include "MultiLineTabs.h"
#include "PingForm.h"
#include "support/RalmoFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Works the radio test window through its own controls and judges it by what the edits hold, the
// messages the hooks recorded and the lines the window displays. Messages pile up during a test,
// so Count is compared before and after an input rather than taken as a total. A network is handed
// to the form with SetNetwork and then taken up by PrepareForNetwork, which also fills the address
// edit when a modem is set.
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
    // The limit lies between 65535, the largest 16-bit number, which stays in the edit, and 65536,
    // which brings one message and leaves the edit empty. Empty text is accepted silently, so
    // clearing an edit does not trouble the user.
    const Case cases[] = {
        {"a", 1, ""}, {"a1", 1, ""}, {"1x2y", 2, ""}, {"65535", 0, "65535"}, {"65536", 1, ""}, {"123456", 1, ""}, {"", 0, ""},
    };
    for (QLineEdit* edit : {Form().EditAddress, Form().LabeledEditCount})
        for (const Case& c : cases) {
            SCOPED_TRACE(ToStdString(edit->objectName()) + " " + c.text);
            const int before = Count("Only integer numbers are allowed input");
            // QLineEdit signals a change only when the text differs. A refused case leaves the
            // edit empty, so without this step the case with empty text could change nothing and
            // test nothing. The 7 is valid and adds no message to the count taken above.
            edit->setText("7");
            edit->setText(c.text);
            EXPECT_EQ(Count("Only integer numbers are allowed input") - before, c.messages);
            EXPECT_EQ(ToStdString(edit->text()), c.left);
        }
}

// The four captions are wider together than the window: they take several rows, each caption
// whole and no arrows to scroll; a click on a tab shows its page and brings its row next to it.
TEST_F(PingFormTest, TabCaptionsShowWholeOnAsManyRowsAsTheWidthNeeds)
{
    Form().show();
    auto* tabs = Form().findChild<TMultiLineTabs*>();
    ASSERT_NE(tabs, nullptr);
    QTabWidget* pages = Form().PageControlTests;
    // The first width is read from the form before any resize, and is used again after the loop to
    // restore it.
    const struct {
        const char* name;
        int width;
        bool severalRows;
    } cases[] = {{"as designed", Form().width(), true}, {"narrow", 380, true}, {"wide", 1000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Form().resize(c.width, Form().height());
        // Delivers the pending layout requests at once, so that the geometry read below belongs to
        // the new width.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(tabs->RowCount() > 1, c.severalRows);
        EXPECT_TRUE(InsideParent(tabs));
        // The tabs must end above the pages, however many rows they take.
        EXPECT_LE(tabs->geometry().bottom(), pages->geometry().top());
        // The height is exactly the rows times the height of one tab: three rows of 20 pixels
        // would give 60, with no gap and no cut row.
        EXPECT_EQ(tabs->height(), tabs->RowCount() * tabs->TabRect(0).height());
        for (int index = 0; index < pages->count(); ++index) {
            const std::string caption = ToStdString(pages->tabText(index));
            // Filled in by hand so that the style can work out the text area of this tab for its
            // caption and rectangle.
            QStyleOptionTab option;
            option.initFrom(tabs);
            option.shape = QTabBar::RoundedNorth;
            option.text = pages->tabText(index);
            option.rect = tabs->TabRect(index);
            EXPECT_TRUE(tabs->rect().contains(option.rect)) << caption;
            const QRect text = tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs);
            // A text area narrower than the caption in the current font would cut the caption
            // short.
            EXPECT_GE(text.width(), tabs->fontMetrics().horizontalAdvance(option.text)) << caption;
        }
        // QTabBar scrolls with tool buttons when its tabs do not fit, so none may be visible at
        // any of the widths.
        for (const QToolButton* arrow : Form().findChildren<QToolButton*>())
            EXPECT_FALSE(arrow->isVisible()) << "scroll arrows";
    }
    // The loop ended at the wide size, where a single row would meet the checks on the bottom row
    // without anything moving. The designed width brings several rows back.
    Form().resize(cases[0].width, Form().height());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(3).center());
    EXPECT_EQ(pages->currentIndex(), 3);
    // QRect::bottom() is top plus height minus one, so a tab in the last row of a 60 pixel high
    // widget ends at 59.
    EXPECT_EQ(tabs->TabRect(3).bottom(), tabs->height() - 1);
    SaveWidgetPicture(&Form(), "ralmo-radio-tests-custom-page");
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->TabRect(0).center());
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_EQ(tabs->TabRect(0).bottom(), tabs->height() - 1);
    SaveWidgetPicture(&Form(), "ralmo-radio-tests");
    Form().hide();
}

TEST_F(PingFormTest, TestsThatCannotBeginStartNoThread)
{
    // The network is left without modems, so it has no master and neither test below can begin.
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
    // Removes the lines of the first test, so that the next comparison sees only those of the
    // second.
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
    // The modem's address, 42, is what PrepareForNetwork must put into the edit.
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
    // The form answers with null once the system no longer has the network, instead of returning
    // the one set earlier.
    EXPECT_EQ(Form().GetNetwork(), nullptr);
    // Returns 0 without opening a modal window, which is why no driver stands ready to close one.
    EXPECT_EQ(Form().ShowForNetwork(), 0);
}

} // namespace
