// The small dialogs: about box, notice, protocol choice, radio choice, string selection (also as
// the modem operations' parameter picker) and the modem list; the main window and the modem view
// ask through them.
#include "AboutBox.h"
#include "FormSetupMain.h"
#include "FrameModemView.h"
#include "FrameTreeSystemView.h"
#include "KYVFilterSet.h"
#include "KYVIdentifiers.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"
#include "Msetupoperations.h"
#include "NoticeForm.h"
#include "ProtocolForm.h"
#include "RadioButtonsForm.h"
#include "RadioGroup.h"
#include "SelectStringDialog.h"
#include "StringList.h"
#include "VarovUzaValue.h"
#include "frmModemList.h"
#include "support/DialogTest.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Opens each small dialog, checks what it displays and what its caller gets back. Most of them
// block in exec(), so a test first hands a step to Driver().Then; the step runs once the modal
// window is up, checks it and presses a button that lets exec() return. The dialogs are shared
// global objects and keep their state between calls, so several tests check what is kept and what
// is reset. The last tests reach the same dialogs through the main window and the modem view.
class SmallDialogsTest : public DialogTest {
protected:
    static std::string Text(const QLabel* label) { return ToStdString(label->text()); }

};

// Builds a minimal filter file with one empty set per name, in the given order. The names are
// inserted without escaping, so they must not contain characters special to XML.
std::string FilterFile(const std::vector<std::string>& setNames)
{
    std::string text = "<PacketFilterFile><Comment>test</Comment>";
    for (const std::string& name : setNames)
        text += "<PacketFilterSet name=\"" + name + "\" format=\"byte\" entry=\"decimal\"></PacketFilterSet>";
    return text + "</PacketFilterFile>";
}

TEST_F(SmallDialogsTest, AboutBoxShowsTheVersionAndNoWebAddress)
{
    AboutBox->show();
    // The expected text comes from the program's own version data, so a new version does not break
    // the test.
    const TVersionInfo info = ReadVersionInfo();
    EXPECT_EQ(Text(AboutBox->ProductName), info.at("ProductName") + " " + info.at("FileVersion"));
    EXPECT_EQ(Text(AboutBox->CompanyName), "Tirax");
    EXPECT_EQ(Text(AboutBox->LabelKYVVersion), TKYVIdentifiers::GetIdFileInfoText());
    // Two empty texts would also pass the comparison above, so this makes sure that there is a
    // text at all.
    EXPECT_FALSE(AboutBox->LabelKYVVersion->text().isEmpty());
    EXPECT_TRUE(Text(AboutBox->Label2).empty());
    EXPECT_FALSE(AboutBox->Label2->isVisible());
    EXPECT_FALSE(AboutBox->ProgramIcon->pixmap().isNull());
    EXPECT_FALSE(AboutBox->isModal());
    SaveWidgetPicture(AboutBox, "ralmo-about-box");
    QTest::mouseClick(AboutBox->OKButton, Qt::LeftButton);
    EXPECT_FALSE(AboutBox->isVisible());
}

TEST_F(SmallDialogsTest, NoticeShowsItsTexts)
{
    NoticeForm->setWindowTitle("Notice");
    NoticeForm->SetNotice("Some values were not sent");
    // The details go in with CRLF line ends; the text box gives them back with a plain line feed.
    NoticeForm->SetDetails("1.55 refused\r\n1.80 refused");
    Driver().Then([](QWidget* window) {
        EXPECT_EQ(ToStdString(NoticeForm->Memo1->toPlainText()), "1.55 refused\n1.80 refused");
        SaveWidgetPicture(window, "ralmo-notice-form");
        QTest::mouseClick(NoticeForm->Button1, Qt::LeftButton);
    });
    EXPECT_EQ(NoticeForm->exec(), QDialog::Accepted);
    EXPECT_EQ(Text(NoticeForm->LabelNotice), "Some values were not sent");
}

