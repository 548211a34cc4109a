/*
 * Edits a borrowed list of packet definitions in a modal dialog, showing it both as a numbered
 * list and as rows of blocks. The two views are tied to the packets by name, so creating, renaming
 * or deleting has to change the data and the drawing together. A click sets the current packet or
 * block and fills a settings group; its Close button writes the changes back. While the list is
 * held, its callbacks point into this form, and vReleasePacketList must clear them before the form
 * goes away.
 */
#include "GenericProtocolEditor.h"

#include "FormControls.h"
#include "Latin1.h"
#include "TiraxBase.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A null entry becomes a separator and takes no number, so the captions count from 1: "Load
// Packet" is 3 and "Clear Packets" is 7. The enumerators below must be kept in step with this
// order.
const char* const kPacketMenuItems[] = {"Create Packet",    "Delete Packet",    nullptr,          "Load Packet",
                                        "Save Packet",      nullptr,            "Load Packet List", "Save Packet List",
                                        nullptr,            "Clear Packets"};
// Stands at index 0 of the reference box, which moves the packet at list index i to box index i +
// 1.
const char* const kNoAssociation = "<NO ASSOCIATION>";
const char* const kUnknown = "<UNKNOWN>";

enum PacketMenuItem { miCreatePacket = 1, miDeletePacket = 2, miClearPackets = 7 };
enum BlockMenuItem { miCreateBlock = 1, miDeleteBlock = 2 };

// The two digits at a fixed place of a menu item's object name; 0 when they are no number.
int MenuItemNumber(const QAction* item, int position)
{
    // For "PacketMenuItem07" and position 14 this reads "07" and gives 7. No menu item is numbered
    // 0, so a name that cannot be read falls into the default branch of the callers' switches.
    bool ok = false;
    const int number = item->objectName().mid(position, 2).toInt(&ok);
    return ok ? number : 0;
}

template <class F>
void FillBox(QComboBox* box, int count, F name)
{
    // Entry i carries the name of enumerator i, so a box index can be cast straight to the enum
    // and back. Both clearing and choosing an entry can fire the box's change handler.
    box->clear();
    for (int i = 0; i < count; ++i)
        box->addItem(ToQString(name(i)));
    box->setCurrentIndex(0);
}

QComboBox* AddBox(QFormLayout* form, const char* objectName, const char* label)
{
    // Made without a parent; adding the row hands the box to the widget that owns the form layout,
    // which then deletes it.
    QComboBox* box = NewDropDownList(nullptr, objectName);
    form->addRow(QString::fromLatin1(label), box);
    return box;
}

QLineEdit* AddEdit(QFormLayout* form, const char* objectName, const char* label)
{
    QLineEdit* edit = NewLineEdit(nullptr, objectName);
    form->addRow(QString::fromLatin1(label), edit);
    return edit;
}

QPushButton* AddCloseButton(QFormLayout* form, const char* objectName)
{
    // The button reads "Close", yet its click handlers also write the edited settings back before
    // they hide the group.
    QPushButton* button = NewPushButton(nullptr, objectName, "Close");
    form->addRow(button);
    return button;
}

} // namespace

TGenericProtocolEditorForm::TGenericProtocolEditorForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("GenericProtocolEditorForm"));
    setWindowTitle(QStringLiteral("Generic Protocol Editor"));
    // The controls come first because the menus are attached to BlockModelView and PacketList.
    vBuildControls();
    vBuildMenus();
    resize(835, 620);
    setMinimumHeight(height());
    if (owner)
        move(owner->geometry().center() - rect().center());
}

// The list outlives the form, and its callbacks capture this form, so they must be gone before it
// is destroyed. After an earlier release this does nothing.
TGenericProtocolEditorForm::~TGenericProtocolEditorForm() { vReleasePacketList(); }

