/*
 * Keeps a tree of networks and modems in step with the model and shows the frame that belongs to
 * the selected node. Notifications arm a zero-interval timer; Refresh then updates captions, the
 * monitoring node and each network in place, and drops networks the system no longer knows. Each
 * node carries a pointer to its data record, whose frame name and subject ID drive ShowFrame when
 * the selection changes. The Updating flag silences that reaction while Refresh itself alters the
 * tree. Selection queries run a pending refresh first, so they never answer from outdated nodes.
 */
#include "FrameTreeSystemView.h"

#include "DebugTrace.h"
#include "FormControls.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MObjectID.h"
#include "MSystem.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const char* const kTitleSuffix = " - TIRAX KYV PC Setup ";
// Frame names stored in the nodes. They are passed to ShowFrame on selection, and SelectSubject
// compares them with the name of the active frame, so the spelling has to match on both sides.
const char* const kMonitoringFrame = "MMonitoringSystemView1";
const char* const kInfoFrame = "MInfoNetworkView1";
const char* const kPropertyFrame = "MPropertyNetworkView1";
const char* const kModemFrame = "MModemView1";
const char* const kGraphicalFrame = "MGraphicalNetworkView1";
const char* const kListFrame = "MListNetworkView1";
const char* const kCommFrame = "MCommNetworkView1";
constexpr int kNoImage = -1;
constexpr int kImageSize = 18;

// The pictures of the image list: a box for a modem (grey, red for the master, blue for a
// repeater), lines for a list, three linked dots for a network, a page for the log, a wheel for
// settings.
QIcon DrawImage(int index)
{
    QPixmap picture(kImageSize, kImageSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    switch (index) {
    case 0:
    case 8:
    case 9:
        painter.setBrush(index == 8 ? QColor(200, 40, 40) : index == 9 ? QColor(40, 90, 200) : QColor(150, 150, 150));
        painter.drawRect(2, 6, 14, 8);
        painter.drawLine(12, 6, 14, 1);
        break;
    case 1:
        for (int y = 4; y <= 14; y += 5)
            painter.drawLine(3, y, 15, y);
        break;
    case 2:
        painter.setBrush(QColor(40, 140, 60));
        painter.drawLine(4, 13, 9, 4);
        painter.drawLine(9, 4, 14, 13);
        painter.drawEllipse(QPoint(4, 13), 2, 2);
        painter.drawEllipse(QPoint(9, 4), 2, 2);
        painter.drawEllipse(QPoint(14, 13), 2, 2);
        break;
    case 3:
        painter.setBrush(Qt::white);
        painter.drawRect(4, 2, 10, 14);
        for (int y = 6; y <= 12; y += 3)
            painter.drawLine(6, y, 12, y);
        break;
    case 11:
        painter.setBrush(QColor(120, 120, 120));
        painter.drawEllipse(QPoint(9, 9), 6, 6);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPoint(9, 9), 2, 2);
        break;
    default:
        break;
    }
    return QIcon(picture);
}

// Accepts both separators: "nets/a.dat" and "nets\a.dat" both give "a.dat". A path without one
// comes back unchanged, a path ending in one gives an empty string.
std::string AfterLastSlash(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Adds the item before its children, which gives the order of a fully expanded tree.
void Collect(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& nodes)
{
    nodes.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        Collect(item->child(i), nodes);
}

// Clears the flag when the scope ends, also by an exception.
class UpdatingScope {
public:
    // Scopes on the same flag must not nest, since the end of the inner one would clear it for the
    // outer one too.
    explicit UpdatingScope(bool& flag) : Flag(flag) { Flag = true; }
    ~UpdatingScope() { Flag = false; }
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    bool& Flag;
};

} // namespace

int ModemNodeImage(const std::string& roleText)
{
    if (roleText == "Master Station")
        return 8;
    return roleText == "Repeater" ? 9 : 0;
}

TMTreeSystemView::TMTreeSystemView(QWidget* parent) : TMSystemView(parent), PendingRefresh(new QTimer(this))
{
    PendingRefresh->setSingleShot(true);
    // An interval of 0 fires as soon as the event loop runs again, after the notifications of the
    // current call chain have all arrived.
    PendingRefresh->setInterval(0);
    connect(PendingRefresh, &QTimer::timeout, this, [this] { Refresh(); });
    for (int i = 0; i < 12; ++i)
        Images.push_back(DrawImage(i));
    PanelSystemName = NewLabel(this, "PanelSystemName", "");
    PanelSystemName->setFixedHeight(15);
    PanelSystemName->setAlignment(Qt::AlignCenter);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setIndentation(21);
    TreeView1->setIconSize(QSize(kImageSize, kImageSize));
    TreeView1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelSystemName);
    layout->addWidget(TreeView1);

    // Also fires when code moves the current item, which is how SelectSubject and SetSystem bring
    // up a frame.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TreeView1Change(current); });
    connect(TreeView1, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem*) { DebugPrint("Expanded"); });
}

