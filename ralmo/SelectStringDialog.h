#pragma once
// Chooses one text from a short list of radio buttons ("basic") or from a long list ("advanced").
// The basic choice offers only those of its texts that the advanced list also holds. The chosen
// text stays after Cancel, so callers read SelectedText only after OK. Main thread only.
#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class QWidget;
class TRadioGroup;
class TStringList;

class TSelectStringDialog : public QDialog {
public:
    explicit TSelectStringDialog(QWidget* parent = nullptr);
    ~TSelectStringDialog() override;

    // The lines become the advanced list; the first is selected.
    void SetAdvancedItems(const TStringList& lines);
    // The advanced panel (true) or the basic one.
    void SetAdvanced(bool advanced);
    bool IsAdvanced() const { return FAdvanced; }

    std::string SelectedText;

    QWidget* PanelBasic;
    TRadioGroup* RadioGroup1;
    QPushButton* ButtonAdvanced;
    QWidget* PanelAdvanced;
    QListWidget* ListBox1;
    QPushButton* ButtonBasic;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TakeChoice();

    std::vector<std::string> FBasicItems;
    bool FAdvanced = false;
};

extern TSelectStringDialog* SelectStringDialog;
