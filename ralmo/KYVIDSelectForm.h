#pragma once
// The dialog that sets one parameter to one of its predefined values in every listed modem of a
// network, as the user's change (marked to be saved and synchronised); nothing goes to the
// modems. The caller fills Modems, then calls Execute. It stays open for further parameters
// until its close box. Main thread only.
#include <QDialog>

#include "KYVValue.h"

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class TMModem;

class TKYVIDSelectForm : public QDialog {
public:
    explicit TKYVIDSelectForm(QWidget* parent = nullptr);

    // False at once for an empty list; else fills the parameter list from the first modem, shows
    // the dialog modally and gives whether it closed with OK (the close box gives false).
    bool Execute();

    // Not owned; the modems of one network, in network order.
    std::vector<TMModem*> Modems;

    QComboBox* ComboBoxParameter;
    QLabel* Label1;
    QComboBox* ComboBoxValue;
    QPushButton* Button1;

    // The choices of the chosen parameter, with the first modem's value chosen where it is one.
    void ComboBoxParameterChange();
    // Asks, then sets the chosen value in every listed modem.
    void Button1Click();
    // Fills the parameter list as Execute does, without showing the dialog.
    void FillParameters();

private:
    TdKYVValues ParameterValues;
};

extern TKYVIDSelectForm* KYVIDSelectForm;

class TMNetwork;
// The main window's "Change a setting to all modems": the dialog over the network's modems, then
// "Sync all modems now?". Without a network: "No network selected", and nothing else.
void ChangeSettingInAllModems(TKYVIDSelectForm& form, TMNetwork* network);