TMTreeSystemView::~TMTreeSystemView() = default;

TMSystemView* TMTreeSystemView::CreateFrame(QWidget* owner)
{
    return new TMTreeSystemView(owner);
}

TMTreeNodeData* TMTreeSystemView::DataOf(const QTreeWidgetItem* item) const
{
    if (item == nullptr)
        return nullptr;
    // The record's address is stored as an integer. An item without that role yields 0 and so
    // null. NodeData owns the records, so callers must not delete the result.
    return reinterpret_cast<TMTreeNodeData*>(item->data(0, Qt::UserRole).value<quintptr>());
}

void TMTreeSystemView::SetNodeImage(QTreeWidgetItem& node, int image)
{
    // Setting an icon repaints the row; most refreshes change none.
    constexpr int kImageRole = Qt::UserRole + 1;
    const QVariant shown = node.data(0, kImageRole);
    // The validity test matters for image 0: a node without a stored number would also read as 0
    // and never get its icon. Numbers outside the image list are ignored.
    if (image < 0 || image >= static_cast<int>(Images.size()) || (shown.isValid() && shown.toInt() == image))
        return;
    node.setIcon(0, Images[static_cast<size_t>(image)]);
    node.setData(0, kImageRole, image);
}

// With a null parent the node belongs to no tree yet, and the caller has to insert it.
QTreeWidgetItem* TMTreeSystemView::NewNode(QTreeWidgetItem* parent, const std::string& text,
                                           const std::string& frameName, const std::string& kind,
                                           const std::string& subjectID, int image)
{
    auto data = std::make_unique<TMTreeNodeData>();
    data->FrameName = frameName;
    data->NodeKind = kind;
    data->SubjectID = subjectID;
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem;
    node->setText(0, ToQString(text));
    node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(data.get())));
    if (image != kNoImage)
        SetNodeImage(*node, image);
    // Moving the unique_ptr leaves the record where it is, so the address stored in the node stays
    // valid, also when the vector grows later.
    NodeData.push_back(std::move(data));
    return node;
}

std::vector<QTreeWidgetItem*> TMTreeSystemView::NodesInOrder() const
{
    std::vector<QTreeWidgetItem*> nodes;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        Collect(TreeView1->topLevelItem(i), nodes);
    return nodes;
}

void TMTreeSystemView::ViewUpdate()
{
    // A timer already running is left alone, so a burst of calls ends in one refresh.
    if (!PendingRefresh->isActive())
        PendingRefresh->start();
}

void TMTreeSystemView::RefreshIfPending()
{
    if (PendingRefresh->isActive())
        Refresh();
}

void TMTreeSystemView::Refresh()
{
    // Stopped first: SelectSubject below calls RefreshIfPending, which would otherwise start a
    // second refresh inside this one.
    PendingRefresh->stop();
    // Adding, rebuilding and deleting nodes can move the current item; while the flag is set,
    // TreeView1Change shows no frame for that.
    UpdatingScope updating(Updating);
    UpdateCaptions();
    UpdateMonitoringNode();
    if (System != nullptr)
        for (int i = 0; i < System->GetNetworkCount(); ++i)
            if (TMNetwork* network = System->GetNetwork(i))
                UpdateNetwork(*network);
    // Runs after the updates and before the count, so a tree that has just lost its last node
    // falls back to the start page.
    RemoveStaleNetworks();
    if (TreeView1->topLevelItemCount() == 0)
        SelectSubject("", "");
    UpdateStatusBar();
}

void TMTreeSystemView::UpdateCaptions()
{
    const std::string suffix = kTitleSuffix + GetProgramVersionText();
    // Title and application name follow the process's system, the label above the tree follows the
    // system attached to this view.
    if (TMSystem* mainSystem = GetSystem()) {
        // window() returns the view itself when it has no parent window; then there is no main
        // window to name.
        if (QWidget* mainWindow = window(); mainWindow != this)
            mainWindow->setWindowTitle(ToQString(AfterLastSlash(mainSystem->GetFileName()) + suffix));
        QCoreApplication::setApplicationName(ToQString(mainSystem->GetName() + suffix));
    }
    if (System != nullptr)
        PanelSystemName->setText(ToQString(System->GetName()));
}

