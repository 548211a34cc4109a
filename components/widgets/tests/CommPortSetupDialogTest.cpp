/*
 * Runs the serial-port setup dialog modally and checks what it shows, what it writes back and when
 * it refuses. Steps are queued on a ModalDriver before Execute, because Execute returns only after
 * the form is gone; the driver then acts on the form. Run records the lists in shown_ before
 * anything is chosen, and the outcome is read from settings_, which the dialog reaches through a
 * pointer.
 */
#include "CommPortSetupDialog.h"
#include "CommPortSetupDialogWin.h"

#include "Latin1.h"
#include "UiTestSupport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace Commporttools;

namespace {

// A missing list is reported under its name and comes back as null.
QComboBox* List(QWidget* form, const char* name)
{
    auto* list = form->findChild<QComboBox*>(QString::fromLatin1(name));
    EXPECT_NE(list, nullptr) << name;
    return list;
}

QStringList Entries(QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries << list->itemText(i);
    return entries;
}

// What the form showed when it opened.
struct Shown {
    QStringList Ports;
    QStringList Rates;
    std::map<std::string, QString> Selected; // list name -> selected text ("" for none)
    std::map<std::string, bool> Enabled;
};

// These object names serve both to find the lists in the form and as keys of the Selected and
// Enabled maps.
const char* const ListNames[] = {"PortList",     "BaudRateList",   "ByteSizeList",
                                 "StopBitsList", "ParityBitsList", "FlowControlList"};

class CommPortSetupDialogTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        driver_ = std::make_unique<ModalDriver>();
    }
    void TearDown() override
    {
        // The driver goes before the base fixture, the reverse of the order in SetUp.
        driver_.reset();
        UiTest::TearDown();
    }

    // The dialog gets pointers to the fixture's members, so OK changes settings_ directly. The
    // rates are a parameter so that a test can leave them out with null.
    void Refer(TCommPortSetupDialog& dialog, const TdBaudRates* rates)
    {
        dialog.Settings = &settings_;
        dialog.SetupDialogItems = &items_;
        dialog.ValidBaudRates = rates;
        dialog.AvailablePorts = &ports_;
    }

    // Runs the dialog; `act` sees the form as shown, may choose entries, then OK or Cancel is clicked.
    bool Run(const char* button, const std::function<void(QWidget*)>& act = nullptr)
    {
        // The step is queued before Execute blocks. It captures act by value, as the driver keeps
        // the step and runs it later.
        driver_->Then([this, button, act](QWidget* form) {
            shown_.Ports = Entries(List(form, "PortList"));
            shown_.Rates = Entries(List(form, "BaudRateList"));
            for (const char* name : ListNames) {
                QComboBox* list = List(form, name);
                shown_.Selected[name] = list->currentText();
                shown_.Enabled[name] = list->isEnabled();
            }
            if (act)
                act(form);
            // The click comes last: by then shown_ holds the opening state, and the choices made
            // by act are in the lists.
            ModalDriver::ClickButton(button)(form);
        });
        TCommPortSetupDialog dialog;
        Refer(dialog, &rates_);
        return dialog.Execute();
    }

    static void Choose(QWidget* form, const char* list, const char* text)
    {
        QComboBox* target = List(form, list);
        // findText gives -1 for an unknown text. The ASSERT then leaves this helper before the
        // selection is touched, and the calling step goes on.
        const int index = target->findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0) << text;
        target->setCurrentIndex(index);
    }

    std::unique_ptr<ModalDriver> driver_;
    // The values stand in the order parity, stop bits, baud rate, flow control, byte size, port;
    // the tests assign whole settings in the same order.
    TCommPortSetupSettings settings_{pbNoParity, sbOne, br9600, fcNone, bs8, cpCOM01};
    TdSetupDialogItems items_{sdiCOMPORT, sdiBAUDRATE, sdiBYTESIZE, sdiSTOPBITS, sdiPARITYBITS, sdiFLOWCONTROL};
    TdBaudRates rates_ = TdBaudRates::All();
    TdComPorts ports_{cpCOM01, cpCOM02};
    Shown shown_;
};

