/*
 * Builds widget rows for dialogs and fills drop-down lists from names paired with IDs. The network
 * functions form a pair: FillNetworkList writes the entries in system order, and SelectedNetwork
 * turns the list index straight back into a network index.
 */
#include "DialogRows.h"

#include "Latin1.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MSystem.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

// The row and its buttons have no parent until the caller adds the row to the dialog's layout.
// Only Cancel is connected here; the caller must connect OK, which usually has to check or store
// something first.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    auto* row = new QHBoxLayout;
    ok = new QPushButton("&OK");
    ok->setObjectName("ButtonOK");
    cancel = new QPushButton("&Cancel");
    cancel->setObjectName("ButtonCancel");
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

QHBoxLayout* ParameterRow(QLineEdit*& edit, QPushButton*& select)
{
    edit = new QLineEdit;
    edit->setReadOnly(true);
    edit->setStyleSheet("background: #d4d0c8");
    select = new QPushButton("Select...");
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(select);
    return row;
}

void FillNamedList(QComboBox* list, const std::vector<std::pair<std::string, std::string>>& namesAndIDs,
                   const std::string& selectedID)
{
    // An unknown ID leaves the index at 0, and of several equal IDs the last one wins. With IDs 1,
    // 2 and 3, a selectedID of 2 gives index 1.
    list->clear();
    int selected = 0;
    for (size_t i = 0; i < namesAndIDs.size(); ++i) {
        list->addItem(ToQString(namesAndIDs[i].first));
        if (namesAndIDs[i].second == selectedID)
            selected = static_cast<int>(i);
    }
    list->setCurrentIndex(list->count() > 0 ? selected : -1);
}

void FillNetworkList(QComboBox* list, const std::string& selectedID)
{
    std::vector<std::pair<std::string, std::string>> networks;
    TMSystem* system = GetSystem();
    for (int i = 0; system != nullptr && i < system->GetNetworkCount(); ++i)
        networks.emplace_back(system->GetNetwork(i)->GetName(), system->GetNetwork(i)->GetID());
    FillNamedList(list, networks, selectedID);
}

// Right only while the list still has the order and number of the system's networks, so refill it
// after networks are added or removed.
TMNetwork* SelectedNetwork(const QComboBox* list)
{
    TMSystem* system = GetSystem();
    return system != nullptr ? system->GetNetwork(list->currentIndex()) : nullptr;
}

std::vector<std::pair<std::string, std::string>> ModemNamesAndIDs(const TMNetwork& network)
{
    std::vector<std::pair<std::string, std::string>> modems;
    for (int i = 0; i < network.GetModemCount(); ++i)
        modems.emplace_back(network.GetModem(i)->GetName(), network.GetModem(i)->GetID());
    return modems;
}