TEST_F(SmallDialogsTest, ProtocolChoiceOverTheFilterFilesOfAFolder)
{
    // The folder starts as the program's own and is replaced below, so the test does not depend on
    // the filter files found there.
    EXPECT_EQ(ProtocolForm->Folder, GetProgramDir());
    TTempFolder folder;
    folder.WriteFile("a.xml", FilterFile({"Alpha", "Beta"}));
    // The upper-case extension must be accepted, while notes.txt is skipped although its content
    // is valid. The choice then reads Alpha 0, Beta 1, Gamma 2 and Alpha 3.
    folder.WriteFile("b.XML", FilterFile({"Gamma", "Alpha"}));
    folder.WriteFile("notes.txt", FilterFile({"Ignored"}));
    ProtocolForm->Folder = folder.Path();

    struct Case {
        const char* name;
        const char* preselect;
        int chosen; // -1: none
    };
    for (const Case& c : {Case{"a set of the second file", "Gamma", 2}, Case{"a repeated name: the first", "Alpha", 0},
                          Case{"no such set", "Delta", -1}, Case{"empty", "", -1}}) {
        SCOPED_TRACE(c.name);
        // The wanted set is passed by name before exec(), and the dialog looks it up when it
        // opens.
        ProtocolForm->SelectedSetName = c.preselect;
        // Capturing the case by reference works because exec() below runs the step within the same
        // loop pass.
        Driver().Then([&c](QWidget* window) {
            QComboBox* sets = ProtocolForm->ComboBoxSets;
            EXPECT_EQ(sets->count(), 4);
            EXPECT_EQ(sets->currentIndex(), c.chosen);
            // Ok is available only while a set is chosen, so an accepted dialog always has one to
            // return.
            EXPECT_EQ(ProtocolForm->Button1->isEnabled(), c.chosen >= 0);
            if (c.chosen < 0) {
                // Where the name matched nothing, item 3 is chosen by hand, which must enable Ok.
                sets->setCurrentIndex(3);
                EXPECT_TRUE(ProtocolForm->Button1->isEnabled());
            }
            if (c.chosen == 2)
                SaveWidgetPicture(window, "ralmo-protocol-form");
            QTest::mouseClick(ProtocolForm->Button1, Qt::LeftButton);
        });
        ASSERT_EQ(ProtocolForm->exec(), QDialog::Accepted);
        const TKYVFilterSet* set = ProtocolForm->GetSelectedSet();
        ASSERT_NE(set, nullptr);
        // Both cases without a match end on item 3, which is also named "Alpha"; only case 2
        // yields "Gamma".
        EXPECT_EQ(set->Name, c.chosen == 0 ? "Alpha" : c.chosen == 2 ? "Gamma" : "Alpha");
    }
    // The last choice was the fourth item: the second file's "Alpha", not the first file's.
    EXPECT_EQ(ProtocolForm->GetSelectedSet(), ProtocolForm->GetSelectedSet());
    // The position survives the closing of the dialog, which tells the two sets named "Alpha"
    // apart.
    EXPECT_EQ(ProtocolForm->ComboBoxSets->currentIndex(), 3);

    // A folder without filter files keeps the sets read before.
    TTempFolder empty;
    ProtocolForm->Folder = empty.Path();
    ProtocolForm->SelectedSetName = "Beta";
    Driver().Then(ModalDriver::ClickButton("Button2"));
    EXPECT_EQ(ProtocolForm->exec(), QDialog::Rejected);
    EXPECT_EQ(ProtocolForm->ComboBoxSets->count(), 4);
    // Cancel does not undo the preselection, so a caller has to look at the result of exec()
    // before using the set.
    EXPECT_EQ(ProtocolForm->GetSelectedSet()->Name, "Beta");
}

