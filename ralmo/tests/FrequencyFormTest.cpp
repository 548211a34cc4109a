// The frequency dialog: the channel lists of the raster within the limits, typed digits, the
// sources of the limits, and what OK changes.
#include "FrequencyForm.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "support/RalmoFixture.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

namespace Id {
// Tests the frequency dialog by opening it on a network, working its controls and reading its list
// and labels. The chosen source supplies the limits, and these together with the channel spacing
// and the raster origin determine the frequencies listed. Tests that use modem limits first store
// them in the network's default modem under these parameter ids, then choose that source. OK
// carries the selected list item back to the network and its modems.
constexpr uint16_t Spacing = 20741, Origin = 37126, Min1 = 20743, Max1 = 20744, Min2 = 20745, Max2 = 20746,
                   TwoBands = 37157, Model = 4868;
} // namespace Id

class FrequencyFormTest : public RalmoTest {
protected:
    TFrequencyForm& Form() const { return *FrequencyForm; }
    QListWidget& List() const { return *Form().ListBoxFrequencies; }
    // The network has to be set before show(), and a form still visible has to be hidden before it
    // is opened for another network, since show() does nothing on a visible window.
    void Open(TMNetwork& network)
    {
        Form().Network = &network;
        Form().show();
    }
    std::string Item(int row) const { return ToStdString(List().item(row)->text()); }
    // Reads the selection and not the current row, as a list can have a current row with nothing
    // selected.
    std::string Selected() const
    {
        const QList<QListWidgetItem*> items = List().selectedItems();
        return items.isEmpty() ? "<none>" : ToStdString(items.front()->text());
    }
    // Joins the offered sources in child order and marks the checked one with a star. isHidden()
    // tells only whether the button itself was hidden, whatever the state of its parents.
    std::string Sources() const
    {
        std::string texts;
        for (QRadioButton* radio : Form().RadioGroupSource->findChildren<QRadioButton*>())
            if (!radio->isHidden())
                texts += (texts.empty() ? "" : ",") + ToStdString(radio->text()) + (radio->isChecked() ? "*" : "");
        return texts;
    }
    // The index counts only the buttons shown, in the same order as Sources(); at() throws if
    // there are fewer.
    void ChooseSource(int index) const
    {
        std::vector<QRadioButton*> shown;
        for (QRadioButton* radio : Form().RadioGroupSource->findChildren<QRadioButton*>())
            if (!radio->isHidden())
                shown.push_back(radio);
        shown.at(static_cast<size_t>(index))->click();
    }
    void ChooseSpacing(int index) const
    {
        Form().ComboBoxCS->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so it
        // is emitted by hand.
        emit Form().ComboBoxCS->activated(index);
    }
    void Type(const std::string& keys) const
    {
        for (char key : keys)
            QTest::keyClick(&List(), key);
    }
    static void Set(TMModem& modem, uint16_t id, const std::string& value) { modem.LoadPropertyValue(id, value); }
    // Limits 400 to 470 MHz, 12.5 kHz spacing, a raster origin far below them.
    static void KnownLimits(TMModem& modem)
    {
        // The two lower and two upper limits differ, so the expected labels tell which is used:
        // 400 MHz comes from Min1 and 470 MHz from Max2, not 410 from Min2 or 480 from Max1.
        for (const auto& [id, value] : std::vector<std::pair<uint16_t, std::string>>{
                 {Id::Spacing, "12500"}, {Id::Origin, "50006250"}, {Id::Min1, "400000000"},
                 {Id::Min2, "410000000"}, {Id::Max1, "480000000"}, {Id::Max2, "470000000"},
                 {Id::Model, "KYV-400"}})
            Set(modem, id, value);
    }
};

TEST_F(FrequencyFormTest, AllFrequenciesAtTwoSpacings)
{
    TMNetwork& north = AddNetwork("North", 0);
    Open(north);
    EXPECT_EQ(Sources(), "All Frequencies*,Default Modem Settings");
    EXPECT_EQ(ToStdString(Form().LabelStatus->text()),
              "Listing all frequencies. Warning! Modem hardware may not support selected frequency!");
    EXPECT_EQ(ToStdString(Form().LabelMin->text()), "Minimum frequency 100.000000 MHz");
    EXPECT_EQ(ToStdString(Form().LabelMax->text()), "Maximum frequency 990.000000 MHz");
    EXPECT_TRUE(Form().LabelBand2->isHidden());
    EXPECT_EQ(ToStdString(Form().ComboBoxCS->currentText()), "25.000 kHz");
    // 890 MHz / 25 kHz = 35600 steps, plus one because both ends are listed.
    ASSERT_EQ(List().count(), 35601);
    EXPECT_EQ(Item(0), "100.000000 MHz");
    EXPECT_EQ(Item(35600), "990.000000 MHz");
    EXPECT_EQ(Selected(), "<none>") << "the network has no frequency yet";

    ChooseSpacing(2);
    EXPECT_EQ(ToStdString(Form().ComboBoxCS->currentText()), "12.500 kHz");
    // Half the spacing doubles the steps but not the extra end item: 71200 + 1.
    ASSERT_EQ(List().count(), 71201);
    EXPECT_EQ(Item(1), "100.012500 MHz");
    SaveWidgetPicture(&Form(), "ralmo-frequency-dialog");
}