void TGenericProtocolEditorForm::vBuildControls()
{
    BlockModelView = new TBlockModelView(this);
    BlockModelView->setObjectName(QStringLiteral("BlockModelView"));
    BlockModelView->vSetColor(clWhite);
    BlockModelView->vSetBlockColor(clGreen);
    BlockModelView->vSetActiveBlockColor(clLime);
    BlockModelView->vSetRefBlockColor(clYellow);
    BlockModelView->vSetRefLineColor(clBlue);
    BlockModelView->vSetActiveModelColor(clRed);
    BlockModelView->vSetModelHeight(20);
    BlockModelView->vSetModelSpace(30);
    BlockModelView->ViewMinWidth = 835;
    BlockModelView->ViewMinHeight = 89;
    BlockModelView->resize(835, 89);
    BlockModelView->vSetAutoSize(true);
    // The view reports a click as a row and a block; the handler finds the matching packet data
    // from their names.
    BlockModelView->OnBlockClick = [this](TModel* row, TModelBlock* block) { BlockModelViewBlockClick(row, block); };

    PacketListGroup = new QGroupBox(QStringLiteral("Packet List"));
    PacketListGroup->setObjectName(QStringLiteral("PacketListGroup"));
    PacketList = new QTreeWidget;
    PacketList->setObjectName(QStringLiteral("PacketList"));
    PacketList->setColumnCount(2);
    PacketList->setHeaderLabels({QStringLiteral("No"), QStringLiteral("Name")});
    PacketList->setRootIsDecorated(false);
    PacketList->setSelectionBehavior(QAbstractItemView::SelectRows);
    PacketList->setSelectionMode(QAbstractItemView::SingleSelection);
    PacketList->header()->setStretchLastSection(true);
    PacketList->setColumnWidth(0, 30);
    PacketList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Two filters are needed: mouse events of an item view arrive at its viewport, while the
    // resize watched for is that of the list widget itself.
    PacketList->viewport()->installEventFilter(this);
    PacketList->installEventFilter(this);
    auto* listLayout = new QVBoxLayout(PacketListGroup);
    listLayout->addWidget(PacketList);

    PacketSettingsGroup = new QGroupBox(QStringLiteral("Packet Settings"));
    PacketSettingsGroup->setObjectName(QStringLiteral("PacketSettingsGroup"));
    auto* packetForm = new QFormLayout(PacketSettingsGroup);
    PacketNameEdit = AddEdit(packetForm, "PacketNameEdit", "Packet Name");
    PacketTypeSelect = AddBox(packetForm, "PacketTypeSelect", "Packet Type");
    PacketSettingsOkButton = AddCloseButton(packetForm, "PacketSettingsOkButton");
    connect(PacketSettingsOkButton, &QPushButton::clicked, this, [this] { PacketSettingsOkButtonClick(); });

    BlockSettingsGroup = new QGroupBox(QStringLiteral("Data Block Settings"));
    BlockSettingsGroup->setObjectName(QStringLiteral("BlockSettingsGroup"));
    auto* blockForm = new QFormLayout(BlockSettingsGroup);
    BlockNameEdit = AddEdit(blockForm, "BlockNameEdit", "Block Name");
    BlockTypeSelect = AddBox(blockForm, "BlockTypeSelect", "Block Type");
    BlockDataTypeSelect = AddBox(blockForm, "BlockDataTypeSelect", "Block Data Type");
    BlockDataLengthTypeSelect = AddBox(blockForm, "BlockDataLengthTypeSelect", "Block Data Length Type");
    // Built by hand instead of with AddEdit because it shares its form row with the "bytes" label.
    BlockDataLengthEdit = new QLineEdit;
    BlockDataLengthEdit->setObjectName(QStringLiteral("BlockDataLengthEdit"));
    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(BlockDataLengthEdit);
    lengthRow->addWidget(new QLabel(QStringLiteral("bytes")));
    blockForm->addRow(QStringLiteral("Block Data Length"), lengthRow);
    BlockDataFormatTypeSelect = AddBox(blockForm, "BlockDataFormatTypeSelect", "Block Data Format Type");
    BlockStaticDataEdit = AddEdit(blockForm, "BlockStaticDataEdit", "Block Static Data");
    BlockPacketReferenceSelect = AddBox(blockForm, "BlockPacketReferenceSelect", "Block Reference Packet");
    BlockSettingsOkButton = AddCloseButton(blockForm, "BlockSettingsOkButton");
    connect(BlockSettingsOkButton, &QPushButton::clicked, this, [this] { BlockSettingsOkButtonClick(); });
    // This signal and textChanged below fire for changes made by code as well as by the user.
    // Filling the settings therefore runs both handlers, and they have to cope with having no
    // current block.
    connect(BlockDataTypeSelect, &QComboBox::currentIndexChanged, this, [this] { BlockDataTypeSelectChange(); });
    connect(BlockDataLengthEdit, &QLineEdit::textChanged, this, [this] { BlockDataLengthEditChange(); });

    // The settings groups stand right of the list; a hidden group hides its splitter handle too.
    Splitter = new QSplitter(Qt::Horizontal);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->addWidget(PacketListGroup);
    Splitter->addWidget(PacketSettingsGroup);
    Splitter->addWidget(BlockSettingsGroup);
    // Only the list has a stretch factor, so it takes up the extra width when the form grows.
    Splitter->setStretchFactor(0, 1);
    Splitter->setChildrenCollapsible(false);
    PacketSettingsGroup->setMinimumWidth(260);
    BlockSettingsGroup->setMinimumWidth(300);
    // Hidden explicitly, so that showing the form does not show them; each appears only when a
    // packet or block is chosen.
    PacketSettingsGroup->hide();
    BlockSettingsGroup->hide();

    ToolBar = new QToolBar;
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    CloseEditorButton = new QPushButton(QStringLiteral("Exit"));
    CloseEditorButton->setObjectName(QStringLiteral("CloseEditorButton"));
    ToolBar->addWidget(CloseEditorButton);
    connect(CloseEditorButton, &QPushButton::clicked, this, [this] { CloseEditorButtonClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BlockModelView);
    layout->addWidget(Splitter, 1);
    layout->addWidget(ToolBar);

    const QString packetFiles = QStringLiteral("Generic Protocol Data Packet (*.gpp)");
    OpenPacketDialog = new QFileDialog(this, QString(), QString(), packetFiles);
    OpenPacketDialog->setFileMode(QFileDialog::ExistingFiles);
    OpenPacketDialog->setDefaultSuffix(QStringLiteral("gpp"));
    SavePacketDialog = new QFileDialog(this, QString(), QString(), packetFiles);
    SavePacketDialog->setAcceptMode(QFileDialog::AcceptSave);
    SavePacketDialog->setDefaultSuffix(QStringLiteral("gpp"));
    OpenPacketListDialog =
        new QFileDialog(this, QString(), QString(), QStringLiteral("General Protocol Packet List (*.gpl)"));
}

void TGenericProtocolEditorForm::vBuildMenus()
{
    PacketListPopupMenu = new QMenu(this);
    PacketListPopupMenu->setObjectName(QStringLiteral("PacketListPopupMenu"));
    int number = 0;
    for (const char* caption : kPacketMenuItems) {
        if (!caption) {
            PacketListPopupMenu->addSeparator();
            continue;
        }
        QAction* item = PacketListPopupMenu->addAction(QString::fromLatin1(caption));
        // Padded to two digits, as MenuItemNumber reads exactly two: the first item is named
        // "PacketMenuItem01". Separators skip this line and use up no number.
        item->setObjectName(QStringLiteral("PacketMenuItem%1").arg(++number, 2, 10, QLatin1Char('0')));
        // No packet file format exists: loading and saving are not offered.
        item->setEnabled(number == miCreatePacket || number == miDeletePacket || number == miClearPackets);
        connect(item, &QAction::triggered, this, [this, item] { PacketListMenuItemClicked(item); });
    }
    // Runs before the menu appears, so the selected list row is already the current packet when an
    // entry is chosen.
    connect(PacketListPopupMenu, &QMenu::aboutToShow, this, [this] { PacketListPopupMenuPopup(); });
    BlockModelView->PopupMenu = PacketListPopupMenu;
    // The position of this signal is relative to the viewport, not to the list widget with its
    // header, so the viewport has to map it to the screen.
    connect(PacketList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PacketListPopupMenu->popup(PacketList->viewport()->mapToGlobal(at)); });

    ModelBlockPopupMenu = new QMenu(this);
    ModelBlockPopupMenu->setObjectName(QStringLiteral("ModelBlockPopupMenu"));
    // Numbering starts again at 1 to match BlockMenuItem. The prefix is one letter shorter than
    // that of the packet menu, which is why BlockMenuItemClick reads at position 13 instead of 14.
    number = 0;
    for (const char* caption : {"Create Block", "Delete Block"}) {
        QAction* item = ModelBlockPopupMenu->addAction(QString::fromLatin1(caption));
        item->setObjectName(QStringLiteral("BlockMenuItem%1").arg(++number, 2, 10, QLatin1Char('0')));
        connect(item, &QAction::triggered, this, [this, item] { BlockMenuItemClick(item); });
    }
}