void TMTreeSystemView::UpdateMonitoringNode()
{
    if (TreeView1->topLevelItemCount() == 0 || System == nullptr)
        return;
    TMTreeNodeData* first = DataOf(TreeView1->topLevelItem(0));
    // Looking at the first item is enough: the node is inserted at position 0 and AppendNetwork
    // adds at the end. An empty tree gets no monitoring node; it comes with the first refresh that
    // finds another node already there.
    if (first != nullptr && first->FrameName == kMonitoringFrame) {
        first->SubjectID = System->GetID();
        return;
    }
    TreeView1->insertTopLevelItem(0, NewNode(nullptr, "Monitoring", kMonitoringFrame, "Monitoring", System->GetID(),
                                             kNoImage));
}

void TMTreeSystemView::UpdateNetwork(TMNetwork& network)
{
    const auto found = NetworkIndex.find(network.GetID());
    if (found == NetworkIndex.end()) {
        AppendNetwork(network);
        return;
    }
    found->second.root->setText(0, ToQString(network.GetName()));
    QTreeWidgetItem& modemsNode = *found->second.modems;
    // The count last built decides: equal means names and images are updated in place, different
    // means the children are made anew. With 4 known modems and 5 in the network, all are rebuilt.
    if (DataOf(&modemsNode)->KnownModemCount == network.GetModemCount())
        UpdateModemNodes(network, modemsNode);
    else
        RebuildModemNodes(network, modemsNode);
}

// The kinds steer the selection queries. "Network root" and "Network View" nodes carry the
// network's ID, while "Prototype" keeps the default modem from counting as a selected modem. The
// "Modems" node starts without children and with a known count of 0, so a later UpdateNetwork that
// finds modems fills it.
void TMTreeSystemView::AppendNetwork(TMNetwork& network)
{
    const std::string& id = network.GetID();
    QTreeWidgetItem* root = NewNode(nullptr, network.GetName(), kInfoFrame, "Network root", id, 2);
    TreeView1->addTopLevelItem(root);
    QTreeWidgetItem* settings = NewNode(root, "Settings", kPropertyFrame, "Network View", id, 11);
    TMModem* defaultModem = network.GetDefaultModem();
    NewNode(settings, "Default modem", kModemFrame, "Prototype", defaultModem != nullptr ? defaultModem->GetID() : "",
            0);
    NewNode(root, "Design", kGraphicalFrame, "Network View", id, 2);
    QTreeWidgetItem* modems = NewNode(root, "Modems", kListFrame, "Network View", id, 1);
    NewNode(root, "CommLog", kCommFrame, "Network View", id, 3);
    NetworkIndex[id] = NetworkNodes{root, modems};
    network.Attach(this);
}

void TMTreeSystemView::UpdateModemNodes(TMNetwork& network, QTreeWidgetItem& modemsNode)
{
    int index = 0;
    // Pairs modems and nodes by position, the order in which RebuildModemNodes made them; the
    // second bound stops at the shorter side.
    for (auto modem = network.ModemsBegin(); modem != network.ModemsEnd() && index < modemsNode.childCount();
         ++modem, ++index) {
        QTreeWidgetItem* node = modemsNode.child(index);
        const QString name = ToQString((*modem)->GetName());
        if (node->text(0) != name)
            node->setText(0, name);
        SetNodeImage(*node, ModemNodeImage((*modem)->GetRoleText()));
    }
}

void TMTreeSystemView::RebuildModemNodes(TMNetwork& network, QTreeWidgetItem& modemsNode)
{
    DataOf(&modemsNode)->KnownModemCount = network.GetModemCount();
    // Read before the children are taken out and set again once the new ones are in, so an open
    // list stays open.
    const bool expanded = modemsNode.isExpanded();
    qDeleteAll(modemsNode.takeChildren());
    QList<QTreeWidgetItem*> children;
    children.reserve(network.GetModemCount());
    for (auto modem = network.ModemsBegin(); modem != network.ModemsEnd(); ++modem)
        children.push_back(NewNode(nullptr, (*modem)->GetName(), kModemFrame, "Modem", (*modem)->GetID(),
                                   ModemNodeImage((*modem)->GetRoleText())));
    // Added as one list, so the view handles a single insertion instead of one per modem.
    modemsNode.addChildren(children);
    modemsNode.setExpanded(expanded);
}

void TMTreeSystemView::RemoveStaleNetworks()
{
    for (auto entry = NetworkIndex.begin(); entry != NetworkIndex.end();) {
        // Without a system every entry counts as stale, which empties the index.
        if (System != nullptr && System->GetNetworkByID(entry->first) != nullptr) {
            ++entry;
            continue;
        }
        // Deleting the root takes it out of the tree together with its children, including the
        // "Modems" node the entry points to. The entry therefore has to go at once.
        delete entry->second.root;
        entry = NetworkIndex.erase(entry);
    }
}

