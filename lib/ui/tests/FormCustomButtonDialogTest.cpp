/*
 * Opens the dialog modally with scripted answers and checks its results, texts and layout. Execute
 * returns only when the dialog has closed, so the ModalDriver must have its action before the
 * call. An action runs while the dialog is open and has to close it, and the dialog object
 * outlives Execute, so its controls can still be measured afterwards.
 */
#include "FormCustomButtonDialog.h"
#include "Latin1.h"
#include "support/UiTestSupport.h"

#include <QLabel>
#include <QPushButton>

namespace {

using CustomButtonDlgTest = UiTest;

TEST_F(CustomButtonDlgTest, EachWayOutGivesItsModalResult)
{
    const std::vector<std::tuple<const char*, ModalDriver::Action, int>> cases = {
        {"OK", ModalDriver::ClickButton("ButtonOK"), mrOk},
        {"custom button", ModalDriver::ClickButton("ButtonCustom"), mrYes},
        {"Cancel", ModalDriver::ClickButton("ButtonCancel"), mrCancel},
        {"close box", ModalDriver::CloseWindow(), mrCancel},
        {"Escape", ModalDriver::PressEscape(), mrCancel}};
    // One dialog serves every way out, so a result left over from the use before would show up as
    // a wrong one here.
    TCustomButtonDlg dialog;
    for (const auto& [way, action, result] : cases) {
        SCOPED_TRACE(way);
        ModalDriver driver;
        driver.Then(action);
        EXPECT_EQ(dialog.Execute("Replace modem", "Connect the new modem.", "Change Port"), result);
        // Each Execute opens a single window, with no second question on the way out.
        EXPECT_EQ(driver.Seen().size(), 1u);
    }
    // Pins the numbers themselves, since the table above compares by name and would still match if
    // the constants changed.
    EXPECT_EQ(mrOk, 1);
    EXPECT_EQ(mrYes, 6);
    EXPECT_EQ(mrCancel, 2);
}

TEST_F(CustomButtonDlgTest, EachUseShowsOnlyItsOwnTexts)
{
    TCustomButtonDlg dialog;
    std::vector<std::vector<std::string>> shown;
    // Reads the texts while the dialog is open, then clicks Cancel, without which Execute would
    // not return.
    const auto record = [&shown, &dialog](QWidget* window) {
        shown.push_back({ToStdString(window->windowTitle()), ToStdString(dialog.Label1->text()),
                         ToStdString(dialog.ButtonCustom->text())});
        dialog.ButtonCancel->click();
    };
    ModalDriver driver;
    // Queued twice, one action for each Execute below.
    driver.Then(record).Then(record);
    dialog.Execute("Replace modem", "Connect the new modem or click Change Port to use another port.", "Change Port");
    dialog.Execute("Unknown modem address", "The modem does not answer.", "Set Address...");
    ASSERT_EQ(shown.size(), 2u);
    // The second use has a shorter message and another button text, so anything kept from the
    // first would be seen here.
    EXPECT_EQ(shown[1], (std::vector<std::string>{"Unknown modem address", "The modem does not answer.", "Set Address..."}));
}

TEST_F(CustomButtonDlgTest, LongMessageWrapsInsideThePanelAndButtonsStayAtTheBottom)
{
    TCustomButtonDlg dialog;
    const std::string longText =
        "Please connect the new modem to the network's port COM1 and switch it on, or click Change Port to use "
        "another port. The modem keeps its parameters until the network has been written to it.";
    ModalDriver driver;
    // The picture is taken while the dialog is still on screen, before the click closes it.
    driver.Then([&dialog](QWidget*) {
        SaveWidgetPicture(&dialog, "CustomButtonDlg-long-message");
        dialog.ButtonOK->click();
    });
    dialog.Execute("Replace modem", longText, "Change Port");

    EXPECT_TRUE(dialog.Label1->wordWrap());
    EXPECT_EQ(dialog.Label1->parentWidget(), dialog.Panel1);
    // Both rectangles are in the panel's coordinates, because the panel is the label's parent.
    EXPECT_LE(dialog.Label1->geometry().bottom(), dialog.Panel1->rect().bottom());
    EXPECT_GT(dialog.Label1->heightForWidth(dialog.Panel1->width()), dialog.fontMetrics().height()); // several lines
    // The size stays fixed however long the message is. The buttons end at 115 + 25 = 140, which
    // leaves 8 of the 148 below them, and the last one ends at 274 + 75 = 349 of 358.
    EXPECT_EQ(dialog.size(), QSize(358, 148));
    EXPECT_EQ(dialog.ButtonOK->geometry(), QRect(8, 115, 75, 25));
    EXPECT_EQ(dialog.ButtonCustom->geometry(), QRect(96, 115, 161, 25));
    EXPECT_EQ(dialog.ButtonCancel->geometry(), QRect(274, 115, 75, 25));
}

TEST_F(CustomButtonDlgTest, KeepsItsNamesAndTabOrder)
{
    TCustomButtonDlg dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("CustomButtonDlg"));
    for (const char* name : {"ButtonOK", "ButtonCustom", "ButtonCancel", "Panel1", "Label1"}) {
        EXPECT_NE(dialog.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    }
    // The focus chain is the order Tab follows. Each button must come directly after the one
    // before, with no other widget between them.
    EXPECT_EQ(dialog.ButtonOK->nextInFocusChain(), dialog.ButtonCustom);
    EXPECT_EQ(dialog.ButtonCustom->nextInFocusChain(), dialog.ButtonCancel);
}

} // namespace
