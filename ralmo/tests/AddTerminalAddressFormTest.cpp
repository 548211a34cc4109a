// The terminal address dialog: the value check in every notation, the address bytes and the
// callers' protocol through the main window.
#include "AddTerminalAddressForm.h"
#include "FormSetupMain.h"
#include "KYVFilterSet.h"
#include "Latin1.h"
#include "Led.h"
#include "MModem.h"
#include "MNetwork.h"
#include "support/RalmoFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A network of three modems: modem 0 is the master, whose filter set supplies the protocol under
// test, modem 1 has the terminal address 0x0102 (258) and modem 2 has 77. The tests choose a
// protocol, give the dialog a modem and then read its labels, LED and address.
class AddTerminalAddressFormTest : public RalmoTest {
protected:
    void SetUp() override
    {
        RalmoTest::SetUp();
        network = &AddNetwork("Net", 3);
        // Must come before SetProtocol, which dereferences the network's master.
        network->SetMaster(network->GetModem(0));
        network->GetModem(1)->AddTerminal(0x0102);
        network->GetModem(2)->AddTerminal(77);
        SetProtocol(4, 0, 0);
    }

    // The master's protocol: that many address lines, display format and entry kind.
    void SetProtocol(int addressLines, uint8_t display, uint8_t entry)
    {
        TKYVFilterSet& set = *network->GetMaster()->GetFilterSet();
        // The master's set is rewritten in place; without clearing it, the address lines of an
        // earlier call would remain beside the new ones.
        set.Clear();
        set.Name = "Test protocol";
        set.DisplayFormat = display;
        set.EntryKind = entry;
        auto filter = std::make_unique<TKYVFilter>();
        // Each line's number is also its position. With 0 the loop adds nothing, and the set
        // receives a filter without address lines.
        for (int n = 1; n <= addressLines; ++n) {
            TKYVFilterLine line;
            line.SetType("addr", n);
            line.SetPosition(static_cast<uint8_t>(n));
            filter->AddLine(line);
        }
        set.AddFilter(std::move(filter));
    }

    TAddTerminalAddressForm& Form() const { return *AddTerminalAddressForm; }
    // The whole text at once: typed key by key, a legal prefix would become the address.
    void Type(const std::string& text)
    {
        // QLineEdit emits textChanged only when the text differs, so clearing first makes a
        // repeated text count as a new entry.
        Form().EditValue->clear();
        Form().EditValue->setText(ToQString(text));
    }
    std::string Label(const QLabel* label) const { return ToStdString(label->text()); }

    TMNetwork* network = nullptr;
};

