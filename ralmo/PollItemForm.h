#pragma once
// The poll item dialog: edits one item of the poll list (request kind and value, parameter,
// target modem and network, connection text, time-out). The caller copies the item into
// PollItem before exec() and reads it back after OK; OK refuses a target that is not there or
// a time-out that is no whole number of at least 1, and the dialog then stays open.
// Networks and modems come from the main window's system at each use. Main thread only.
#include "MPollItem.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TPollItemForm : public QDialog {
public:
    explicit TPollItemForm(QWidget* parent = nullptr);

    void FillNetworks();
    void FillModems();

    TMPollItem PollItem;

    QRadioButton* RadioGetVal;
    QRadioButton* RadioSetVal;
    QLineEdit* EditValue;
    QLineEdit* EditKYVID;
    QPushButton* ButtonSelect;
    QComboBox* ComboBoxTargetNetwork;
    QComboBox* ComboBoxTargetModem;
    QLineEdit* EditCommPort;
    QLineEdit* EditTimeout;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void RadioGroupTypeClick();
    void ComboBoxTargetNetworkSelect();
    void ButtonSelectClick();
    void ButtonOKClick();
};

extern TPollItemForm* PollItemForm;
