#pragma once
// "Select Protocol": chooses a packet filter set among the sets of the filter files in a folder
// (the programs' folder). The chosen set belongs to the dialog and stays valid only until the
// dialog is shown again, so callers copy it. Main thread only.
#include <QDialog>

#include <memory>
#include <string>

class QComboBox;
class QPushButton;
class TKYVFilterFileCollection;
class TKYVFilterSet;

class TProtocolForm : public QDialog {
public:
    explicit TProtocolForm(QWidget* parent = nullptr);
    ~TProtocolForm() override;

    // The set chosen in the list; none when nothing is chosen.
    TKYVFilterSet* GetSelectedSet() const;
    // Shows the dialog modally with that set preselected; on OK with a set chosen, chosen becomes
    // a copy of it and the result is true.
    bool ChooseSet(const std::string& preselected, TKYVFilterSet& chosen);

    // The folder read at each showing.
    std::string Folder;
    // The set to preselect, set by the caller.
    std::string SelectedSetName;

    QComboBox* ComboBoxSets;
    QPushButton* Button1;
    QPushButton* Button2;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateOK();

    std::unique_ptr<TKYVFilterFileCollection> FCollection;
};

extern TProtocolForm* ProtocolForm;