TEST_F(AddTerminalAddressFormTest, ValueCheckTable)
{
    struct Case {
        const char* name;
        int length;
        // In the cases below, display 0 takes decimal text, 1 hexadecimal and 2 characters. Entry
        // kind 1 stores the number as ASCII hexadecimal digits, one byte for each digit.
        uint8_t display;
        uint8_t entry;
        int32_t edited;
        const char* text;
        const char* led;
        bool ok;
        int32_t address; // the dialog's address afterwards (it starts at 5)
    };
    // Characters fill the address from the high byte: "AB" is 0x41, 0x42 and gives 0x4142. In
    // ASCII hexadecimal, 26 is 0x1A, padded to the four digits "001A", which gives 0x30303141; 256
    // is 0x100 and needs three digits, too many for length 2. The address 258 belongs to the modem
    // given to the dialog and still counts as in use unless it is also the edited address, while
    // 77 belongs to modem 2 and stays refused.
    const Case cases[] = {
        {"empty", 4, 0, 0, -1, "", "Please enter a value", false, 5},
        {"length 1, 255", 1, 0, 0, -1, "255", "Legal Value", true, 255},
        {"length 1, 256", 1, 0, 0, -1, "256", "Illegal Value", false, 5},
        {"length 4, -1", 4, 0, 0, -1, "-1", "Legal Value", true, -1},
        {"not a number", 4, 0, 0, -1, "12a", "Illegal Value", false, 5},
        {"text AB at length 2", 2, 2, 0, -1, "AB", "Legal Value", true, 0x4142},
        {"text of one character at length 2", 2, 2, 0, -1, "A", "Illegal Value", false, 5},
        {"text of three characters at length 2", 2, 2, 0, -1, "ABC", "Illegal Value", false, 5},
        {"hexadecimal", 2, 1, 0, -1, "1aF", "Legal Value", true, 0x1AF},
        {"hexadecimal too large", 2, 1, 0, -1, "10000", "Illegal Value", false, 5},
        {"hexadecimal not hex", 2, 1, 0, -1, "xyz", "Illegal Value", false, 5},
        {"ASCII hexadecimal", 4, 0, 1, -1, "26", "Legal Value", true, 0x30303141},
        {"ASCII hexadecimal too long", 2, 0, 1, -1, "256", "Illegal Value", false, 5},
        {"in use by another modem", 4, 0, 0, -1, "258", "Terminal address is already in use", false, 5},
        {"in use, but the edited one", 4, 0, 0, 258, "258", "Legal Value", true, 258},
        {"edited one is not another's", 4, 0, 0, 258, "77", "Terminal address is already in use", false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetProtocol(c.length, c.display, c.entry);
        Form().SetModem(network->GetModem(1));
        Form().SetEditedTerminalAddress(c.edited);
        // The form is not shown in this test, so the format is refreshed by hand, after the
        // protocol and the modem are set.
        Form().UpdateFormatInfo();
        // No legal case gives 5, so finding 5 afterwards proves that a refused text left the
        // address alone.
        Form().SetTerminalAddress(5);
        Type(c.text);
        EXPECT_EQ(Form().Led1->LedText(), c.led);
        EXPECT_EQ(Form().Led1->bGetLedState(), c.ok);
        // The off colour is checked for legal values too, where the LED is on: it depends only on
        // whether the text is empty.
        EXPECT_EQ(Form().Led1->OFFColor(), c.text[0] == '\0' ? clYellow : clRed);
        EXPECT_EQ(Form().ButtonOK->isEnabled(), c.ok);
        EXPECT_EQ(Form().GetTerminalAddress(), c.address);
    }
}

TEST_F(AddTerminalAddressFormTest, FormatLabelsAndAddressBytes)
{
    SetProtocol(3, 2, 1);
    Form().SetModem(network->GetModem(1));
    // All bits of -1 are set, so each byte in use shows 0xFF, while the label of the fourth byte
    // stays empty for a three-byte address.
    Form().SetTerminalAddress(-1);
    Form().show();
    EXPECT_EQ(ToStdString(Form().windowTitle()), "Terminal address of modem M2");
    EXPECT_EQ(Label(Form().LabelProtocolName), "Test protocol");
    EXPECT_EQ(Label(Form().LabelEntry), "Text");
    EXPECT_EQ(Label(Form().LabelFormat), "ASCII hexadecimal");
    EXPECT_EQ(Label(Form().LabelLength), "3 bytes");
    EXPECT_EQ(Label(Form().LabelAddr4), "");
    EXPECT_EQ(Label(Form().LabelAddr3), "0xFF");
    // The escape ends before z, which is no hexadecimal digit, so the text has three characters.
    // The first goes to the highest byte, LabelAddr3, and the unprintable 0x01 is shown without a
    // character in quotes.
    Type("A\x01z");
    EXPECT_EQ(Label(Form().LabelAddr3), "0x41 ('A')");
    EXPECT_EQ(Label(Form().LabelAddr2), "0x01");
    EXPECT_EQ(Label(Form().LabelAddr1), "0x7A ('z')");
    SaveWidgetPicture(&Form(), "ralmo-terminal-address-form");
    Form().hide();
    // Once hidden, the title names no modem; the test sets the modem again before it shows the
    // form for the next protocol.
    EXPECT_EQ(ToStdString(Form().windowTitle()), "Terminal address of modem ");

    // A master's protocol without address lines counts as four bytes.
    SetProtocol(0, 0, 0);
    Form().SetModem(network->GetModem(1));
    Form().show();
    EXPECT_EQ(Label(Form().LabelLength), "4 bytes");
    Form().hide();

    // Without a master the labels stay as they were and the length is 4 again.
    network->SetMaster(nullptr);
    Form().SetNetwork(network);
    Form().show();
    EXPECT_EQ(Label(Form().LabelLength), "4 bytes");
    EXPECT_EQ(Label(Form().LabelProtocolName), "Test protocol");
    // The digits alone are the largest unsigned 32-bit number; the trailing letter makes the text
    // illegal.
    Type("4294967295x");
    EXPECT_EQ(Form().Led1->LedText(), "Illegal Value");
    // 70000 is above 65535, so it would not fit into two bytes; at length 4 it is legal.
    Type("70000");
    EXPECT_EQ(Form().Led1->LedText(), "Legal Value");
    Form().hide();
}

// Wide characters need wider labels than narrow ones: every byte label shows its text whole.
TEST_F(AddTerminalAddressFormTest, ByteLabelsShowTheirWholeText)
{
    SetProtocol(4, 2, 0);
    const struct {
        const char* text;
        const char* addr4; // the first byte's label
    } cases[] = {
        {"MMMM", "0x4D ('M')"}, {"WWWW", "0x57 ('W')"}, {"@@@@", "0x40 ('@')"}, {"m%_~", "0x6D ('m')"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Form().SetModem(network->GetModem(1));
        Form().show();
        Type(c.text);
        // A changed label text only posts a layout request. Delivering it here lets the labels
        // take their new sizes before they are measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(Label(Form().LabelAddr4), c.addr4);
        for (const QLabel* label : {Form().LabelAddr4, Form().LabelAddr3, Form().LabelAddr2, Form().LabelAddr1}) {
            EXPECT_TRUE(ShowsWholeText(label)) << Label(label);
            EXPECT_TRUE(InsideParent(label)) << Label(label);
        }
        if (std::string(c.text) == "MMMM")
            SaveWidgetPicture(&Form(), "ralmo-terminal-address-form-wide");
        Form().hide();
    }
}

TEST_F(AddTerminalAddressFormTest, ShowingTheStoredAddressAndTheButtons)
{
    SetProtocol(2, 1, 0);
    network->GetFilterSet()->Assign(network->GetMaster()->GetFilterSet());
    // Steps are queued before each exec, which blocks until the dialog closes; the queued step is
    // what operates the open dialog.
    ModalDriver driver;
    // The address shown in the protocol's notation, wholly selected; OK returns it.
    driver.Then([](QWidget*) {
        // The stored 0x0102 appears in hexadecimal without a prefix or leading zero.
        EXPECT_EQ(ToStdString(AddTerminalAddressForm->EditValue->text()), "102");
        EXPECT_EQ(ToStdString(AddTerminalAddressForm->EditValue->selectedText()), "102");
        EXPECT_EQ(AddTerminalAddressForm->Led1->LedText(), "Legal Value");
        QTest::mouseClick(AddTerminalAddressForm->ButtonOK, Qt::LeftButton);
    });
    Form().SetModem(network->GetModem(1));
    // The same value is set twice for two purposes: as the address to show, and as the edited
    // address, so that it is legal although the modem already uses it.
    Form().SetTerminalAddress(0x0102);
    Form().SetEditedTerminalAddress(0x0102);
    EXPECT_EQ(Form().exec(), QDialog::Accepted);
    EXPECT_EQ(Form().GetTerminalAddress(), 0x0102);
    EXPECT_TRUE(Form().EditValue->text().isEmpty());

    // Cancel forgets the address; the close box keeps the last legal one.
    driver.Then([](QWidget*) {
        QTest::keyClicks(AddTerminalAddressForm->EditValue, "AB");
        QTest::mouseClick(AddTerminalAddressForm->ButtonCancel, Qt::LeftButton);
    });
    Form().SetModem(network->GetModem(0));
    EXPECT_EQ(Form().exec(), QDialog::Rejected);
    EXPECT_EQ(Form().GetTerminalAddress(), -1);
    driver.Then([](QWidget* window) {
        // Typed key by key, "A" is a legal 0x0A first and "AB" then gives 0xAB, the value that
        // remains after the window is closed.
        QTest::keyClicks(AddTerminalAddressForm->EditValue, "AB");
        window->close();
    });
    Form().SetModem(network->GetModem(0));
    EXPECT_EQ(Form().exec(), QDialog::Rejected);
    EXPECT_EQ(Form().GetTerminalAddress(), 0xAB);

    // The model's question goes through the main window: the field emptied first, the
    // dialog's address reset afterwards.
    int32_t address = 0;
    driver.Then([](QWidget*) {
        EXPECT_TRUE(AddTerminalAddressForm->EditValue->text().isEmpty());
        QTest::keyClicks(AddTerminalAddressForm->EditValue, "3C");
        QTest::mouseClick(AddTerminalAddressForm->ButtonOK, Qt::LeftButton);
    });
    Form().SetTerminalAddress(-1);
    EXPECT_TRUE(Main().AskTerminalAddress(network->GetModem(2), address));
    EXPECT_EQ(address, 0x3C);
    EXPECT_EQ(Form().GetTerminalAddress(), -1);
    driver.Then(ModalDriver::ClickButton("ButtonCancel"));
    EXPECT_FALSE(Main().AskTerminalAddress(network->GetModem(2), address));
    // A cancelled question leaves the caller's variable untouched, so it still holds the answer
    // from the accepted one.
    EXPECT_EQ(address, 0x3C);
    EXPECT_EQ(driver.Unexpected(), 0);
}

} // namespace
