#pragma once
// The trigger dialog: edits one trigger (name, condition, parameter and threshold, the modems it
// applies to, alarm) and which actions it runs. The caller copies the trigger into Trigger before
// exec() and copies it back after OK. On OK, and only when OK closes the dialog, the trigger's
// action pairs in the system's monitoring settings are rewritten from the ticked actions.
// Networks, modems and actions come from the main window's system at each use. Main thread only.
#include "MTrigger.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class TTriggerForm : public QDialog {
public:
    explicit TTriggerForm(QWidget* parent = nullptr);

    void FillTypes();
    void FillNetworks();
    void FillModems();
    // 0 all modems of the system, 1 those of a network, 2 one modem.
    int Scope() const;

    TMTrigger Trigger;
    // The conditions offered, in list order.
    std::vector<_TdMAlarmCondition> Conditions;

    QLineEdit* EditName;
    QComboBox* ComboBoxType;
    QLineEdit* EditThreshold;
    QLineEdit* EditKYVID;
    QPushButton* ButtonSelect;
    QRadioButton* RadioScope[3];
    QComboBox* ComboBoxTargetNetwork;
    QComboBox* ComboBoxTargetModem;
    QCheckBox* CheckBoxAlarm;
    QListWidget* CheckListBoxAction;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SelectScope(int scope);
    void RadioGroup1Click();
    void ComboBoxTargetNetworkSelect();
    void ComboBoxTypeSelect();
    void ButtonSelectClick();
    void ButtonOKClick();
    void WriteActionPairs();
};

extern TTriggerForm* TriggerForm;
