// The settings window: service modes, the settings it keeps, the folder chooser and the
// setup-mode password, driven as a user would.
#include "FormChangePassword.h"
#include "FormSetupMain.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "PasswordHash.h"
#include "SettingsForm.h"
#include "SettingsStore.h"
#include "support/RalmoFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Drives the settings window with clicks and checks what reaches the settings store, which Stored
// and Store access directly under the same key. Showing the window loads the stored values, OK
// writes them and Cancel drops the changes, so a test that prepares a value must store it before
// show(). Password prompts take their answers from the hooks, queued before the click that asks;
// the folder chooser and the form for the new password are modal and are handled by a ModalDriver.
const char* const kKey = "Software\\Tirax\\VarovUZA\\1.0";

class PreferencesTest : public RalmoTest {
protected:
    // The default "<missing>" tells a value that was never written from one that was stored as an
    // empty text.
    static std::string Stored(const std::string& name)
    {
        return TSettingsStore(kKey).ReadString("Preferences", name, "<missing>");
    }
    // Writes past the window, as if the value had been saved in an earlier run.
    static void Store(const std::string& name, const std::string& value)
    {
        TSettingsStore(kKey).WriteString("Preferences", name, value);
    }
};

TEST_F(PreferencesTest, ServiceModeFromTheCommandLine)
{
    struct Case {
        const char* commandLine;
        int mode;
        int accessLevel;
        const char* label; // nullptr: no label and no "Disable Protector"
    };
    // Only the exact word on its own gives a mode. Another case, a second word after it or the
    // same word twice falls back to mode 0 with access level 4, the same as an empty command line.
    const Case cases[] = {
        {"brostelquin", 1, 8, "  Maintenance Mode"},
        {"qorvimal", 2, 9, "  Factory Mode"},
        {"", 0, 4, nullptr},
        {"brostelquin,other", 0, 4, nullptr},
        {"qorvimal,qorvimal", 0, 4, nullptr},
        {"Brostelquin", 0, 4, nullptr},
        {"QORVIMAL", 0, 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // The forms are created anew in each pass, so that every command line starts from fresh
        // forms.
        CreateForms(c.commandLine);
        Main().show();
        QCoreApplication::processEvents(); // the tool bar lays out its items
        EXPECT_EQ(Preferences->IsServiceMode(), c.mode);
        EXPECT_EQ(Preferences->AccessLevel(), c.accessLevel);
        EXPECT_EQ(Main().LabelFactoryMode->isVisible(), c.label != nullptr);
        EXPECT_EQ(Main().HelpDisableProtector->isVisible(), c.label != nullptr);
        // A std::string cannot be built from a null pointer, so the text is compared only where a
        // label is expected.
        if (c.label != nullptr) {
            EXPECT_EQ(ToStdString(Main().LabelFactoryMode->text()), c.label);
        }
    }
}

TEST_F(PreferencesTest, FreshSettingsShowTheProgramFolderAndOkWritesAllElevenValues)
{
    Preferences->show();
    EXPECT_EQ(ToStdString(Preferences->EditWorkingDir->text()), GetProgramDir());
    EXPECT_FALSE(Preferences->chkModemPropertiesAutoShow->isChecked());
    EXPECT_FALSE(Preferences->CheckBoxAutoloadSystemFile->isChecked());

    QTest::mouseClick(Preferences->cmdOK, Qt::LeftButton);
    EXPECT_FALSE(Preferences->isVisible());
    TStringList names;
    TSettingsStore(kKey).ReadSection("Preferences", names);
    // Comparing the joined names checks the order as well as the set, so a setting that is added
    // or moved changes this text.
    EXPECT_EQ(names.CommaText(), "ModemPropertiesAutoShow,ShowModemNames,ShowNetworkWizard,CopyDefaultSettings,"
                                 "ConfigurationModeWantPassword,AutoloadSystemFile,ConfigurationModePassword,"
                                 "WorkingDir,AutodetectPorts,LogDays,SystemFilename");
    // Values the user never touched are written too, so the defaults are in the store after the
    // first OK.
    EXPECT_EQ(Stored("WorkingDir"), GetProgramDir());
    EXPECT_EQ(Stored("ShowModemNames"), "1");
    // Without a password the entry exists but is empty; it is not missing.
    EXPECT_EQ(Stored("ConfigurationModePassword"), "");
}

TEST_F(PreferencesTest, CancelDropsChangesAndTheNextShowReloads)
{
    Preferences->show();
    QTest::mouseClick(Preferences->chkModemPropertiesAutoShow, Qt::LeftButton);
    QTest::mouseClick(Preferences->cmdCancel, Qt::LeftButton);
    // The box was ticked before Cancel, yet nothing was written.
    EXPECT_EQ(Stored("ModemPropertiesAutoShow"), "<missing>");
    // Changed while the window is hidden, so the next show can find it only by reading the store
    // again.
    Store("ModemPropertiesAutoShow", "1");
    Preferences->show();
    EXPECT_TRUE(Preferences->chkModemPropertiesAutoShow->isChecked());
    EXPECT_TRUE(Preferences->ModemPropertiesAutoShow());
}

TEST_F(PreferencesTest, BrowsePutsTheChosenFolderWithASlash)
{
    TTempFolder chosen;
    Preferences->show();
    // The chooser is confirmed without picking anything, so the folder typed here is the one it
    // must hand back, with the slash added.
    Preferences->EditWorkingDir->setText(ToQString(chosen.Path()));
    ModalDriver driver;
    // Registered before the click, which does not return until the chooser has closed.
    driver.Then(ModalDriver::ClickButton("OkButton"));
    QTest::mouseClick(Preferences->ButtonBrowse, Qt::LeftButton);
    EXPECT_EQ(ToStdString(Preferences->EditWorkingDir->text()), chosen.Path() + "/");
    EXPECT_EQ(driver.Unexpected(), 0);
}

TEST_F(PreferencesTest, SettingThePasswordAsksTwiceAndStoresOnlyAHash)
{
    Preferences->show();
    hooks->QueueInput(std::string()); // no password set yet: the empty text matches
    ModalDriver driver;
    // Noted inside the step and checked afterwards, because the form is closed by the time the
    // click on the button returns.
    bool stayedOpen = false;
    driver.Then([&stayedOpen](QWidget* window) {
        auto* form = static_cast<TChangePasswordForm*>(window);
        EXPECT_TRUE(form->LabeledEdit1->text().isEmpty());
        form->LabeledEdit1->setText("s3cret word");
        // Differs from the first entry in its last letter only, which must be enough to refuse it
        // and keep the form open.
        form->LabeledEdit2->setText("s3cret wort");
        QTest::mouseClick(form->ButtonOK, Qt::LeftButton);
        stayedOpen = form->isVisible();
        form->LabeledEdit2->setText("s3cret word");
        QTest::mouseClick(form->ButtonOK, Qt::LeftButton);
    });
    Preferences->ButtonSetPassword->click();

    EXPECT_TRUE(stayedOpen);
    // One prompt and one refusal: the second OK, with equal entries, adds no message.
    EXPECT_EQ(hooks->Texts(), (std::vector<std::string>{"Input old password to change",
                                                        "The two passwords do not match!"}));
    EXPECT_EQ(hooks->Calls().front().kind, ScriptedUserInteraction::CallKind::InputPassword);
    // Setting a password also ticks the box that asks for it.
    EXPECT_TRUE(Preferences->CheckBoxWantPassword->isChecked());
    // The form is kept and used again, so the clear text must not stay in its fields.
    EXPECT_TRUE(ChangePasswordForm->LabeledEdit1->text().isEmpty());
    EXPECT_TRUE(ChangePasswordForm->LabeledEdit2->text().isEmpty());

    // The new password reaches the store only with OK of the settings window.
    QTest::mouseClick(Preferences->cmdOK, Qt::LeftButton);
    const std::string stored = Stored("ConfigurationModePassword");
    EXPECT_EQ(stored.find("s3cret"), std::string::npos);
    EXPECT_TRUE(IsPasswordHash(stored));
    // The hash is checked through VerifyPassword, so the test does not depend on how the hash is
    // written.
    EXPECT_TRUE(VerifyPassword(stored, "s3cret word"));
    EXPECT_EQ(Stored("ConfigurationModeWantPassword"), "1");
}

TEST_F(PreferencesTest, AWrongOldPasswordChangesNothing)
{
    Store("ConfigurationModePassword", HashPassword("old"));
    Preferences->show();
    // The two answers are a wrong password and, as an empty optional, a cancelled prompt.
    for (const std::optional<std::string>& answer : {std::optional<std::string>("wrong"), std::optional<std::string>()}) {
        hooks->QueueInput(answer);
        ModalDriver driver;
        Preferences->ButtonSetPassword->click();
        // No modal window appeared, so the form for the new password was not reached.
        EXPECT_EQ(driver.Seen().size(), 0u);
    }
    EXPECT_FALSE(Preferences->CheckBoxWantPassword->isChecked());
}

TEST_F(PreferencesTest, UntickingThePasswordBoxAsksForThePassword)
{
    // A password from an older settings file, in clear: still accepted, hashed at the next save.
    Store("ConfigurationModeWantPassword", "1");
    Store("ConfigurationModePassword", "old word");
    Preferences->show();
    QCheckBox* box = Preferences->CheckBoxWantPassword;
    ASSERT_TRUE(box->isChecked());

    hooks->QueueInput(std::string("wrong"));
    // A click toggles the box at once, so after a wrong or cancelled answer the form has to tick
    // it again.
    box->click();
    EXPECT_TRUE(box->isChecked());
    hooks->QueueInput(std::nullopt);
    box->click();
    EXPECT_TRUE(box->isChecked());
    hooks->QueueInput(std::string("old word"));
    box->click();
    EXPECT_FALSE(box->isChecked());
    // One prompt for each of the three clicks, with no extra message for the wrong answer.
    EXPECT_EQ(hooks->Texts(), std::vector<std::string>(3, "Input Setup mode password"));

    QTest::mouseClick(Preferences->cmdOK, Qt::LeftButton);
    EXPECT_EQ(Stored("ConfigurationModeWantPassword"), "0");
    // Unticking the box ends the question but does not delete the password, which is still stored
    // and still verifies.
    const std::string stored = Stored("ConfigurationModePassword");
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPassword(stored, "old word"));
}

} // namespace
