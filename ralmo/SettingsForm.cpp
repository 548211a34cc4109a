/*
 * Keeps the program's preferences in fields, shows some of them in a settings window and stores
 * them under one settings key. LoadFromRegistry fills the fields and then the controls, at
 * construction and again at each showing; OK copies the controls back to the fields and saves
 * them, while Cancel just closes. The setup mode password has its own path: it is checked by
 * PasswordMatches, replaced in memory by ButtonSetPasswordClick and written with the rest on OK.
 * The service mode comes from the command line and is not stored.
 */
#include "SettingsForm.h"

#include "FormChangePassword.h"
#include "FormControls.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "PasswordHash.h"
#include "SelectDirDialog.h"
#include "SettingsStore.h"
#include "SuiteKeys.h"
#include "UserInteraction.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

TPreferences* Preferences = nullptr;

// Usable without the settings window: before Preferences is set, and after its destructor has
// cleared it, the program's folder is the answer.
std::string WorkingFolder()
{
    return Preferences != nullptr ? Preferences->GetWorkingDir() : GetProgramDir();
}

namespace {

// Loading and saving share this key and the section below. Under a changed name the stored values
// would no longer be found, and the reads would give their defaults.
const char* const kSettingsKey = "Software\\Tirax\\VarovUZA\\1.0";
const char* const kSection = "Preferences";

} // namespace

// The whole text is compared, so a mode word with another parameter joined to it matches neither
// word and gives mode 0.
int ServiceModeOf(const std::string& commandLineText)
{
    if (commandLineText == SuiteKey("ServiceModeFactoryWord", "qorvimal"))
        return 2;
    if (commandLineText == SuiteKey("ServiceModeMaintenanceWord", "brostelquin"))
        return 1;
    return 0;
}

// Mode 1 gives level 8, mode 2 gives level 9, and mode 0 or an unknown mode gives level 4.
int AccessLevelOf(int serviceMode)
{
    switch (serviceMode) {
    case 1: return 8;
    case 2: return 9;
    default: return 4;
    }
}

TPreferences::TPreferences(const std::string& commandLineText, QWidget* parent)
    : QDialog(parent), ServiceMode(ServiceModeOf(commandLineText)), WorkingDir(GetProgramDir())
{
    setObjectName("Preferences");
    setWindowTitle("Settings");
    setModal(false);
    resize(425, 452);
    // Has to come before loading, which writes into the controls created here.
    BuildLayout();
    LoadFromRegistry();
}

TPreferences::~TPreferences()
{
    if (Preferences == this)
        Preferences = nullptr;
}

void TPreferences::BuildLayout()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // Created without a parent because addTab hands the page over to the tab widget.
    auto* general = new QWidget;
    general->setObjectName("TabSheetGeneral");
    PageControl1->addTab(general, "General");

    chkModemPropertiesAutoShow =
        NewCheckBox(general, "chkModemPropertiesAutoShow", "Show modem properties dialog on new modem creation");
    CheckBoxAutoloadSystemFile =
        NewCheckBox(general, "CheckBoxAutoloadSystemFile", "Automatically load last system on startup");
    EditWorkingDir = NewLineEdit(general, "EditWorkingDir");
    ButtonBrowse = NewPushButton(general, "ButtonBrowse", "Browse...");
    CheckBoxCopySettings = NewCheckBox(general, "CheckBoxCopySettings",
                                       "Copy Modem Default Settings to new modems when they are created");
    CheckBoxCopySettings->setChecked(true);
    // Hidden, yet still loaded and read back on OK, so the stored value passes through a save
    // unchanged.
    CheckBoxCopySettings->hide();
    GroupBoxPasswords = NewGroupBox(general, "GroupBoxPasswords", "Passwords");
    CheckBoxWantPassword = NewCheckBox(GroupBoxPasswords, "CheckBoxWantPassword", "Password required for setup mode");
    ButtonSetPassword = NewPushButton(GroupBoxPasswords, "ButtonSetPassword", "Set setup mode password");
    auto* passwords = new QVBoxLayout(GroupBoxPasswords);
    passwords->addWidget(CheckBoxWantPassword);
    passwords->addWidget(ButtonSetPassword);
    // The hidden group's check box also takes part in loading and saving.
    GroupBoxPasswords->hide();

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(EditWorkingDir);
    folderRow->addWidget(ButtonBrowse);
    auto* page = new QVBoxLayout(general);
    page->addWidget(chkModemPropertiesAutoShow);
    page->addWidget(CheckBoxAutoloadSystemFile);
    page->addWidget(new QLabel("Default Working Directory", general));
    page->addLayout(folderRow);
    page->addWidget(CheckBoxCopySettings);
    page->addWidget(GroupBoxPasswords);
    page->addStretch();

    cmdOK = NewPushButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdCancel = NewPushButton(this, "cmdCancel", "&Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOKClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(ButtonBrowse, &QPushButton::clicked, this, [this] { ButtonBrowseClick(); });
    connect(ButtonSetPassword, &QPushButton::clicked, this, [this] { ButtonSetPasswordClick(); });
    // Uses clicked, which Qt sends for the user's clicks but not for setChecked. Loading the
    // settings, or setting the box back in the handler, therefore does not ask for the password.
    connect(CheckBoxWantPassword, &QCheckBox::clicked, this, [this] { CheckBoxWantPasswordClick(); });
}

