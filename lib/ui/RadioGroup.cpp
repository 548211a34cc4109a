/*
 * Keeps a list of texts as radio buttons whose ids in the button group are the item indexes. The
 * ids must run from 0 without gaps: AddItem gives out the next one, and ClearItems removes all
 * items together. User clicks reach OnClick through the group's idClicked signal, which
 * SetItemIndex does not raise.
 */
#include "RadioGroup.h"

#include "Latin1.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(QWidget* parent, const char* objectName, const std::string& caption)
    : QGroupBox(ToQString(caption), parent), Buttons(new QButtonGroup(this)), Layout(new QVBoxLayout(this))
{
    setObjectName(objectName);
    Buttons->setObjectName(QString(objectName) + "Buttons");
    connect(Buttons, &QButtonGroup::idClicked, this, [this](int index) {
        if (OnClick)
            OnClick(index);
    });
}

void TRadioGroup::SetItems(const std::vector<std::string>& items)
{
    ClearItems();
    for (const std::string& item : items)
        AddItem(item);
}

void TRadioGroup::AddItem(const std::string& item)
{
    auto* button = new QRadioButton(ToQString(item), this);
    // Count() is read before the button joins the group, so after two items the new one gets id 2.
    Buttons->addButton(button, Count());
    Layout->addWidget(button);
    button->show(); // a group on show gets its items while visible
}

void TRadioGroup::ClearItems()
{
    // buttons() returns a copy of the list, so the loop may remove and delete as it goes.
    for (QAbstractButton* button : Buttons->buttons()) {
        Buttons->removeButton(button);
        delete button;
    }
}

std::vector<std::string> TRadioGroup::Items() const
{
    std::vector<std::string> items;
    for (int i = 0; i < Count(); ++i)
        items.push_back(Item(i));
    return items;
}

int TRadioGroup::Count() const
{
    return static_cast<int>(Buttons->buttons().size());
}

std::string TRadioGroup::Item(int index) const
{
    QRadioButton* button = Button(index);
    return button != nullptr ? ToStdString(button->text()) : std::string();
}

int TRadioGroup::ItemIndex() const
{
    return Buttons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    if (QRadioButton* button = Button(index)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group never unchecks its last button by itself.
    if (QAbstractButton* checked = Buttons->checkedButton()) {
        Buttons->setExclusive(false);
        checked->setChecked(false);
        Buttons->setExclusive(true);
    }
}

// The cast relies on AddItem putting only QRadioButton objects into the group; an unknown index
// gives null.
QRadioButton* TRadioGroup::Button(int index) const
{
    return static_cast<QRadioButton*>(Buttons->button(index));
}
