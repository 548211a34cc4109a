#pragma once
// A captioned group of radio buttons with at most one chosen item, addressed by index like the
// class library's radio group. Main thread only.
#include <QGroupBox>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

class TRadioGroup : public QGroupBox {
public:
    TRadioGroup(QWidget* parent, const char* objectName, const std::string& caption);

    void SetItems(const std::vector<std::string>& items);
    void AddItem(const std::string& item);
    void ClearItems();
    std::vector<std::string> Items() const;
    int Count() const;
    std::string Item(int index) const;
    // -1 when none is chosen.
    int ItemIndex() const;
    // An index outside the items chooses none. Runs no click handler.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;

    QButtonGroup* Buttons;
    // Runs after the user chose an item, with its index.
    std::function<void(int)> OnClick;

private:
    QVBoxLayout* Layout;
};
