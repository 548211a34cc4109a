#pragma once
// "Select Modems": picks modems of a network by name. GetSelectedModem searches from a cursor that
// only ResetSelection moves back, so that several selected modems can be taken one by one. The
// caller reads the choice after the dialog closed, so the list stays until the next SetNetwork;
// callers set the network before every showing.
//
// Threads: main thread only.
#include <QDialog>

#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;
class TMModem;
class TMNetwork;

class TfrmModemList : public QDialog {
public:
    explicit TfrmModemList(QWidget* parent = nullptr);
    ~TfrmModemList() override;

    // Lists the network's modems by name, in network order; none for null.
    void SetNetwork(TMNetwork* network);
    // Multiple selection, with the buttons "All" and "None" shown.
    void SetMultiSelect(bool multiSelect);
    void ResetSelection();
    // The first selected modem at or after the cursor, which stays on it; none past the end.
    TMModem* GetSelectedModem();
    // Lists the network's modems with single selection and shows the dialog modally; the chosen
    // modem on OK, else none.
    TMModem* PickModem(TMNetwork* network);

    QGroupBox* GroupBox1;
    QListWidget* ListBox1;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button1;
    QPushButton* Button2;

private:
    TMNetwork* FNetwork = nullptr;
    std::vector<TMModem*> FModems;
    int FCursor = 0;
};

extern TfrmModemList* frmModemList;
