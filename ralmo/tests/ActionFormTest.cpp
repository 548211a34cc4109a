// The action dialog: which tabs a new action and each kind of action show, and what OK does.
#include "ActionForm.h"
#include "Latin1.h"
#include "MEmailAction.h"
#include "MOperationAction.h"
#include "MPelkoAction.h"
#include "MShellAction.h"
#include "MWriteToFileAction.h"
#include "support/DialogFixture.h"
#include "support/RalmoFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The tests work on the global dialog ActionForm. ShownTabs skips hidden tabs but keeps their
// order, so comparing it with a list checks both which tabs are visible and how they are arranged.
class ActionFormTest : public RalmoTest {
protected:
    TActionForm& Form() const { return *ActionForm; }
    std::vector<std::string> ShownTabs() const
    {
        std::vector<std::string> tabs;
        for (int i = 0; i < Form().PageControl1->count(); ++i)
            if (Form().PageControl1->isTabVisible(i))
                tabs.push_back(ToStdString(Form().PageControl1->tabText(i)));
        return tabs;
    }
};

TEST_F(ActionFormTest, ANewActionIsACommandOrAWriteToFile)
{
    // A null Action makes the dialog create one. The command tab is current when OK is clicked,
    // and the result is a shell action.
    Form().Action = nullptr;
    RunDialog(&Form(), [&] {
        EXPECT_EQ(ShownTabs(), (std::vector<std::string>{"Execute a command", "Write to file"}));
        EXPECT_EQ(Form().PageControl1->currentWidget(), Form().TabSheetCommand);
        Form().EditCommand->setText("/usr/bin/logger");
        Form().EditParameters->setText("$ModemName$");
        Form().ButtonOK->click();
    });
    // Stops the test on null, because the lines below dereference Action.
    ASSERT_NE(Form().Action, nullptr);
    EXPECT_EQ(Form().Action->GetType(), atShell);
    EXPECT_EQ(Form().Action->GetName(), "") << "an empty name is accepted";
    EXPECT_EQ(static_cast<TMShellAction*>(Form().Action)->GetParameters(), "$ModemName$");
    // Action is null after this call, so everything the test needs from the new action is read
    // before it.
    Form().ReleaseNewAction();
    EXPECT_EQ(Form().Action, nullptr);
}

TEST_F(ActionFormTest, AnExistingActionShowsOnlyItsTab)
{
    // The test owns these actions and gives the form plain pointers; OK changes the objects in
    // place, which is why they can be checked through the same pointers afterwards.
    auto email = std::make_unique<TMEmailAction>();
    email->SetName("Mail");
    email->SetRecipient("ops@example.org");
    email->SetBody("line 1\nline 2");
    auto operation = std::make_unique<TMOperationAction>();
    auto write = std::make_unique<TMWriteToFileAction>();
    write->SetFilename("/var/log/x");
    const struct {
        TMAction* action;
        const char* tab;
    } cases[] = {{email.get(), "Email"}, {operation.get(), "KYV Operation"}, {write.get(), "Write to file"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        Form().Action = c.action;
        RunDialog(&Form(), [&] {
            EXPECT_EQ(ShownTabs(), std::vector<std::string>{c.tab});
            Form().LabeledEditName->setText("Renamed");
            Form().ButtonOK->click();
        });
        EXPECT_EQ(c.action->GetName(), "Renamed");
    }
    // Only the name was edited, so the other fields must survive OK unchanged, including the line
    // break in the body.
    EXPECT_EQ(email->GetBody(), "line 1\nline 2");
    EXPECT_EQ(email->GetRecipient(), "ops@example.org");
    EXPECT_EQ(write->GetFilename(), "/var/log/x");
}

TEST_F(ActionFormTest, APelkoActionCannotBeChanged)
{
    TMPelkoAction pelko;
    pelko.SetName("Pelko");
    Form().Action = &pelko;
    // The dialog ends as rejected although OK is clicked, and the typed name does not reach the
    // action.
    const int result = RunDialog(&Form(), [&] {
        EXPECT_EQ(ShownTabs(), std::vector<std::string>{"Pelko control message"});
        Form().LabeledEditName->setText("Renamed");
        Form().ButtonOK->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(pelko.GetName(), "Pelko");
}

TEST_F(ActionFormTest, Picture)
{
    Form().Action = nullptr;
    RunDialog(&Form(), [&] {
        Form().PageControl1->setCurrentWidget(Form().TabSheetWriteToFile);
        Form().LabeledEditFilename->setText("/var/log/radio-$LogDate$.txt");
        Form().LabeledEditOutput->setText("$LogTime$ $ModemName$ $KyvValue$");
        SaveWidgetPicture(&Form(), "action_form");
        Form().ButtonCancel->click();
    });
    // Called after Cancel as well, so that Action is null again when the test ends.
    Form().ReleaseNewAction();
}

} // namespace
