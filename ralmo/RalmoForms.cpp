#include "RalmoForms.h"

#include "Application.h"
#include "DebugTrace.h"
#include "ActionForm.h"
#include "DiffForm.h"
#include "FormChangePassword.h"
#include "FormSetupMain.h"
#include "FrequencyForm.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "MSystem.h"
#include "PollItemForm.h"
#include "PingForm.h"
#include "ProgressForm.h"
#include "SettingsForm.h"
#include "TriggerForm.h"

void CreateRalmoForms(const std::string& commandLineText)
{
    SetupMainForm = new TSetupMainForm;
    Preferences = new TPreferences(commandLineText, SetupMainForm);
    Preferences->SystemFileName = [] { return SetupMainForm->System()->GetFileName(); };
    ChangePasswordForm = new TChangePasswordForm(SetupMainForm);
    ProgressForm = new TProgressForm(SetupMainForm);
    PollItemForm = new TPollItemForm(SetupMainForm);
    TriggerForm = new TTriggerForm(SetupMainForm);
    ActionForm = new TActionForm(SetupMainForm);
    SetProgressWindow(ProgressForm);
    FrequencyForm = new TFrequencyForm(SetupMainForm);
    DiffForm = new TDiffForm(SetupMainForm);
    PingForm = new TPingForm(SetupMainForm);
}

void DestroyRalmoForms()
{
    delete PingForm; // joins its test threads while the system is still there
    delete DiffForm;
    delete FrequencyForm;
    FrequencyForm = nullptr;
    SetProgressWindow(nullptr);
    delete ActionForm;
    delete TriggerForm;
    delete PollItemForm;
    delete ProgressForm;
    delete ChangePasswordForm;
    delete Preferences;
    delete SetupMainForm;
}

int RunRalmo(int argc, char** argv)
{
    TApplication application(argc, argv);
    QCoreApplication::setApplicationName("TIRAX KYV PC Setup");
    int result = 0;
    try {
        DebugPrint("Mainform");
        CreateRalmoForms(GetCommandLineText());
        SetupMainForm->show();
        DebugPrint("Application->Run()");
        result = application.exec();
    } catch (...) {
        TApplication::HandleException();
    }
    DestroyRalmoForms();
    return result;
}