// Stored values replace the fields, so changes that were not saved are lost here. The second group
// of lines copies to the controls those fields that have one; the others, such as FLogDays, live
// in their fields alone.
void TPreferences::LoadFromRegistry()
{
    const TRegistryIniFile store(kSettingsKey);
    FModemPropertiesAutoShow = store.ReadBool(kSection, "ModemPropertiesAutoShow", false);
    FShowModemNames = store.ReadBool(kSection, "ShowModemNames", true);
    FShowNetworkWizard = store.ReadBool(kSection, "ShowNetworkWizard", false);
    FCopyDefaultSettings = store.ReadBool(kSection, "CopyDefaultSettings", true);
    FConfigurationModeWantPassword = store.ReadBool(kSection, "ConfigurationModeWantPassword", false);
    FAutoloadSystemFile = store.ReadBool(kSection, "AutoloadSystemFile", false);
    FConfigurationModePassword = store.ReadString(kSection, "ConfigurationModePassword", "");
    WorkingDir = store.ReadString(kSection, "WorkingDir", GetProgramDir());
    FAutodetectPorts = store.ReadBool(kSection, "AutodetectPorts", true);
    FLogDays = store.ReadFloat(kSection, "LogDays", 7.0);
    FSystemFilename = store.ReadString(kSection, "SystemFilename", "");

    chkModemPropertiesAutoShow->setChecked(FModemPropertiesAutoShow);
    CheckBoxCopySettings->setChecked(FCopyDefaultSettings);
    CheckBoxWantPassword->setChecked(FConfigurationModeWantPassword);
    CheckBoxAutoloadSystemFile->setChecked(FAutoloadSystemFile);
    EditWorkingDir->setText(ToQString(WorkingDir));
}

void TPreferences::SaveToRegistry()
{
    // A password from an older file is replaced by its hash here, never written back in clear.
    if (!FConfigurationModePassword.empty() && !IsPasswordHash(FConfigurationModePassword))
        FConfigurationModePassword = HashPassword(FConfigurationModePassword);
    // Without this hook the name from the last load is written back unchanged.
    if (SystemFileName)
        FSystemFilename = SystemFileName();
    // Writes the fields, not the controls, including the fields that have no control in this
    // window.
    TRegistryIniFile store(kSettingsKey);
    store.WriteBool(kSection, "ModemPropertiesAutoShow", FModemPropertiesAutoShow);
    store.WriteBool(kSection, "ShowModemNames", FShowModemNames);
    store.WriteBool(kSection, "ShowNetworkWizard", FShowNetworkWizard);
    store.WriteBool(kSection, "CopyDefaultSettings", FCopyDefaultSettings);
    store.WriteBool(kSection, "ConfigurationModeWantPassword", FConfigurationModeWantPassword);
    store.WriteBool(kSection, "AutoloadSystemFile", FAutoloadSystemFile);
    store.WriteString(kSection, "ConfigurationModePassword", FConfigurationModePassword);
    store.WriteString(kSection, "WorkingDir", WorkingDir);
    store.WriteBool(kSection, "AutodetectPorts", FAutodetectPorts);
    store.WriteFloat(kSection, "LogDays", FLogDays);
    store.WriteString(kSection, "SystemFilename", FSystemFilename);
}

