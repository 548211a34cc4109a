#pragma once
// "Unknown Modem Found": the modem on the port has a serial number that no modem of the network
// carries; the user associates it with a listed modem or adds it as a new one. The dialog only
// records the answer. It forgets the network and its list when it closes (the answer stays).
//
// Threads: main thread only.
#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;
class TMModem;
class TMNetwork;

class TDetectModemForm : public QDialog {
public:
    explicit TDetectModemForm(QWidget* parent = nullptr);
    ~TDetectModemForm() override;

    void SetSerialNumber(const std::string& serialNumber);

    // Set by the caller before showing (not owned).
    TMNetwork* Network = nullptr;
    // The modem chosen with "&Use Selected"; none after "&Add To Network".
    TMModem* SelectedModem = nullptr;
    bool AddNewModem = false;

    QLabel* LabelNewModem;
    QLabel* Label1;
    QLabel* LabelSerial;
    QLabel* Label2;
    QTableWidget* StringGrid1;
    QPushButton* ButtonOK;
    QPushButton* ButtonNew;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FillModems();
    void UseSelected();
    void AddToNetwork();

    std::vector<TMModem*> FModems;
};

extern TDetectModemForm* DetectModemForm;
