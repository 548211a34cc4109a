/*
 * Builds the modem selection dialog and translates list rows into modem pointers. SetNetwork fills
 * the list box and FModems in one loop, so row i and FModems[i] stand for the same modem, which
 * GetSelectedModem depends on. PickModem joins the steps: fill, single selection, modal run, then
 * reading the first selected row.
 */
#include "frmModemList.h"

#include "FormControls.h"
#include "Latin1.h"
#include "MModem.h"
#include "MNetwork.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModemList* frmModemList = nullptr;

TfrmModemList::TfrmModemList(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmModemList");
    setWindowTitle("Select Modems");
    resize(298, 246);
    GroupBox1 = NewGroupBox(this, "GroupBox1", "Activate the modems you wish to select");
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName("ListBox1");
    Button3 = NewPushButton(GroupBox1, "Button3", "All");
    Button4 = NewPushButton(GroupBox1, "Button4", "None");
    Button1 = NewPushButton(this, "Button1", "&OK");
    Button1->setDefault(true);
    Button2 = NewPushButton(this, "Button2", "&Cancel");

    auto* side = new QVBoxLayout;
    side->addWidget(Button3);
    side->addWidget(Button4);
    side->addStretch();
    auto* group = new QHBoxLayout(GroupBox1);
    group->addWidget(ListBox1, 1);
    group->addLayout(side);
    QHBoxLayout* buttons = NewButtonRow({Button1, Button2});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    SetMultiSelect(false);
}

TfrmModemList::~TfrmModemList()
{
    // Only the instance named by the global clears it, so destroying another one leaves the
    // pointer usable.
    if (frmModemList == this)
        frmModemList = nullptr;
}

void TfrmModemList::SetNetwork(TMNetwork* network)
{
    FNetwork = network;
    ListBox1->clear();
    // Both lists are emptied before the null test, so no pointers from the previous network
    // remain.
    FModems.clear();
    if (network == nullptr)
        return;
    for (auto modem = network->ModemsBegin(); modem != network->ModemsEnd(); ++modem) {
        ListBox1->addItem(ToQString((*modem)->GetName()));
        FModems.push_back(*modem);
    }
}

void TfrmModemList::SetMultiSelect(bool multiSelect)
{
    ListBox1->setSelectionMode(multiSelect ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    Button3->setVisible(multiSelect);
    Button4->setVisible(multiSelect);
}

void TfrmModemList::ResetSelection()
{
    FCursor = 0;
}

TMModem* TfrmModemList::PickModem(TMNetwork* network)
{
    SetNetwork(network);
    SetMultiSelect(false);
    if (exec() != QDialog::Accepted)
        return nullptr;
    // SetNetwork does not move the cursor. Left at 3 from an earlier use, it would miss a
    // selection in row 1.
    ResetSelection();
    return GetSelectedModem();
}

TMModem* TfrmModemList::GetSelectedModem()
{
    const int count = static_cast<int>(FModems.size());
    // The cursor stops on a hit, so a repeated call returns the same modem while its row stays
    // selected. With rows 1 and 3 of four selected, it stops at 1, goes on to 3 once row 1 is
    // deselected, and then ends at 4 with null.
    while (FCursor < count && !ListBox1->item(FCursor)->isSelected())
        ++FCursor;
    return FCursor < count ? FModems[FCursor] : nullptr;
}
