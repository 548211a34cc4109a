#pragma once
// The modal form of the serial-port setup dialog: six lists, each enabled only when its item is
// among the port's setup-dialog items, and OK / Cancel. OK writes all six settings (enabled or
// not) at once; with no port listed or no rate chosen it shows an error, changes nothing and
// closes with the result false. The lists only offer their entries: nothing can be typed in.
#include "Commporttools.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QGroupBox;
class QPushButton;

class TCommPortSetupDialogForm : public QDialog {
    Q_OBJECT
public:
    // The references must outlive the form; result is set true only by a successful OK.
    TCommPortSetupDialogForm(Commporttools::TCommPortSetupSettings& settings,
                             const Commporttools::TdSetupDialogItems& items, const Commporttools::TdBaudRates& rates,
                             const Commporttools::TdComPorts& ports, bool& result, QWidget* parent = nullptr);

    // Closing the window by its system menu or Escape counts as Cancel.
    void reject() override;

    QGroupBox* GroupBox1;
    QComboBox* PortList;
    QGroupBox* GroupBox2;
    QComboBox* BaudRateList;
    QGroupBox* GroupBox3;
    QComboBox* ByteSizeList;
    QGroupBox* GroupBox4;
    QComboBox* StopBitsList;
    QGroupBox* GroupBox6;
    QComboBox* ParityBitsList;
    QGroupBox* GroupBox5;
    QComboBox* FlowControlList;
    QPushButton* OkButton;
    QPushButton* CancelButton;
    QFrame* Panel1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void OkButtonClick();
    void CancelButtonClick();
    // The settings the lists show; false (with the error shown) when no port or rate is chosen.
    bool ReadChoices(Commporttools::TCommPortSetupSettings& chosen) const;

    Commporttools::TCommPortSetupSettings& Settings;
    const Commporttools::TdSetupDialogItems& Items;
    const Commporttools::TdBaudRates& Rates;
    const Commporttools::TdComPorts& Ports;
    bool& Result;
};
