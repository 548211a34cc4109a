/*
 * Builds the program's windows, connects them and takes them down again around the event loop. The
 * main window comes first because it is the parent of the others. The progress window is installed
 * for the model as soon as it exists, and the hooks through which the main window and the modem
 * view ask questions are filled last. RunRalmo drives this order, and DestroyRalmoForms goes
 * through it backwards.
 */
#include "RalmoForms.h"

#include "AboutBox.h"
#include "ActionForm.h"
#include "AddTerminalAddressForm.h"
#include "Application.h"
#include "ConnectForm.h"
#include "DebugTrace.h"
#include "DetectModemForm.h"
#include "DiffForm.h"
#include "FormChangePassword.h"
#include "FormSetupMain.h"
#include "FrameModemView.h"
#include "FrequencyForm.h"
#include "KYVIDSelectForm.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "MSystem.h"
#include "NoticeForm.h"
#include "PollItemForm.h"
#include "PingForm.h"
#include "ProgressForm.h"
#include "ProtocolForm.h"
#include "RadioButtonsForm.h"
#include "SelectStringDialog.h"
#include "SerialSettingsForm.h"
#include "SettingsForm.h"
#include "TriggerForm.h"
#include "frmModemList.h"

namespace {

// The main window and the modem view ask through replaceable hooks; the program answers them with
// its dialogs.
void InstallDialogs()
{
    // The hooks look up the global form pointers when they are called, not here, so none may be
    // called once its dialog is destroyed.
    SetupMainForm->ChooseProtocol = [](const std::string& preselected, TKYVFilterSet& chosen) {
        return ProtocolForm->ChooseSet(preselected, chosen);
    };
    SetupMainForm->ShowAboutBox = [] {
        AboutBox->show();
        // For a box that is already open show changes nothing, and raise brings it out from behind
        // other windows.
        AboutBox->raise();
    };
    TMModemView* modemView = SetupMainForm->MModemView1;
    modemView->ShowNotice = [](const std::string& caption, const std::string& notice, const std::string& details) {
        NoticeForm->ShowNotice(caption, notice, details);
    };
    modemView->ChooseItem = [](const std::string& caption, const std::string& title,
                               const std::vector<std::string>& items) {
        return RadioButtonsForm->Choose(caption, title, items);
    };
    modemView->PickModem = [](TMNetwork* network) { return frmModemList->PickModem(network); };
}

} // namespace

void CreateRalmoForms(const std::string& commandLineText)
{
    SetupMainForm = new TSetupMainForm;
    Preferences = new TPreferences(commandLineText, SetupMainForm);
    // Asked when the settings are saved, so the stored name is the system file of that moment. It
    // reaches through the main window, which therefore has to outlive Preferences.
    Preferences->SystemFileName = [] { return SetupMainForm->System()->GetFileName(); };
    frmModemList = new TfrmModemList(SetupMainForm);
    AboutBox = new TAboutBox(SetupMainForm);
    ChangePasswordForm = new TChangePasswordForm(SetupMainForm);
    SelectStringDialog = new TSelectStringDialog(SetupMainForm);
    AddTerminalAddressForm = new TAddTerminalAddressForm(SetupMainForm);
    DetectModemForm = new TDetectModemForm(SetupMainForm);
    NoticeForm = new TNoticeForm(SetupMainForm);
    ProgressForm = new TProgressForm(SetupMainForm);
    SetProgressWindow(ProgressForm);
    FrequencyForm = new TFrequencyForm(SetupMainForm);
    ProtocolForm = new TProtocolForm(SetupMainForm);
    ConnectForm = new TConnectForm(SetupMainForm);
    SerialSettingsForm = new TSerialSettingsForm(SetupMainForm);
    RadioButtonsForm = new TRadioButtonsForm(SetupMainForm);
    PollItemForm = new TPollItemForm(SetupMainForm);
    ActionForm = new TActionForm(SetupMainForm);
    TriggerForm = new TTriggerForm(SetupMainForm);
    DiffForm = new TDiffForm(SetupMainForm);
    PingForm = new TPingForm(SetupMainForm);
    KYVIDSelectForm = new TKYVIDSelectForm(SetupMainForm);
    // Last, so that the dialogs behind the hooks exist before a hook can be called.
    InstallDialogs();
}

void DestroyRalmoForms()
{
    // Deleting a child widget takes it out of its parent's list of children, so the main window,
    // deleted last, does not delete these forms a second time.
    delete KYVIDSelectForm;
    KYVIDSelectForm = nullptr;
    delete PingForm; // joins its test threads while the system is still there
    delete DiffForm;
    delete TriggerForm;
    delete ActionForm;
    delete PollItemForm;
    delete RadioButtonsForm;
    delete SerialSettingsForm;
    delete ConnectForm;
    delete ProtocolForm;
    delete FrequencyForm;
    FrequencyForm = nullptr;
    // Before the delete, so that the model is not left with a pointer to a destroyed window.
    SetProgressWindow(nullptr);
    delete ProgressForm;
    delete NoticeForm;
    delete DetectModemForm;
    delete AddTerminalAddressForm;
    delete SelectStringDialog;
    delete ChangePasswordForm;
    delete AboutBox;
    delete frmModemList;
    delete Preferences;
    delete SetupMainForm;
}

int RunRalmo(int argc, char** argv)
{
    // Qt needs the application object before the first widget. As a local variable it also
    // outlives the forms, which are destroyed before the return.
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
    // Outside the try block, so the forms are also destroyed after an exception. In that case the
    // result is still 0, unless exec had returned.
    DestroyRalmoForms();
    return result;
}