// ---- the packet list and its hooks --------------------------------------------------------------

void TGenericProtocolEditorForm::vSetPacketList(TDynamicList<TGPDataPacket>* packets)
{
    // A list held before is let go first, so that its callbacks no longer lead here. Passing null
    // thus only releases.
    vReleasePacketList();
    pPackets = packets;
    if (!pPackets)
        return;
    // Replaces the callback of the list's owner, as vHookPacket does for the packets. The owner
    // has to set its own again after the release.
    pPackets->OnChange = [this] { vRefreshPacketList(); };
    for (uint32_t i = 0; i < pPackets->u32GetCount(); ++i) {
        vHookPacket(pPackets->pGetAt(i));
        vCreateRow(pPackets->pGetAt(i));
    }
    // A second pass, because a block may refer to a packet further down the list, whose row does
    // not exist during the first.
    for (uint32_t i = 0; i < pPackets->u32GetCount(); ++i)
        vDrawReferences(pPackets->pGetAt(i));
    vRefreshPacketList();
}

void TGenericProtocolEditorForm::vReleasePacketList()
{
    // Makes repeated calls harmless. Closing the form releases the list in done, and the
    // destructor asks again; by then the owner may have set its own callbacks, which must stay.
    if (!pPackets)
        return;
    pPackets->OnChange = nullptr;
    for (uint32_t i = 0; i < pPackets->u32GetCount(); ++i) {
        TGPDataPacket* packet = pPackets->pGetAt(i);
        // Only the two callbacks set by vHookPacket are cleared; OnPacketReceived stays with the
        // protocol.
        packet->OnPacketChanged = nullptr;
        packet->OnBlockChanged = nullptr;
    }
    pPackets = nullptr;
}