TEST_F(CommPortSetupDialogTest, ShowsTheSettingsAndWritesTheChoices)
{
    settings_ = {pbMark, sbOnePointFive, br19200, fcHardware, bs4, cpCOM02};
    ports_ = {cpCOM01, cpCOM02, cpCOM10, cpCOM32};
    // With brLAST left out, the expected list holds exactly the twelve numeric rates.
    rates_.Exclude(brLAST);
    EXPECT_TRUE(Run("OkButton", [](QWidget* form) {
        SaveWidgetPicture(form, "CommPortSetupDialog");
        Choose(form, "PortList", "COM10");
        Choose(form, "BaudRateList", "115200");
        Choose(form, "ByteSizeList", "8");
        Choose(form, "StopBitsList", "2");
        Choose(form, "ParityBitsList", "Space");
        Choose(form, "FlowControlList", "Software");
    }));
    EXPECT_EQ(shown_.Ports, (QStringList{"COM01", "COM02", "COM10", "COM32"}));
    EXPECT_EQ(shown_.Rates, (QStringList{"1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600",
                                         "115200", "128000", "256000"}));
    EXPECT_EQ(shown_.Selected["PortList"], "COM02");
    EXPECT_EQ(shown_.Selected["BaudRateList"], "19200");
    EXPECT_EQ(shown_.Selected["ByteSizeList"], "4");
    EXPECT_EQ(shown_.Selected["StopBitsList"], "1.5");
    EXPECT_EQ(shown_.Selected["ParityBitsList"], "Mark");
    EXPECT_EQ(shown_.Selected["FlowControlList"], "Hardware");
    // All six values differ from the ones the dialog opened with, so a list that is not written
    // back would show here.
    EXPECT_EQ(settings_, (TCommPortSetupSettings{pbSpace, sbTwo, br115200, fcSoftware, bs8, cpCOM10}));
    EXPECT_EQ(driver_->Unexpected(), 0);
    // One window was seen, so OK raised no message.
    ASSERT_EQ(driver_->Seen().size(), 1u);
    EXPECT_EQ(driver_->Seen()[0].title, "CommPort Setup Dialog");
}

TEST_F(CommPortSetupDialogTest, OnlyTheGivenItemsCanBeChanged)
{
    items_ = {sdiBAUDRATE};
    settings_ = {pbEven, sbTwo, br9600, fcSoftware, bs7, cpCOM02};
    // The rate is the one list enabled, and the one value that changes, from 9600 to 57600.
    EXPECT_TRUE(Run("OkButton", [](QWidget* form) { Choose(form, "BaudRateList", "57600"); }));
    for (const char* name : ListNames)
        EXPECT_EQ(shown_.Enabled[name], std::string(name) == "BaudRateList") << name;
    // The disabled lists still show their values, and OK writes them back unchanged.
    EXPECT_EQ(shown_.Selected["ParityBitsList"], "Even");
    EXPECT_EQ(settings_, (TCommPortSetupSettings{pbEven, sbTwo, br57600, fcSoftware, bs7, cpCOM02}));

    // sdiALL alone enables nothing of its own.
    items_ = {sdiALL};
    EXPECT_TRUE(Run("OkButton"));
    for (const char* name : ListNames)
        EXPECT_FALSE(shown_.Enabled[name]) << name;
}

TEST_F(CommPortSetupDialogTest, PortListShowsTheAvailablePorts)
{
    // With COM01 and COM03 on offer, a current COM02 cannot be shown. The first entry is selected
    // instead, and OK then stores COM01 although nobody chose it.
    const struct {
        TdComPort Current;
        const char* Selected;
    } cases[] = {
        {cpCOM03, "COM03"},
        {cpCOM02, "COM01"}, // not available: the first entry
    };
    ports_ = {cpCOM01, cpCOM03};
    for (const auto& c : cases) {
        settings_.ComPort = c.Current;
        EXPECT_TRUE(Run("OkButton"));
        EXPECT_EQ(shown_.Ports, (QStringList{"COM01", "COM03"}));
        EXPECT_EQ(ToStdString(shown_.Selected["PortList"]), c.Selected);
        // The fifth character is the port's last digit: "COM03" gives '3' - '0' = 3. This works
        // for ports below 10.
        EXPECT_EQ(ComPortToNumber(settings_.ComPort), c.Selected[4] - '0');
    }
}

TEST_F(CommPortSetupDialogTest, RateListShowsOnlyValidRates)
{
    rates_ = {br9600, br115200};
    settings_.BaudRate = br115200;
    EXPECT_TRUE(Run("OkButton"));
    EXPECT_EQ(shown_.Rates, (QStringList{"9600", "115200"}));
    EXPECT_EQ(shown_.Selected["BaudRateList"], "115200");
    EXPECT_EQ(settings_.BaudRate, br115200);
}

