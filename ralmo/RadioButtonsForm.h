#pragma once
// A choice among a few texts that the caller gives, with the window caption and the group's
// title. Main thread only.
#include <QDialog>

#include <string>
#include <vector>

class QPushButton;
class TRadioGroup;

class TRadioButtonsForm : public QDialog {
public:
    explicit TRadioButtonsForm(QWidget* parent = nullptr);
    ~TRadioButtonsForm() override;

    void SetTitle(const std::string& title);
    void AddItem(const std::string& item);
    void ClearItems();
    // The chosen item's text; empty when none is chosen.
    std::string GetSelectedItem() const;
    // Shows the items under that caption and group title modally; the chosen item's position on
    // OK, else -1.
    int Choose(const std::string& caption, const std::string& title, const std::vector<std::string>& items);

    TRadioGroup* RadioGroup1;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TRadioButtonsForm* RadioButtonsForm;
