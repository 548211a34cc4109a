#pragma once
// The settings window of the configuration program: its per-user settings ([Preferences] of
// VarovUZA/1.0.ini), the service mode chosen by the command line and the access level it gives,
// and the setup-mode password, which is stored only as a salted hash.
//
// Threads: main thread only. Settings files that cannot be read or written raise Exception (the
// application object shows it); the old file then stays as it was.
#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The service mode of a command-line text (the parameters joined with ","): 2 (factory) for
// the factory word, 1 (maintenance) for the maintenance word, both compared with letter case,
// else 0. The words are [Keys] ServiceModeFactoryWord and ServiceModeMaintenanceWord of
// Suite.ini.
int ServiceModeOf(const std::string& commandLineText);
// 4 in mode 0, 8 in mode 1, 9 in mode 2.
int AccessLevelOf(int serviceMode);

class TPreferences : public QDialog {
public:
    // Takes the service mode from the command-line text and reads the settings.
    explicit TPreferences(const std::string& commandLineText, QWidget* parent = nullptr);
    ~TPreferences() override;

    // Reads every value with its default, then fills the controls.
    void LoadFromRegistry();
    // Writes every value in the table's order; SystemFilename from SystemFileName.
    void SaveToRegistry();

    const std::string& GetWorkingDir() const { return WorkingDir; }
    void SetWorkingDir(const std::string& folder) { WorkingDir = folder; }
    int IsServiceMode() const { return ServiceMode; }
    int AccessLevel() const { return AccessLevelOf(ServiceMode); }
    bool ModemPropertiesAutoShow() const { return FModemPropertiesAutoShow; }
    bool CopyDefaultSettings() const { return FCopyDefaultSettings; }
    bool AutoloadSystemFile() const { return FAutoloadSystemFile; }
    bool ConfigurationModeWantPassword() const { return FConfigurationModeWantPassword; }
    // The file named by the settings as the last system.
    const std::string& SystemFilename() const { return FSystemFilename; }
    // Whether the typed text is the setup-mode password; an empty text matches when none is set.
    bool PasswordMatches(const std::string& typed) const;

    // The current system's file name, written as SystemFilename; the main window sets it.
    std::function<std::string()> SystemFileName;

    QTabWidget* PageControl1;
    QCheckBox* chkModemPropertiesAutoShow;
    QCheckBox* CheckBoxAutoloadSystemFile;
    QLineEdit* EditWorkingDir;
    QCheckBox* CheckBoxCopySettings;
    QGroupBox* GroupBoxPasswords;
    QCheckBox* CheckBoxWantPassword;
    QPushButton* ButtonSetPassword;
    QPushButton* ButtonBrowse;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildLayout();
    void cmdOKClick();
    void ButtonBrowseClick();
    void ButtonSetPasswordClick();
    void CheckBoxWantPasswordClick();

    int ServiceMode = 0;
    std::string WorkingDir;
    bool FModemPropertiesAutoShow = false;
    bool FShowModemNames = true;
    bool FShowNetworkWizard = false;
    bool FCopyDefaultSettings = true;
    bool FConfigurationModeWantPassword = false;
    bool FAutoloadSystemFile = false;
    // Empty (none set), a hash, or a plain text from an older file (hashed at the next save).
    std::string FConfigurationModePassword;
    bool FAutodetectPorts = true;
    double FLogDays = 7.0;
    std::string FSystemFilename;
};

extern TPreferences* Preferences;

// The user's working folder; the program's folder while there are no preferences.
std::string WorkingFolder();