// There are three cases: with no password stored, only an empty text matches; a stored hash is
// checked by VerifyPassword; other stored text is compared directly.
bool TPreferences::PasswordMatches(const std::string& typed) const
{
    if (FConfigurationModePassword.empty())
        return typed.empty();
    if (IsPasswordHash(FConfigurationModePassword))
        return VerifyPassword(FConfigurationModePassword, typed);
    // Covers a password from an older file, which stays in clear until the next SaveToRegistry
    // replaces it with its hash.
    return FConfigurationModePassword == typed;
}

void TPreferences::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window is reused, so this drops the edits left in the controls by an earlier Cancel.
    LoadFromRegistry();
}

void TPreferences::cmdOKClick()
{
    // The fields have to be set before SaveToRegistry, which reads them and not the check boxes.
    FModemPropertiesAutoShow = chkModemPropertiesAutoShow->isChecked();
    FCopyDefaultSettings = CheckBoxCopySettings->isChecked();
    FConfigurationModeWantPassword = CheckBoxWantPassword->isChecked();
    FAutoloadSystemFile = CheckBoxAutoloadSystemFile->isChecked();
    WorkingDir = ToStdString(EditWorkingDir->text());
    SaveToRegistry();
    close();
}

void TPreferences::ButtonBrowseClick()
{
    TSelectDirDialog SelectDirDialog1;
    SelectDirDialog1.InitialDir = ToStdString(EditWorkingDir->text());
    // Changes just the edit line; WorkingDir follows on OK. The slash is added to the chosen
    // folder, so "C:/Data" becomes "C:/Data/".
    if (SelectDirDialog1.Execute())
        EditWorkingDir->setText(ToQString(SelectDirDialog1.Dir + "/"));
}

void TPreferences::ButtonSetPasswordClick()
{
    std::string oldPassword;
    // The old password is asked first, and a cancelled or wrong answer ends the change without a
    // message. While no password is set, an empty answer is the right one.
    if (!GetUserInteraction().InputPassword("Password request", "Input old password to change", oldPassword) ||
        !PasswordMatches(oldPassword))
        return;
    std::unique_ptr<TChangePasswordForm> own; // only when the program's one is not there
    // The program's shared dialog is used when it exists. Otherwise own holds a temporary one,
    // which is destroyed on return.
    TChangePasswordForm* dialog = ChangePasswordForm;
    if (dialog == nullptr) {
        own = std::make_unique<TChangePasswordForm>(this);
        dialog = own.get();
    }
    if (dialog->exec() != QDialog::Accepted)
        return;
    CheckBoxWantPassword->setChecked(true);
    // The new hash is held in memory until OK saves it; showing the window again before that loads
    // the stored password instead.
    FConfigurationModePassword = HashPassword(dialog->GetNewPassword());
    // The shared dialog lives on, so its texts are emptied, after the new password has been read,
    // to keep them from showing up at the next use.
    dialog->ClearTexts();
}

void TPreferences::CheckBoxWantPasswordClick()
{
    // The password is asked only to switch off a requirement that is in force according to the
    // field, which still has its value from before the click. Switching the box on, or off again
    // before a save, needs no password.
    if (!FConfigurationModeWantPassword || CheckBoxWantPassword->isChecked())
        return;
    std::string typed;
    // A cancelled input counts like a wrong password, and the box is checked again.
    if (!GetUserInteraction().InputPassword("Password Request", "Input Setup mode password", typed) ||
        !PasswordMatches(typed))
        CheckBoxWantPassword->setChecked(true);
}