void TGenericProtocolEditorForm::vHookPacket(TGPDataPacket* packet)
{
    packet->OnPacketChanged = [this](TGPDataPacket* changed) { vOnPacketChanged(changed); };
    packet->OnBlockChanged = [this](TGPDataPacket* p, TGPDataBlock* b) { vOnBlockChanged(p, b); };
}

void TGenericProtocolEditorForm::vRefreshPacketList()
{
    // Rebuilt from nothing, in list order, so that a row's position equals the packet's list
    // index; PacketListClick and vCreatePacket rely on this. Clearing also drops the selection.
    PacketList->clear();
    if (!pPackets)
        return;
    for (uint32_t i = 0; i < pPackets->u32GetCount(); ++i) {
        auto* item = new QTreeWidgetItem(PacketList);
        item->setText(0, ToQString(NumberToString(int(i))));
        item->setText(1, ToQString(pPackets->pGetAt(i)->strGetPacketName()));
    }
}

void TGenericProtocolEditorForm::vOnPacketChanged(TGPDataPacket*) { vRefreshPacketList(); }

void TGenericProtocolEditorForm::vOnBlockChanged(TGPDataPacket* packet, TGPDataBlock* block)
{
    // Only a change to the block on display matters. The pointers are just compared, and a hidden
    // group is left alone because the next block click fills it anew.
    if (packet == pCurrentPacket && block == pCurrentBlock && BlockSettingsGroup->isVisible())
        vShowBlockSettings();
}

int TGenericProtocolEditorForm::iPacketIndex(const TGPDataPacket* packet) const
{
    // Without a list the loop does not run and the answer is -1, the same as for a packet that is
    // not in it. Callers can use this one test for both.
    for (uint32_t i = 0; pPackets && i < pPackets->u32GetCount(); ++i)
        if (pPackets->pGetAt(i) == packet)
            return int(i);
    return -1;
}

// ---- rows ---------------------------------------------------------------------------------------

void TGenericProtocolEditorForm::vCreateRow(const TGPDataPacket* packet)
{
    // The row and its blocks are created and looked up by name, which is the only link between
    // drawing and data. If no row of that name is found, no blocks are drawn.
    const std::string& name = packet->strGetPacketName();
    BlockModelView->CreateModel(name);
    TModel* row = BlockModelView->pGetModelByName(name);
    for (uint32_t b = 0; row && b < packet->u32GetBlockCount(); ++b) {
        const std::string& blockName = packet->pGetBlock(b)->strGetBlockName();
        // A block is watched only if it was really created, so a refused name does not lead to a
        // second filter request for the block already there.
        if (BlockModelView->CreateBlockToModel(name, blockName))
            vWatchBlock(row->pGetBlock(blockName));
    }
}

void TGenericProtocolEditorForm::vDrawReferences(const TGPDataPacket* packet)
{
    TModel* row = BlockModelView->pGetModelByName(packet->strGetPacketName());
    for (uint32_t b = 0; row && b < packet->u32GetBlockCount(); ++b) {
        const TGPDataBlock* block = packet->pGetBlock(b);
        TModelBlock* modelBlock = row->pGetBlock(block->strGetBlockName());
        // The drawing stores a reference as the name of the other packet, not as a pointer, so a
        // later rename has to go through vRenameReferences.
        if (modelBlock && block->bHasReferencePacket())
            modelBlock->vSetReference(block->pGetReferencePacket()->strGetPacketName());
    }
}

void TGenericProtocolEditorForm::vWatchBlock(TModelBlock* block)
{
    // The filter is what brings right clicks on a drawn block to eventFilter; a block left out
    // would have no block menu.
    if (block)
        block->installEventFilter(this);
}

void TGenericProtocolEditorForm::vForgetPacketRow(const std::string& name)
{
    // References are emptied before the row goes, so no drawn block still names a row that has
    // been deleted. Only the drawing is touched here; the packets themselves are not.
    vRenameReferences(name, "");
    BlockModelView->DeleteModel(name);
}

void TGenericProtocolEditorForm::vRenameReferences(const std::string& name, const std::string& newName)
{
    // Searches all rows, since blocks of several packets may refer to the same one. Renaming "A"
    // to "B" turns each drawn reference "A" into "B"; an empty new name removes it.
    for (uint32_t r = 0; r < BlockModelView->u32GetModelCount(); ++r) {
        const TModel* row = BlockModelView->pGetModelAt(r);
        for (uint32_t b = 0; b < row->u32GetBlockCount(); ++b)
            if (row->pGetBlock(b)->Reference() == name)
                row->pGetBlock(b)->vSetReference(newName);
    }
}