TEST_F(CommPortSetupDialogTest, CancelAndClosingLeaveTheSettings)
{
    settings_ = {pbOdd, sbTwo, br38400, fcHardware, bs6, cpCOM02};
    const TCommPortSetupSettings before = settings_;
    EXPECT_FALSE(Run("CancelButton", [](QWidget* form) { Choose(form, "ParityBitsList", "Space"); }));
    EXPECT_EQ(settings_, before);

    // The driver is used directly because Run ends by clicking a button, while these two steps
    // close the form by its window and by Escape.
    driver_->Then([](QWidget* form) {
        Choose(form, "StopBitsList", "1");
        form->close();
    });
    TCommPortSetupDialog dialog;
    Refer(dialog, &rates_);
    EXPECT_FALSE(dialog.Execute());
    driver_->Then(ModalDriver::PressEscape());
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(settings_, before);
    EXPECT_EQ(driver_->Unexpected(), 0);
}

TEST_F(CommPortSetupDialogTest, OkWithoutPortOrRateIsRefused)
{
    const struct {
        const char* Name;
        TdComPorts Ports;
        TdBaudRates Rates;
        TdBaudRate Current;
        const char* Message;
    } cases[] = {
        {"no port", {}, TdBaudRates::All(), br9600, "No serial port is available. The settings stay as they were."},
        {"rate not offered", {cpCOM01}, {br9600, br115200}, br4800,
         "No baud rate is selected. The settings stay as they were."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A driver per case starts with an empty record, so the windows seen can be counted.
        ModalDriver driver;
        ports_ = c.Ports;
        rates_ = c.Rates;
        settings_ = {pbEven, sbTwo, c.Current, fcSoftware, bs7, cpCOM01};
        const TCommPortSetupSettings before = settings_;
        // The parity is changed before OK to show that a refusal drops the other choices too, not
        // just the missing one.
        driver.Then([](QWidget* form) {
                  Choose(form, "ParityBitsList", "Odd");
                  ModalDriver::ClickButton("OkButton")(form);
              })
            .Then(ModalDriver::ClickMessageButton(QMessageBox::Ok));
        TCommPortSetupDialog dialog;
    Refer(dialog, &rates_);
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(settings_, before);
        // The form and then the message: after the message the form does not come back.
        ASSERT_EQ(driver.Seen().size(), 2u);
        EXPECT_EQ(driver.Seen()[1].text, c.Message);
        EXPECT_EQ(driver.Unexpected(), 0);
    }
    // The rate list shows no choice when the current rate is not offered.
    EXPECT_FALSE(Run("CancelButton"));
    // The members still hold the last case, a current rate of 4800 with 9600 and 115200 on offer,
    // so no entry matches.
    EXPECT_EQ(shown_.Rates, (QStringList{"9600", "115200"}));
    EXPECT_EQ(shown_.Selected["BaudRateList"], "");
}

TEST_F(CommPortSetupDialogTest, FormIsFixedAndListsCannotBeTypedInto)
{
    // Starts as true so that the check at the end proves the form cleared it.
    bool result = true;
    TCommPortSetupDialogForm form(settings_, items_, rates_, ports_, result);
    EXPECT_EQ(form.size(), QSize(273, 342));
    // Equal minimum and maximum sizes keep the user from resizing the form.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    for (const char* name : ListNames) {
        QComboBox* list = List(&form, name);
        EXPECT_FALSE(list->isEditable()) << name;
        EXPECT_FALSE(list->isEnabled()) << name; // until the form is shown
    }
    EXPECT_EQ(form.OkButton->geometry(), QRect(192, 284, 77, 25));
    EXPECT_EQ(form.GroupBox6->title(), "Parity Bits");
    // The form clears the flag it was given until OK succeeds.
    form.reject();
    EXPECT_FALSE(result);
}

TEST_F(CommPortSetupDialogTest, MissingReferencesShowNothing)
{
    TCommPortSetupDialog dialog;
    Refer(dialog, nullptr);
    EXPECT_FALSE(dialog.Execute());
    // With the rates missing, Execute returns false without opening a window.
    EXPECT_TRUE(driver_->Seen().empty());
}

} // namespace