void TMTreeSystemView::SetSystem(TMSystem* system)
{
    // Has to come before the base call, while System still is the old one.
    if (System != nullptr)
        for (int i = 0; i < System->GetNetworkCount(); ++i)
            if (TMNetwork* network = System->GetNetwork(i))
                network->Detach(this);
    TMSystemView::SetSystem(system);
    if (System != nullptr)
        for (int i = 0; i < System->GetNetworkCount(); ++i)
            if (TMNetwork* network = System->GetNetwork(i))
                network->Attach(this);
    if (TreeView1->topLevelItemCount() == 0) {
        SelectSubject("", "");
    } else {
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
        TreeView1->expandRecursively(TreeView1->model()->index(0, 0));
    }
    Refresh();
}

void TMTreeSystemView::TreeView1Change(QTreeWidgetItem* node)
{
    DebugPrint("TreeView1Change() started");
    if (!Updating) {
        // The node is null when the tree has no current item left; then just the status bar and
        // the to-do list are refreshed.
        if (const TMTreeNodeData* data = DataOf(node))
            ShowFrame(data->FrameName, data->SubjectID);
        UpdateStatusBar();
    }
    DebugPrint("TreeView1Change() stopped");
}

void TMTreeSystemView::SelectSubject(const std::string& subjectID, const std::string& frameName)
{
    RefreshIfPending();
    if (subjectID.empty()) {
        ShowFrame("", "");
        UpdateStatusBar();
        return;
    }
    // Several nodes can share one subject: a network's ID stands on its root, "Settings",
    // "Design", "Modems" and "CommLog". Making a match current shows its frame through
    // TreeView1Change. The search ends once the active frame is the one the node names, or when
    // there is no active frame, and otherwise tries the next match.
    for (QTreeWidgetItem* node : NodesInOrder()) {
        const TMTreeNodeData* data = DataOf(node);
        if (data == nullptr || data->SubjectID != subjectID || (!frameName.empty() && frameName != data->FrameName))
            continue;
        TreeView1->setCurrentItem(node);
        node->setExpanded(true);
        if (ActiveFrame == nullptr)
            break;
        if (FrameName(ActiveFrame) == data->FrameName) {
            TreeView1->setCurrentItem(node);
            break;
        }
    }
    UpdateStatusBar();
}

std::string TMTreeSystemView::GetSelectedNetworkID()
{
    RefreshIfPending();
    // Climbs from the current node to the first one carrying a network ID. A modem node ends at
    // its "Modems" parent, "Default modem" at "Settings", and "Monitoring" gives an empty string.
    for (QTreeWidgetItem* node = TreeView1->currentItem(); node != nullptr; node = node->parent()) {
        const TMTreeNodeData* data = DataOf(node);
        if (data != nullptr && (data->NodeKind == "Network root" || data->NodeKind == "Network View"))
            return data->SubjectID;
    }
    return std::string();
}

std::string TMTreeSystemView::GetSelectedModemID()
{
    RefreshIfPending();
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (node == nullptr)
        return std::string();
    for (; node != nullptr; node = node->parent()) {
        const TMTreeNodeData* data = DataOf(node);
        if (data != nullptr && data->NodeKind == "Modem")
            return data->SubjectID;
    }
    if (Frames == nullptr)
        return std::string();
    // No modem node is selected, so the frames on show are asked for their own selection; an ID
    // counts only if it is a modem's.
    for (TMObserverFrame* frame : *Frames) {
        if (!IsFrameShown(frame))
            continue;
        const std::string id = frame->GetSelectedID();
        if (IsIDOfType(id, otModem))
            return id;
    }
    return std::string();
}

std::string TMTreeSystemView::GetSelectedID()
{
    const std::string modemID = GetSelectedModemID();
    return modemID.empty() ? GetSelectedNetworkID() : modemID;
}

void TMTreeSystemView::UpdateStatusBar()
{
    TMSystem* mainSystem = GetSystem();
    if (mainSystem == nullptr || StatusPanel == nullptr)
        return;
    const std::string fileName = System != nullptr ? System->GetFileName() : std::string();
    StatusPanel->setText(ToQString(fileName.empty() ? "<no file>" : fileName));
    // Setting the subject again makes the to-do view rebuild its list, which depends on the
    // network selected here. This is how it follows each selection change.
    if (ToDoView != nullptr)
        ToDoView->SetSubject(mainSystem->GetID());
}

bool TMTreeSystemView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TreeView1 && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5)
        Refresh();
    return TMSystemView::eventFilter(watched, event);
}