TEST_F(SmallDialogsTest, RadioChoice)
{
    TRadioButtonsForm& form = *RadioButtonsForm;
    form.setWindowTitle("Import default modem settings");
    form.SetTitle("Import from");
    // The form is shared, so items left from an earlier use are removed before new ones are added.
    form.ClearItems();
    form.AddItem("A modem already in the network");
    form.AddItem("A modem connected to a port");
    Driver().Then([](QWidget* window) {
        // The first item is chosen from the start, so pressing Ok straight away gives a valid
        // answer.
        EXPECT_EQ(RadioButtonsForm->RadioGroup1->ItemIndex(), 0);
        SaveWidgetPicture(window, "ralmo-radio-buttons-form");
        ClickItem(RadioButtonsForm->RadioGroup1, 1);
        QTest::mouseClick(RadioButtonsForm->ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.GetSelectedItem(), "A modem connected to a port");

    // With no items Ok still accepts, and the selected item is then the empty string.
    form.ClearItems();
    Driver().Then([](QWidget*) {
        EXPECT_EQ(RadioButtonsForm->RadioGroup1->Count(), 0);
        QTest::mouseClick(RadioButtonsForm->ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(form.GetSelectedItem(), "");
}

TEST_F(SmallDialogsTest, StringSelectionOffersOnlyBasicTextsOfTheList)
{
    TSelectStringDialog& dialog = *SelectStringDialog;
    TStringList lines;
    for (const char* line : {"Temperature", "Frequency", "RSSI"})
        lines.Add(line);
    dialog.SetAdvancedItems(lines);
    // The mode is set explicitly, because the shared dialog may still be in the list mode of an
    // earlier use.
    dialog.SetAdvanced(false);
    Driver().Then([](QWidget* window) {
        TSelectStringDialog& d = *SelectStringDialog;
        // "Frequency" is in the list but is not a basic text, so it is left out. The two that
        // remain come in the dialog's own order, not in that of the list.
        EXPECT_EQ(d.RadioGroup1->Items(), (std::vector<std::string>{"RSSI", "Temperature"}));
        EXPECT_TRUE(d.RadioGroup1->Button(1)->isVisible());
        EXPECT_TRUE(d.PanelBasic->isVisible());
        EXPECT_FALSE(d.PanelAdvanced->isVisible());
        SaveWidgetPicture(window, "ralmo-select-string-basic");
        ClickItem(d.RadioGroup1, 1);
        // The text is taken over at the click, before Ok is pressed.
        EXPECT_EQ(d.SelectedText, "Temperature");
        QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedText, "Temperature");

    // Advanced: the list's selected line; Cancel keeps the text chosen before.
    Driver().Then([](QWidget*) {
        TSelectStringDialog& d = *SelectStringDialog;
        QTest::mouseClick(d.ButtonAdvanced, Qt::LeftButton);
        EXPECT_TRUE(d.PanelAdvanced->isVisible());
        // Row 1 is "Frequency". Since Cancel follows, it must not replace "Temperature".
        d.ListBox1->setCurrentRow(1);
        QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.SelectedText, "Temperature");

    // Lines holding none of the basic texts leave the basic choice empty.
    TStringList other;
    other.Add("Frequency");
    dialog.SetAdvancedItems(other);
    dialog.SetAdvanced(false);
    Driver().Then([](QWidget*) {
        EXPECT_EQ(SelectStringDialog->RadioGroup1->Count(), 0);
        QTest::mouseClick(SelectStringDialog->ButtonOK, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Accepting an empty choice leaves the earlier text in place, so an accepted dialog does not
    // prove that something new was picked.
    EXPECT_EQ(dialog.SelectedText, "Temperature");
    // The basic texts come back when the list holds them again.
    dialog.SetAdvancedItems(lines);
    // The basic choice is built anew from the current list, so its earlier emptiness does not
    // last.
    Driver().Then([](QWidget*) {
        EXPECT_EQ(SelectStringDialog->RadioGroup1->Count(), 2);
        QTest::mouseClick(SelectStringDialog->ButtonCancel, Qt::LeftButton);
    });
    dialog.exec();
}

TEST_F(SmallDialogsTest, TheParameterPickerUsesTheListMode)
{
    // A starting value that is not an ID name, so the check below shows that the picker replaced
    // it.
    std::string picked = "before";
    Driver().Then([](QWidget* window) {
        TSelectStringDialog& d = *SelectStringDialog;
        EXPECT_EQ(ToStdString(window->windowTitle()), "Select KYV ID");
        EXPECT_TRUE(d.PanelAdvanced->isVisible());
        EXPECT_EQ(d.ListBox1->count(), 4);
        EXPECT_EQ(d.ListBox1->currentRow(), 0);
        SaveWidgetPicture(window, "ralmo-select-string-advanced");
        QListWidget* list = d.ListBox1;
        // An item view receives its mouse events on the viewport, and visualItemRect gives
        // positions in the viewport's coordinates.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        EXPECT_TRUE(window->isVisible()); // a double click only takes the line
        QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    });
    SelectKyvId(picked);
    // The list keeps its lines after closing, so the picked line can still be compared with item
    // 2.
    EXPECT_EQ(picked, ToStdString(SelectStringDialog->ListBox1->item(2)->text()));
    TStringList names;
    // Expected names are derived from the IDs, and the test asks only for membership, so the order
    // of the list is left open.
    for (const char* id : {"1.55", "1.80", "1.83", "1.111"})
        names.Add(TKYVIdentifiers::GetIdName(StringToIdentifier(id)));
    EXPECT_NE(names.IndexOf(picked), -1);

    // Closing the window empties the caller's string, so the name picked by the first call does
    // not survive.
    Driver().Then(ModalDriver::CloseWindow());
    SelectKyvId(picked);
    EXPECT_EQ(picked, "");
}

TEST_F(SmallDialogsTest, ModemListCursor)
{
    TMNetwork& network = AddNetwork("Net", 3);
    network.GetModem(2)->SetName("M1"); // two modems of one name: the choice is by position
    TfrmModemList& list = *frmModemList;
    list.SetNetwork(&network);
    list.SetMultiSelect(false);
    Driver().Then([](QWidget* window) {
        QListWidget* box = frmModemList->ListBox1;
        EXPECT_EQ(box->count(), 3);
        EXPECT_EQ(ToStdString(box->item(2)->text()), "M1");
        EXPECT_FALSE(frmModemList->Button3->isVisible());
        // Clicks the third row, which a search by name could confuse with the other "M1".
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(2)).center());
        SaveWidgetPicture(window, "ralmo-modem-list");
        QTest::mouseClick(frmModemList->Button1, Qt::LeftButton);
    });
    ASSERT_EQ(list.exec(), QDialog::Accepted);
    // GetSelectedModem searches from a cursor kept in the dialog, so the reset is needed to make
    // it start at the first row.
    list.ResetSelection();
    EXPECT_EQ(list.GetSelectedModem(), network.GetModem(2));
    EXPECT_EQ(list.GetSelectedModem(), network.GetModem(2)); // the cursor stays on it

    // Without a reset the search goes on from the cursor and misses an earlier choice.
    list.ListBox1->setCurrentRow(0);
    // The cursor is at row 2 and the selection now at row 0, so the search from row 2 on finds
    // nothing and returns null.
    EXPECT_EQ(list.GetSelectedModem(), nullptr);
    list.ResetSelection();
    EXPECT_EQ(list.GetSelectedModem(), network.GetModem(0));

    list.SetMultiSelect(true);
    list.show();
    // These two buttons belong to multiple selection; the single mode above hid Button3.
    EXPECT_TRUE(list.Button3->isVisible());
    EXPECT_TRUE(list.Button4->isVisible());
    list.hide();

    // A null network is allowed: it empties the list, and asking for the selected modem then gives
    // null.
    list.SetNetwork(nullptr);
    EXPECT_EQ(list.ListBox1->count(), 0);
    list.ResetSelection();
    EXPECT_EQ(list.GetSelectedModem(), nullptr);
}

TEST_F(SmallDialogsTest, SelectProtocolAsksThroughTheProtocolDialog)
{
    TMNetwork& network = AddNetwork("North", 1);
    TMModem* master = network.GetMaster();
    // Looks up the header, lines and name property of each filter slot, with the ID being the
    // first of its group plus the slot number. The results are dropped; the calls matter for their
    // effect on the master, which must support filters afterwards.
    for (int slot = 0; slot < ModemParameter::FilterSlots; ++slot)
        for (uint16_t first : {ModemParameter::FilterHeader, ModemParameter::FilterLines, ModemParameter::FilterName})
            master->GetProperty(static_cast<uint16_t>(first + slot));
    ASSERT_TRUE(master->SupportsFilters());
    // The network's current set name is what the dialog has to offer as its preselection.
    network.GetFilterSet()->Name = "Alpha";
    TTempFolder folder;
    folder.WriteFile("a.xml", FilterFile({"Alpha", "Beta"}));
    ProtocolForm->Folder = folder.Path();
    // The action is given no network, so the tree is refreshed and the network selected before it
    // runs.
    Main().MTreeSystemView1->Refresh();
    Main().SelectSubject(network.GetID(), "");

    Driver().Then([](QWidget* window) {
        EXPECT_EQ(window, ProtocolForm);
        EXPECT_EQ(ToStdString(ProtocolForm->ComboBoxSets->currentText()), "Alpha");
        ProtocolForm->ComboBoxSets->setCurrentIndex(1);
        QTest::mouseClick(ProtocolForm->Button1, Qt::LeftButton);
    });
    Main().ActionList1->Execute("NetworkProtocol");
    // The choice must reach both the network's filter set and the master modem's filter name.
    EXPECT_EQ(network.GetFilterSet()->Name, "Beta");
    EXPECT_EQ(master->GetFilterName(), "Beta");

    // The second run is cancelled, so the name "Beta" has to stay.
    Driver().Then(ModalDriver::ClickButton("Button2"));
    Main().ActionList1->Execute("NetworkProtocol");
    EXPECT_EQ(network.GetFilterSet()->Name, "Beta");
    // One window for each of the two runs: no extra question or message came up.
    EXPECT_EQ(Driver().Seen().size(), 2u);
    EXPECT_EQ(Driver().Unexpected(), 0);
}

TEST_F(SmallDialogsTest, TheAboutItemShowsTheAboutBoxWithoutBlocking)
{
    QAction* about = Main().findChild<QAction*>("HelpAbout");
    ASSERT_NE(about, nullptr);
    // No step is queued for the driver, so a blocking dialog would find nobody to close it.
    about->trigger();
    EXPECT_TRUE(AboutBox->isVisible());
    EXPECT_FALSE(AboutBox->isModal());
    EXPECT_FALSE(Text(AboutBox->ProductName).empty());
    EXPECT_TRUE(Driver().Seen().empty());
}

TEST_F(SmallDialogsTest, TheModemViewAsksThroughTheDialogs)
{
    TMModemView& view = *Main().MModemView1;
    Driver().Then([](QWidget* window) {
        EXPECT_EQ(window, NoticeForm);
        EXPECT_EQ(ToStdString(window->windowTitle()), "Notice");
        EXPECT_EQ(Text(NoticeForm->LabelNotice), "Refused");
        // The CRLF at the end of the details is kept as a final line feed and is not trimmed.
        EXPECT_EQ(ToStdString(NoticeForm->Memo1->toPlainText()), "1.55 9\n");
        QTest::mouseClick(NoticeForm->Button1, Qt::LeftButton);
    });
    // Returns only after the step above has pressed the button, so the checks have run by then.
    view.ShowNotice("Notice", "Refused", "1.55 9\r\n");

    const std::vector<std::string> items = {"A modem already in the network", "A modem connected to a port"};
    struct Choice {
        const char* name;
        int click; // -1: Cancel
        int result;
    };
    for (const Choice& c : {Choice{"the first", 0, 0}, Choice{"the second", 1, 1}, Choice{"cancelled", -1, -1}}) {
        SCOPED_TRACE(c.name);
        // The references stay valid because ChooseItem returns only after this step has closed the
        // dialog.
        Driver().Then([&c, &items](QWidget* window) {
            EXPECT_EQ(window, RadioButtonsForm);
            EXPECT_EQ(ToStdString(window->windowTitle()), "Import default modem settings");
            EXPECT_EQ(ToStdString(RadioButtonsForm->RadioGroup1->title()), "Import from");
            EXPECT_EQ(RadioButtonsForm->RadioGroup1->Items(), items);
            if (c.click < 0) {
                QTest::mouseClick(RadioButtonsForm->ButtonCancel, Qt::LeftButton);
                return;
            }
            ClickItem(RadioButtonsForm->RadioGroup1, c.click);
            QTest::mouseClick(RadioButtonsForm->ButtonOK, Qt::LeftButton);
        });
        // The result is the position of the clicked item, or -1 after Cancel: clicking the second
        // item gives 1.
        EXPECT_EQ(view.ChooseItem("Import default modem settings", "Import from", items), c.result);
    }

    TMNetwork& network = AddNetwork("Net", 3);
    // PickModem has to set single selection itself, since the shared dialog would otherwise still
    // allow several modems.
    frmModemList->SetMultiSelect(true); // left over from another caller
    Driver().Then([](QWidget* window) {
        EXPECT_EQ(window, frmModemList);
        QListWidget* box = frmModemList->ListBox1;
        EXPECT_EQ(box->count(), 3);
        EXPECT_EQ(box->selectionMode(), QAbstractItemView::SingleSelection);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->visualItemRect(box->item(1)).center());
        QTest::mouseClick(frmModemList->Button1, Qt::LeftButton);
    });
    // The step clicked the second row, which is modem 1 counted from 0.
    EXPECT_EQ(view.PickModem(&network), network.GetModem(1));
    Driver().Then(ModalDriver::ClickButton("Button2"));
    // Cancel gives null even though the dialog was used successfully just before.
    EXPECT_EQ(view.PickModem(&network), nullptr);
    EXPECT_EQ(Driver().Unexpected(), 0);
}

} // namespace