TEST_F(FrequencyFormTest, TypedDigitsSearchTheList)
{
    TMNetwork& north = AddNetwork("North", 0);
    Open(north);
    // Sent by hand, so the test does not depend on the window system giving the list the focus.
    // Gaining focus selects the first item and starts the typed digits afresh.
    QFocusEvent focus(QEvent::FocusIn);
    QCoreApplication::sendEvent(&List(), &focus);
    EXPECT_EQ(Selected(), "100.000000 MHz");
    struct Row {
        char key;
        const char* typed;
        const char* selected;
    };
    // Each row continues from the digits left by the one before, so the order matters. At 25 kHz
    // the channels after 457.300 are 457.325, 457.350 and 457.375: a 9 after 4573 fits none and is
    // dropped, while a 5 leads to 457.350.
    const Row rows[] = {
        {'4', "4", "400.000000 MHz"},    {'5', "45", "450.000000 MHz"},   {'7', "457", "457.000000 MHz"},
        {'3', "4573", "457.300000 MHz"}, {'9', "4573", "457.300000 MHz"}, // no 457.39: dropped at once
        {'5', "45735", "457.350000 MHz"}, {'x', "45735", "457.350000 MHz"},
        {'\b', "4573", "457.300000 MHz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("key ") + row.key);
        if (row.key == '\b')
            QTest::keyClick(&List(), Qt::Key_Backspace);
        else
            Type(std::string(1, row.key));
        EXPECT_EQ(Form().TypedDigits(), row.typed);
        EXPECT_EQ(Selected(), row.selected);
    }
    // Clears the 4573 still typed. Without it the 0 would make 45730, which fits 457.300000 MHz.
    QCoreApplication::sendEvent(&List(), &focus);
    Type("0"); // sorts before the first item: the first item's first digit
    EXPECT_EQ(Form().TypedDigits(), "1");
    EXPECT_EQ(Selected(), "100.000000 MHz");
}

TEST_F(FrequencyFormTest, LimitsOfTheDefaultModemAndTwoBands)
{
    TMNetwork& north = AddNetwork("North", 1);
    TMModem& defaults = *north.GetDefaultModem();
    KnownLimits(defaults);
    Open(north);
    EXPECT_EQ(Sources(), "All Frequencies*,Default Modem Settings,Master Modem");
    ChooseSource(1);
    EXPECT_EQ(Sources(), "All Frequencies,Default Modem Settings*,Master Modem");
    // The stored limits are used even before the modem is synchronised; only the status line says
    // that they are unconfirmed.
    EXPECT_EQ(ToStdString(Form().LabelStatus->text()), "Modem properties unknown");
    EXPECT_FALSE(Form().ComboBoxCS->isEnabled());
    EXPECT_EQ(ToStdString(Form().ComboBoxCS->currentText()), "12.500 kHz");
    EXPECT_EQ(ToStdString(Form().LabelMin->text()), "Minimum frequency 400.000000 MHz");
    EXPECT_EQ(ToStdString(Form().LabelMax->text()), "Maximum frequency 470.000000 MHz");
    // Only raster frequencies: origin 50.006250 MHz + k x 12.5 kHz.
    ASSERT_EQ(List().count(), 5600);
    // 400 MHz lies 27999.5 steps above the origin, so the first channel is step 28000, 50.006250 +
    // 350 MHz. 470 MHz lies at 33599.5, so the last is step 33599, and 33599 - 28000 + 1 = 5600
    // channels.
    EXPECT_EQ(Item(0), "400.006250 MHz");
    EXPECT_EQ(Item(5599), "469.993750 MHz");
    EXPECT_TRUE(Form().LabelBand2->isHidden());

    defaults.MarkSynchronised();
    Set(defaults, Id::TwoBands, "1");
    // The source is checked already; clicking it again is enough for the dialog to take in the
    // changed properties.
    ChooseSource(1);
    EXPECT_EQ(ToStdString(Form().LabelStatus->text()), "Modem properties known, modem model is KYV-400");
    EXPECT_TRUE(Form().IsTwoBand());
    EXPECT_FALSE(Form().LabelBand2->isHidden());
    EXPECT_EQ(ToStdString(Form().LabelMin2->text()), "Minimum frequency 400.000000 MHz");

    // Back to all frequencies: the last known raster and spacing stay, the limits do not.
    ChooseSource(0);
    EXPECT_TRUE(Form().ComboBoxCS->isEnabled());
    EXPECT_EQ(ToStdString(Form().LabelMin->text()), "Minimum frequency 100.000000 MHz");
    EXPECT_EQ(Form().ChannelSpacing(), 12500u);
    // The origin kept from the modem shifts the list off 100 MHz, which lies at 3999.5 steps; step
    // 4000 gives 100.006250 MHz.
    EXPECT_EQ(Item(0), "100.006250 MHz");
}

TEST_F(FrequencyFormTest, ANetworkWithoutMasterOffersTwoSources)
{
    TMNetwork& north = AddNetwork("North", 1);
    Open(north);
    ChooseSource(2);
    EXPECT_EQ(Sources(), "All Frequencies,Default Modem Settings,Master Modem*");
    Form().hide();
    TMNetwork& south = AddNetwork("South", 0);
    // A modem added this way does not become the master, which the next line makes sure of.
    south.AddModem(std::make_unique<TMModem>())->SetName("Lone");
    ASSERT_EQ(south.GetMaster(), nullptr);
    Open(south);
    // The chosen source outlives the closing of the form. Master Modem is not on offer here, and
    // the choice falls to the default modem's settings, not to all frequencies.
    EXPECT_EQ(Sources(), "All Frequencies,Default Modem Settings*");
}

TEST_F(FrequencyFormTest, OkSetsTheSelectedFrequencyOnly)
{
    TMNetwork& north = AddNetwork("North", 2);
    Open(north);
    QTest::mouseClick(Form().ButtonOK, Qt::LeftButton);
    EXPECT_EQ(Form().result(), QDialog::Accepted);
    EXPECT_EQ(north.GetFrequency(), "") << "nothing selected, nothing changed";

    Open(north);
    // Row 4 is 100 MHz + 4 x 25 kHz = 100.1 MHz, stored as text in Hz.
    List().setCurrentRow(4);
    QTest::mouseClick(Form().ButtonOK, Qt::LeftButton);
    EXPECT_EQ(north.GetFrequency(), "100100000");
    // The frequency set on the network reaches its modems as well.
    EXPECT_EQ(north.GetModem(1)->GetProperty(0x1101)->GetValue(), "100100000");
    Open(north);
    EXPECT_EQ(Selected(), "100.100000 MHz") << "the network's frequency is selected again";
}

TEST_F(FrequencyFormTest, OddSpacingsAndLimitsNearTheTopOf32Bits)
{
    TMNetwork& north = AddNetwork("North", 1);
    TMModem& defaults = *north.GetDefaultModem();
    KnownLimits(defaults);
    Set(defaults, Id::Spacing, "3");
    Open(north);
    ChooseSource(1);
    // A spacing that is none of the choices gives way to the first choice.
    EXPECT_EQ(Form().ChannelSpacing(), 25000u);
    // At 25 kHz the limits lie at 13999.75 and 16799.75 steps from the origin, so steps 14000 to
    // 16799 are listed, 2800 in all.
    EXPECT_EQ(List().count(), 2800);
    Form().hide();

    Set(defaults, Id::Spacing, "25000");
    Set(defaults, Id::Origin, "4294000000");
    // The largest 32-bit value. From 4294000000 the last channel is step 38, 4294950000; the next,
    // 4294975000, would wrap to 7704 in 32 bits, fall below the limit again and keep a simple loop
    // running.
    for (uint16_t id : {Id::Max1, Id::Max2})
        Set(defaults, id, "4294967295");
    Set(defaults, Id::Min1, "4294000000");
    Set(defaults, Id::Min2, "4294000000");
    // Set as the last act inside the guard, so it stays false if the body does not finish.
    bool done = false;
    RunWithHangGuard("the list up to 2^32", [&] {
        Open(north);
        ChooseSource(1);
        done = true;
    });
    ASSERT_TRUE(done);
    ASSERT_EQ(List().count(), 39);
    EXPECT_EQ(Item(38), "4.294950000 MHz"); // ten digits: the point after the first
}

} // namespace
