#pragma once
// The dialog that shows, for one network, the parameters whose values differ between its modems:
// one column per modem, one row per differing parameter. It only reads the model. Created once
// and reused; main thread only.
#include <QDialog>

#include <string>
#include <vector>

class QTableWidget;
class TMModem;

class TDiffForm : public QDialog {
public:
    explicit TDiffForm(QWidget* parent = nullptr);

    // The object ID of the network to compare; set before showing.
    std::string NetworkID;
    QTableWidget* StringGrid1;

    // Fills the grid from the network (also run when shown).
    void FillGrid();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The row of that parameter into the row buffer; true when two modems holding the parameter
    // differ.
    bool CompareRow(uint16_t id, const std::string& name);
    void FitColumns();

    std::vector<TMModem*> Modems;
    std::vector<std::string> RowBuffer;
};

extern TDiffForm* DiffForm;