// ---- showing and events -------------------------------------------------------------------------

void TGenericProtocolEditorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TGenericProtocolEditorForm::FormShow()
{
    // Done on each show event, so the enum boxes go back to their first entry every time the form
    // is shown.
    vRefreshPacketList();
    FillBox(PacketTypeSelect, kGeneralPacketTypeCount, GeneralPacketName);
    FillBox(BlockTypeSelect, kBlockTypeCount, DataBlockTypeName);
    FillBox(BlockDataLengthTypeSelect, kBlockDataLengthTypeCount, DataBlockLengthTypeName);
    FillBox(BlockDataTypeSelect, kBlockDataTypeCount, DataBlockDataTypeName);
    FillBox(BlockDataFormatTypeSelect, kBlockDataFormatTypeCount, DataBlockFormatTypeName);
}

bool TGenericProtocolEditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PacketList->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The press has already moved the selection by the time the button is released, so
        // PacketListClick sees the new row. The event then carries on to the list as usual.
        PacketListClick();
    } else if (watched == PacketList && event->type() == QEvent::Resize) {
        PacketListResize();
    } else if (auto* block = qobject_cast<TModelBlock*>(watched);
               block && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // A right click chooses the block as a left click does, then offers the block menu for it.
        if (block->OnBlockClicked)
            block->OnBlockClicked(block);
        ModelBlockPopupMenu->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        // The release is used up here, so the block itself does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Holds the number column at its width, leaving any change in size to the name column.
void TGenericProtocolEditorForm::PacketListResize() { PacketList->setColumnWidth(0, 30); }

// ---- packet menu --------------------------------------------------------------------------------

void TGenericProtocolEditorForm::PacketListPopupMenuPopup() { PacketListClick(); }

void TGenericProtocolEditorForm::PacketListMenuItemClicked(QAction* item)
{
    // Takes over the selected packet once more, so that deleting acts on the row selected now and
    // not on a packet chosen earlier through a block click.
    PacketListClick();
    switch (MenuItemNumber(item, 14)) {
    case miCreatePacket:
        vCreatePacket();
        break;
    case miDeletePacket:
        vDeleteCurrentPacket();
        break;
    case miClearPackets:
        vClearPackets();
        break;
    default:
        break;
    }
}

void TGenericProtocolEditorForm::vCreatePacket()
{
    if (!pPackets)
        return;
    // The new packet gets the kind standing in the settings box. With no choice there the index is
    // -1, which is raised to 0, the first kind.
    const auto kind = static_cast<TdGeneralPacketType>(std::max(0, PacketTypeSelect->currentIndex()));
    // Finds the lowest free number: with NewPacket1 and NewPacket3 in the list, k stops at 2. A
    // free name matters because rows and packets are looked up by name.
    int k = 1;
    while (pPackets->bExists("NewPacket" + NumberToString(k)))
        ++k;
    const std::string name = "NewPacket" + NumberToString(k);

    auto* packet = new TGPDataPacket();
    packet->vSetPacketName(name);
    packet->vSetPacketType(kind);
    pPackets->strAdd(packet, name);
    pCurrentPacket = packet;
    pCurrentBlock = nullptr;
    // Hooked only after its name and type are set, so those first setters do not call back into
    // the form.
    vHookPacket(packet);
    vCreateRow(packet);
    // The new row is shown as the active one, and the new packet chosen in the list.
    if (BlockModelView->SetActiveModel(name))
        pCurrentModel = BlockModelView->GetActiveModel();
    pCurrentModelBlock = nullptr;
    // If the list widget has no row at that index, topLevelItem gives null and the selection is
    // left as it is.
    if (QTreeWidgetItem* listItem = PacketList->topLevelItem(iPacketIndex(packet)))
        PacketList->setCurrentItem(listItem);

    // Keeps the user on the new packet until its settings are closed with an accepted name, or
    // until vForgetCurrent unlocks the list.
    PacketListGroup->setEnabled(false);
    vHideBlockSettings();
    vShowPacketSettings();
}

void TGenericProtocolEditorForm::vDeleteCurrentPacket()
{
    // Taken first, since vForgetCurrent clears the pointer it is searched by. An index of 0 or
    // more also proves that there is a list and a current packet.
    const int index = iPacketIndex(pCurrentPacket);
    if (index < 0)
        return;
    // The name is read while the packet still exists. Row and current pointers go before the
    // packet is deleted, so nothing in the form points to it when the list changes.
    vForgetPacketRow(pCurrentPacket->strGetPacketName());
    vForgetCurrent();
    DeletePacketItem(*pPackets, uint32_t(index));
}

void TGenericProtocolEditorForm::vClearPackets()
{
    if (!pPackets)
        return;
    // The same order as for a single packet: drawing, current pointers, then the packets
    // themselves.
    BlockModelView->Clear();
    vForgetCurrent();
    ClearPacketItems(*pPackets);
}

void TGenericProtocolEditorForm::vForgetCurrent()
{
    pCurrentPacket = nullptr;
    pCurrentBlock = nullptr;
    pCurrentModel = nullptr;
    pCurrentModelBlock = nullptr;
    vHidePacketSettings();
    vHideBlockSettings();
    // vCreatePacket may have locked the list. If the packet being named is deleted, its Close
    // button never gets to unlock it, so it is done here.
    PacketListGroup->setEnabled(true);
}

// ---- packet list click and packet settings ------------------------------------------------------

void TGenericProtocolEditorForm::PacketListClick()
{
    const QList<QTreeWidgetItem*> selected = PacketList->selectedItems();
    // Turns the selected row into a list index, relying on both having the same order. No
    // selection gives -1, which ends in no current packet, no active row and hidden settings.
    const int index = selected.isEmpty() ? -1 : PacketList->indexOfTopLevelItem(selected.first());
    const TGPDataPacket* previous = pCurrentPacket;
    pCurrentPacket = (pPackets && index >= 0) ? pPackets->pGetAt(uint32_t(index)) : nullptr;
    if (!pCurrentPacket) {
        BlockModelView->SetActiveModel("");
        pCurrentModel = nullptr;
        vHidePacketSettings();
        return;
    }
    // Taking over the same packet again (as the packet menu does when it opens) keeps what the
    // user has typed or chosen in its open settings, such as the kind for "Create Packet".
    if (pCurrentPacket != previous || !PacketSettingsGroup->isVisible())
        vShowPacketSettings();
    if (BlockModelView->SetActiveModel(pCurrentPacket->strGetPacketName()))
        pCurrentModel = BlockModelView->GetActiveModel();
    else
        TiraxBase::ShowErrorMessage(
            "Exception Error => Cannot set active model => [TGenericProtocolEditorForm::PacketListClick]");
}

void TGenericProtocolEditorForm::vShowPacketSettings()
{
    PacketNameEdit->setText(ToQString(pCurrentPacket->strGetPacketName()));
    // A type outside the named kinds has no entry in the box, so the box is left without a choice.
    PacketTypeSelect->setCurrentIndex(pCurrentPacket->tdGetPacketType() < kGeneralPacketTypeCount
                                          ? int(pCurrentPacket->tdGetPacketType())
                                          : -1);
    PacketSettingsGroup->show();
}

void TGenericProtocolEditorForm::vHidePacketSettings() { PacketSettingsGroup->hide(); }

void TGenericProtocolEditorForm::PacketSettingsOkButtonClick()
{
    if (pCurrentPacket && pPackets) {
        const std::string name = ToStdString(PacketNameEdit->text());
        const TGPDataPacket* holder = pPackets->pGet(name);
        // An empty name, or one held by another packet, keeps the settings open and the list as it
        // was. The packet's own unchanged name passes, because then the holder is the packet
        // itself.
        if (name.empty() || (holder && holder != pCurrentPacket))
            return;
        const std::string oldName = pCurrentPacket->strGetPacketName();
        if (name != oldName) {
            // The name is kept in the row, in drawn references, in the list entry and in the
            // packet, and all four must agree for later lookups. The packet comes last, so a list
            // rebuilt by its change event finds the others already renamed.
            BlockModelView->RenameModel(oldName, name);
            vRenameReferences(oldName, name);
            pPackets->pGetItem(uint32_t(iPacketIndex(pCurrentPacket)))->strName = name;
            pCurrentPacket->vSetPacketName(name);
        }
    }
    // Only the name is written back here; the chosen kind is read by vCreatePacket.
    vHidePacketSettings();
    PacketListGroup->setEnabled(true);
}

// ---- block click and block settings -------------------------------------------------------------

void TGenericProtocolEditorForm::BlockModelViewBlockClick(TModel* row, TModelBlock* block)
{
    // The view knows names only, so the packet is found by the row's name and the block by its
    // caption. If either is not found, the current choice stays untouched.
    TGPDataPacket* packet = pPackets ? pPackets->pGet(row->strGetName()) : nullptr;
    TGPDataBlock* dataBlock = (packet && block) ? packet->pGetBlock(block->Caption()) : nullptr;
    if (!dataBlock)
        return;
    // All four pointers are set before the settings are filled, because vShowBlockSettings reads
    // pCurrentBlock without a check and the boxes' change handlers read it too.
    pCurrentPacket = packet;
    pCurrentBlock = dataBlock;
    pCurrentModel = row;
    pCurrentModelBlock = block;
    vShowBlockSettings();
    vHidePacketSettings();
    BlockSettingsGroup->show();
}

void TGenericProtocolEditorForm::vShowBlockSettings()
{
    const TGPDataBlock* block = pCurrentBlock;
    // Collects what the controls are given. BlockSettingsOkButtonClick later compares the controls
    // with it and writes only what the user changed.
    ShownBlockSettings shown;
    shown.name = block->strGetBlockName();
    shown.type = block->tdGetBlockType();
    shown.format = block->tdGetBlockDataFormatType();
    shown.lengthType = block->tdGetBlockDataLengthType();
    shown.dataType = block->tdGetBlockDataType();

    // Filling the boxes fires their change handlers, which must see this block's settings.
    BlockNameEdit->setText(ToQString(shown.name));
    BlockTypeSelect->setCurrentIndex(shown.type);
    BlockDataFormatTypeSelect->setCurrentIndex(shown.format);
    BlockDataLengthTypeSelect->setCurrentIndex(shown.lengthType);
    BlockDataTypeSelect->setCurrentIndex(shown.dataType);

    QString length;
    if (shown.lengthType == bltVariable)
        length = QStringLiteral("<UNKNOWN>");
    else if (shown.lengthType == bltDefinedByBlock)
        length = QStringLiteral("<DEFINED>");
    else
        length = ToQString(NumberToString(int(block->u32GetBlockDataLength())));
    // For a static block the change handler replaces this text at once. If the length type is
    // variable and the block's length is 3, "<UNKNOWN>" goes in and "3" is what stays.
    BlockDataLengthEdit->setText(length);

    const std::string bytes = block->vstrGetBlockData().strGetString();
    // Static binary data is shown as escaped text, which vApplyStaticData decodes again. A block
    // that is not static has no fixed bytes to show and gets a placeholder.
    if (shown.dataType != bdtStatic)
        shown.staticData = QString::fromLatin1(kUnknown);
    else if (shown.format == bfBinary)
        shown.staticData = ToQString(TiraxBase::EncodeEscapedText(bytes, 4, std::string()));
    else
        shown.staticData = ToQString(bytes);
    BlockStaticDataEdit->setText(shown.staticData);

    BlockPacketReferenceSelect->clear();
    BlockPacketReferenceSelect->addItem(QString::fromLatin1(kNoAssociation));
    for (uint32_t i = 0; pPackets && i < pPackets->u32GetCount(); ++i) {
        const TGPDataPacket* packet = pPackets->pGetAt(i);
        BlockPacketReferenceSelect->addItem(ToQString(packet->strGetPacketName()));
        // The third packet, i = 2, gives box index 3. A block without a reference matches no
        // packet and stays on the first entry.
        if (packet == block->pGetReferencePacket() && shown.reference == 0)
            shown.reference = int(i) + 1;
    }
    BlockPacketReferenceSelect->setCurrentIndex(shown.reference);
    // Stored last, once the reference index and the static text are known.
    shownBlock = shown;
}

void TGenericProtocolEditorForm::vHideBlockSettings() { BlockSettingsGroup->hide(); }

void TGenericProtocolEditorForm::BlockSettingsOkButtonClick()
{
    if (!pCurrentBlock) {
        vHideBlockSettings();
        return;
    }
    // Everything is read first: each setter below re-shows the settings from the block.
    const ShownBlockSettings shown = shownBlock;
    // Say the user changed both type and format: setting the type re-shows the block and puts the
    // format box back to the old value, but the local copy still has the new one. The copy named
    // shown is needed for the same reason, as re-showing overwrites shownBlock.
    const std::string name = ToStdString(BlockNameEdit->text());
    const int type = BlockTypeSelect->currentIndex();
    const int dataType = BlockDataTypeSelect->currentIndex();
    const int lengthType = BlockDataLengthTypeSelect->currentIndex();
    const int format = BlockDataFormatTypeSelect->currentIndex();
    const QString staticData = BlockStaticDataEdit->text();
    const int reference = BlockPacketReferenceSelect->currentIndex();
    const QString referenceName = BlockPacketReferenceSelect->currentText();

    TGPDataBlock* block = pCurrentBlock;
    // The block keeps its place in the packet and in the row under its new name; a name the
    // packet already holds is refused, as packet names are.
    if (name != shown.name && pCurrentPacket->bRenameBlock(shown.name, name) && pCurrentModel)
        pCurrentModel->bRenameBlock(shown.name, name);
    // Here and below, an index of -1 means that the box has no choice; casting it would give a
    // value outside the enum, so the block keeps its setting.
    if (type != shown.type && type >= 0)
        block->vSetBlockType(static_cast<TdBlockType>(type));
    if (dataType != shown.dataType && dataType >= 0)
        block->vSetBlockDataType(static_cast<TdBlockDataType>(dataType));
    if (lengthType != shown.lengthType && lengthType >= 0)
        block->vSetBlockDataLengthType(static_cast<TdBlockDataLengthType>(lengthType));
    if (format != shown.format && format >= 0)
        block->vSetBlockDataFormatType(static_cast<TdBlockDataFormatType>(format));
    // Has to follow the data type and the format, since it asks the block for both to decide
    // whether and how to store the text.
    vApplyStaticData(shown, staticData);
    vApplyReference(shown, reference, referenceName);
    vHideBlockSettings();
}

void TGenericProtocolEditorForm::vApplyStaticData(const ShownBlockSettings& shown, const QString& text)
{
    TGPDataBlock* block = pCurrentBlock;
    // Untouched text is not stored. When a block is switched to static and the placeholder
    // "<UNKNOWN>" is left standing, it still equals the shown text and does not become the block's
    // data.
    if (text == shown.staticData || block->tdGetBlockDataType() != bdtStatic)
        return;
    const std::string typed = ToStdString(text);
    // The format is the block's present one, so text typed together with a switch to binary is
    // already decoded as escaped text.
    block->vSetBlockData(TValueString(block->tdGetBlockDataFormatType() == bfBinary
                                          ? TiraxBase::DecodeEscapedText(typed)
                                          : typed));
}

void TGenericProtocolEditorForm::vApplyReference(const ShownBlockSettings& shown, int reference,
                                                 const QString& referenceName)
{
    if (reference == shown.reference)
        return;
    // Index 0 is the entry for no association and gives null, which removes the reference. Other
    // entries are looked up by their text.
    TGPDataPacket* referred = reference > 0 && pPackets ? pPackets->pGet(ToStdString(referenceName)) : nullptr;
    pCurrentBlock->vSetReferencePacket(referred);
    // The drawn block takes the same change, with an empty name standing for no reference.
    if (pCurrentModelBlock)
        pCurrentModelBlock->vSetReference(referred ? referred->strGetPacketName() : std::string());
}

void TGenericProtocolEditorForm::BlockDataTypeSelectChange()
{
    // The length of a static block follows from its data, so it cannot be typed. The block is
    // asked, not the box, so a choice that has not been written back does not count here.
    BlockDataLengthEdit->setEnabled(!(pCurrentBlock && pCurrentBlock->tdGetBlockDataType() == bdtStatic));
}

void TGenericProtocolEditorForm::BlockDataLengthEditChange()
{
    if (!pCurrentBlock || pCurrentBlock->tdGetBlockDataType() != bdtStatic)
        return;
    const QString count = ToQString(NumberToString(int(pCurrentBlock->u32GetBlockDataLength())));
    // Setting the text fires this handler again; the comparison ends that, because on the second
    // call the text already equals the count. With a length of 3, typing "35" is turned back into
    // "3".
    if (BlockDataLengthEdit->text() != count)
        BlockDataLengthEdit->setText(count);
}

// ---- block menu and exit ------------------------------------------------------------------------

void TGenericProtocolEditorForm::BlockMenuItemClick(QAction* item)
{
    // Works on the view's active row, not on the current packet. The right click that opened the
    // menu has first passed the block through its click handler.
    TModel* row = BlockModelView->GetActiveModel();
    TGPDataPacket* packet = (row && pPackets) ? pPackets->pGet(row->strGetName()) : nullptr;
    if (!packet)
        return;
    switch (MenuItemNumber(item, 13)) {
    case miCreateBlock: {
        const std::string name = "NewBlock_" + TiraxBase::RandomHexString(4);
        // The data block comes first, and its drawing is added only if the packet accepted the
        // name, so the row shows no block the packet lacks.
        if (packet->pAddBlock(name) && row->bCreateBlock(name))
            vWatchBlock(row->pGetBlock(name));
        break;
    }
    case miDeleteBlock: {
        const TModelBlock* block = BlockModelView->GetActiveBlock();
        if (!block)
            break;
        // Copied before the deletion, because the caption belongs to the drawn block that is about
        // to go.
        const std::string name = block->Caption();
        // If the settings show this very block, they are closed and its pointers dropped first, so
        // no later Close click writes to a deleted block.
        if (pCurrentModelBlock == block) {
            pCurrentBlock = nullptr;
            pCurrentModelBlock = nullptr;
            vHideBlockSettings();
        }
        // Data and drawing are deleted separately; leaving out either would make the row and the
        // packet disagree.
        packet->bDeleteBlock(name);
        BlockModelView->DeleteActiveBlock();
        break;
    }
    default:
        break;
    }
}

void TGenericProtocolEditorForm::CloseEditorButtonClick()
{
    vReleasePacketList();
    accept();
}

void TGenericProtocolEditorForm::done(int result)
{
    // Accepting, rejecting and closing the window all end here, so the callbacks are cleared
    // however the form is left, before exec returns to the owner.
    vReleasePacketList();
    QDialog::done(result);
}
