/*
 * Keeps one tree row per modem in step with the network. ViewUpdate finds or creates each modem's
 * row through RowsByModemID, FillRow writes its cells, and RemoveStaleRows then drops the rows of
 * modems that have left. The tree owns the row items and the map only points at them, so a row
 * must leave both together. The hidden ID column ties a row back to its modem for selection and
 * removal.
 */
#include "FrameListNetworkView.h"

#include "FormControls.h"
#include "KYVConnection.h"
#include "Latin1.h"
#include "MLink.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// The order is shared by the captions in the constructor and the texts in FillRow, so a new column
// goes into all three at the same place, before cCount.
enum Column { cID, cName, cModel, cSerial, cConnection, cAddress, cRole, cIncoming, cOutgoing, cCount };

} // namespace

TMListNetworkView::TMListNetworkView(QWidget* parent) : TMNetworkView(parent)
{
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName("ListView1");
    ListView1->setFrameShape(QFrame::NoFrame);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setUniformRowHeights(true);
    const std::pair<const char*, int> columns[] = {{"ID", 0},           {"Name", 100},       {"Model", 120},
                                                   {"Serial", 80},      {"Connection", 80},  {"Address", 50},
                                                   {"Role", 100},       {"Incoming Links", 100},
                                                   {"Outgoing Links", 100}};
    QStringList headers;
    for (const auto& [caption, width] : columns)
        headers << caption;
    ListView1->setHeaderLabels(headers);
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setMinimumSectionSize(0);
    std::vector<int> widths;
    for (const auto& column : columns)
        widths.push_back(column.second);
    SetColumnWidths(ListView1->header(), widths);
    // Hidden but filled: GetSelectedID and RemoveStaleRows read the modem ID from this column.
    ListView1->setColumnHidden(cID, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListView1);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1DblClick(); });
}

TMNetworkView* TMListNetworkView::CreateFrame(QWidget* owner)
{
    return new TMListNetworkView(owner);
}

void TMListNetworkView::SetSubject(const std::string& subjectID)
{
    TMNetworkView::SetSubject(subjectID);
    ViewUpdate();
}

std::string TMListNetworkView::GetSelectedID()
{
    // Several rows can be selected at once; the first item of Qt's list then stands for the
    // selection.
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    return selected.isEmpty() ? std::string() : ToStdString(selected.front()->text(cID));
}

void TMListNetworkView::ListView1DblClick()
{
    if (!GetSelectedID().empty())
        GetMainWindowHost().ExecuteAction("ModemProperties");
}

// Needs a network, which ViewUpdate has checked before it reaches FillRow. Every name is followed
// by a comma: neighbours A and B give "A,B,", and no links give an empty text. A link without
// another end is skipped.
std::string TMListNetworkView::LinkNames(TMModem& modem, int direction)
{
    std::string names;
    for (TMLink* link : GetNetwork()->GetLinks(modem.GetID(), static_cast<TMLinkDirection>(direction)))
        if (TMModem* other = link->GetOtherModem(&modem))
            names += other->GetName() + ",";
    return names;
}

void TMListNetworkView::FillRow(QTreeWidgetItem& row, TMModem& modem)
{
    const TKYVConnection* connection = modem.GetConnection();
    const std::string texts[cCount] = {modem.GetID(),
                                       modem.GetName(),
                                       modem.GetModel(),
                                       modem.GetSerial(),
                                       connection == nullptr ? std::string() : connection->GetAddressText(),
                                       std::to_string(modem.GetAddress()),
                                       modem.GetRoleText(),
                                       LinkNames(modem, ldIncoming),
                                       LinkNames(modem, ldOutgoing)};
    for (int i = 0; i < cCount; ++i) {
        const QString text = ToQString(texts[i]);
        // Only cells whose text differs are written, so a refresh that changes nothing leaves the
        // rows alone.
        if (row.text(i) != text)
            row.setText(i, text);
    }
}

void TMListNetworkView::ViewUpdate()
{
    TMNetwork* network = GetNetwork();
    if (isHidden() || network == nullptr)
        return;
    for (auto it = network->ModemsBegin(); it != network->ModemsEnd(); ++it) {
        TMModem& modem = **it;
        // A reference into the map: for an unknown ID the lookup inserts a null pointer, and the
        // assignment below stores the new row in that same entry.
        QTreeWidgetItem*& row = RowsByModemID[modem.GetID()];
        if (row == nullptr)
            row = new QTreeWidgetItem(ListView1);
        FillRow(*row, modem);
    }
    // Must follow the loop above, because the removal relies on each modem already having its row.
    RemoveStaleRows();
}

void TMListNetworkView::RemoveStaleRows()
{
    TMNetwork* network = GetNetwork();
    // With every modem present, surplus rows are stale ones, so the scan stops once the counts
    // agree. If B is replaced by D among A, B, C, there are four rows for three modems: A is kept,
    // B is deleted, and the count of three ends the loop. Before D's row was added the counts
    // would have matched and B would have stayed.
    for (int i = 0; i < ListView1->topLevelItemCount() && ListView1->topLevelItemCount() > network->GetModemCount();) {
        QTreeWidgetItem* row = ListView1->topLevelItem(i);
        const std::string id = ToStdString(row->text(cID));
        if (network->GetModemByID(id) != nullptr) {
            ++i;
            continue;
        }
        // The map entry goes first so that it never points at a deleted item. Deleting the item
        // also takes it out of the tree and moves the next row to index i, which is why i does not
        // advance here.
        RowsByModemID.erase(id);
        delete row;
    }
}
