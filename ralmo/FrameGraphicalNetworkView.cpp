/*
 * Draws a network as icons and links on a TDrawPanel and carries the user's edits on that panel
 * back into the network. ViewUpdate is the one way from network to panel: it compares the two and
 * creates, updates or deletes what differs, matching icons to modems by modem ID and links by
 * their two end IDs. The panel's events run the other way, through the DrawPanel1 handlers. Two
 * flags keep the directions apart: Updating makes the link and selection handlers ignore changes
 * the view makes itself, and Dragging stops ViewUpdate from moving icons while a mouse button is
 * held.
 */
#include "FrameGraphicalNetworkView.h"

#include "ActionButton.h"
#include "DebugTrace.h"
#include "DrawPanel.h"
#include "FormControls.h"
#include "ImageList.h"
#include "KYVFilterSet.h"
#include "Latin1.h"
#include "MLink.h"
#include "MMainWindowHost.h"
#include "MModem.h"
#include "MNetwork.h"
#include "MProperty.h"
#include "QtColor.h"
#include "TiraxBase.h"
#include "UserInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

// The digit before the dot is the top four bits and the number after it the low twelve: 0x1190 is
// 1 * 0x1000 + 400, and 0x1800 is 1 * 0x1000 + 2048.
constexpr uint16_t kRouteCount = 0x1190; // 1.400
constexpr uint16_t kFirstRoute = 0x1800; // 1.2048
constexpr int kRoutingPanelWidth = 109;

// The pictures of the four roles (substation, repeater, master station, mobile): a square
// station, a relay triangle, a double-ringed master and a round mobile, drawn at 32 pixels.
QImage RolePicture(int index)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    // The case numbers are the picture indexes PictureIndex returns, so the two must change
    // together.
    switch (index) {
    case 0:
        painter.setBrush(QColor(80, 160, 230));
        painter.drawRect(5, 5, 22, 22);
        break;
    case 1:
        painter.setBrush(QColor(240, 180, 40));
        painter.drawPolygon(QPolygon({QPoint(16, 3), QPoint(29, 28), QPoint(3, 28)}));
        break;
    case 2:
        painter.setBrush(QColor(220, 50, 50));
        painter.drawEllipse(2, 2, 28, 28);
        painter.setBrush(Qt::white);
        painter.drawEllipse(9, 9, 14, 14);
        break;
    default:
        painter.setBrush(QColor(60, 180, 90));
        painter.drawEllipse(5, 5, 22, 22);
        break;
    }
    return image;
}

// Both lists get the same four pictures in the same order, so an image index stays valid when
// ShowIconSize swaps one list for the other.
void FillImageList(TImageList& list)
{
    for (int i = 0; i < 4; ++i)
        list.Add(RolePicture(i));
}

// "hops:terminal" as the terminal address in the network's format, ":" and the hops; a value
// without ":" is an empty line.
std::string RouteText(const std::string& value, const TKYVFilterSet* filters)
{
    const size_t colon = value.find(':');
    if (colon == std::string::npos)
        return std::string();
    // At most eight digits are taken, which is as much as 32 bits hold. Without a filter set the
    // address is written in decimal: "2:0000000A" becomes "10:2".
    const uint32_t terminal = TiraxBase::StringHexToInt(value.substr(colon + 1, 8));
    const std::string address = filters != nullptr ? filters->FormatValue(terminal, 3) : std::to_string(terminal);
    return address + ":" + value.substr(0, colon);
}

} // namespace

TMGraphicalNetworkView::TMGraphicalNetworkView(QWidget* parent)
    : TMNetworkView(parent), ImageListModems(std::make_unique<TImageList>(32, 32)),
      ImageListSmall(std::make_unique<TImageList>(10, 10))
{
    DebugPrint("Graphical view constructor");
    FillImageList(*ImageListModems);
    FillImageList(*ImageListSmall);

    DrawPanel1 = new TDrawPanel;
    DrawPanel1->setObjectName("DrawPanel1");
    DrawPanel1->setCursor(Qt::CrossCursor);
    DrawPanel1->SetColor_Background(clWhite);
    DrawPanel1->SetColor_HiLite(clBlue);
    DrawPanel1->SetColor_Link(clBlue);
    DrawPanel1->SetColor_Path(clRed);
    DrawPanel1->SetColor_IconLabelBg(clWhite);
    DrawPanel1->SetColor_LinkLabel(clRed);
    DrawPanel1->SetColor_LinkLabelBg(clWhite);
    DrawPanel1->vSetBackPlaneWidth(2000);
    DrawPanel1->vSetBackPlaneHeight(2000);
    DrawPanel1->vSetLinkWidth(1);
    DrawPanel1->SetArrowSize(10);
    // The panel gets a plain pointer while the view keeps ownership, which is why the destructor
    // has to take it back.
    DrawPanel1->IconImageList = ImageListModems.get();

    PanelRoutingTables = new QWidget;
    PanelRoutingTables->setObjectName("PanelRoutingTables");
    Label2 = NewLabel(PanelRoutingTables, "Label2", " Routing Tables");
    Label2->setWordWrap(true);
    Label2->setMinimumHeight(3 * Label2->fontMetrics().height());
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ListBoxRoutingTables = new QListWidget(PanelRoutingTables);
    ListBoxRoutingTables->setObjectName("ListBoxRoutingTables");
    auto* routing = new QVBoxLayout(PanelRoutingTables);
    routing->setContentsMargins(0, 0, 0, 0);
    routing->addWidget(Label2);
    routing->addWidget(ListBoxRoutingTables);
    // Starts hidden to match the unchecked CheckBoxShowRoutes; ShowRoutingTables does no work
    // while the panel is hidden.
    PanelRoutingTables->setVisible(false);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    Splitter1->addWidget(DrawPanel1);
    Splitter1->addWidget(PanelRoutingTables);
    // Extra width goes to the drawing when the window grows, and the routing panel keeps its size.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BuildSettingsStrip());
    layout->addWidget(Splitter1, 1);
    // Comes last because the handlers lead to ViewUpdate, which reads the radio buttons and the
    // icon size box that BuildSettingsStrip creates.
    ConnectPanelEvents();
}

TMGraphicalNetworkView::~TMGraphicalNetworkView()
{
    // The image lists are members and are destroyed before the base class deletes the child
    // widgets, so the panel would otherwise outlive the list it points to.
    DrawPanel1->IconImageList = nullptr;
}

QWidget* TMGraphicalNetworkView::BuildSettingsStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName("PanelSettings");
    auto* rows = new QVBoxLayout(strip);
    rows->setContentsMargins(2, 2, 2, 2);
    auto* layout = new QHBoxLayout;
    auto* choices = new QHBoxLayout;
    rows->addLayout(layout);
    rows->addLayout(choices);
    Button1 = NewPushButton(strip, "Button1", "Add  &modem using default settings");
    Button1->setToolTip("Add a new modem with the default modem's settings");
    ButtonAddModem = new TActionButton("ButtonAddModem", "ModemAdd", strip);
    ComboBoxIconSize = NewDropDownList(strip, "ComboBoxIconSize");
    // The item order is the stored value: index 0 is IconSize 0 (small) and index 1 is large.
    ComboBoxIconSize->addItems({"Small Icons", "Large Icons"});
    ComboBoxIconSize->setCurrentIndex(1);
    RadioButtonNames = new QRadioButton("Names", strip);
    RadioButtonNames->setObjectName("RadioButtonNames");
    RadioButtonNames->setChecked(true);
    RadioButtonAddresses = new QRadioButton("Addresses", strip);
    RadioButtonAddresses->setObjectName("RadioButtonAddresses");
    RadioButtonTerminalAddresses = new QRadioButton("Terminal addresses", strip);
    RadioButtonTerminalAddresses->setObjectName("RadioButtonTerminalAddresses");
    RadioButtonAll = new QRadioButton("All", strip);
    RadioButtonAll->setObjectName("RadioButtonAll");
    CheckBoxShowRoutes = NewCheckBox(strip, "CheckBoxShowRoutes", "Show routing tables");
    layout->addWidget(Button1);
    layout->addWidget(ButtonAddModem);
    layout->addWidget(ComboBoxIconSize);
    layout->addStretch();
    // The four buttons share one parent, so Qt keeps exactly one of them checked; IconLabel relies
    // on that and treats "Names" as the remaining case.
    for (QRadioButton* radio : {RadioButtonNames, RadioButtonAddresses, RadioButtonTerminalAddresses, RadioButtonAll}) {
        choices->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, [this] { ViewUpdate(); });
    }
    choices->addWidget(CheckBoxShowRoutes);
    choices->addStretch();
    connect(Button1, &QPushButton::clicked, this, [] { GetMainWindowHost().ExecuteAction("ModemNew"); });
    // The activated signal comes from the user's choice alone, so setCurrentIndex in ShowIconSize
    // does not come back here and write the size to the network again.
    connect(ComboBoxIconSize, &QComboBox::activated, this, [this] { ComboBoxIconSizeSelect(); });
    connect(CheckBoxShowRoutes, &QCheckBox::clicked, this, [this] { CheckBoxShowRoutesClick(); });
    return strip;
}

void TMGraphicalNetworkView::ConnectPanelEvents()
{
    DrawPanel1->OnIconActive = [this](TDrawPanel*) { DrawPanel1IconActive(); };
    DrawPanel1->OnIconDoubleClicked = [this](TDPIconObject* icon) { DrawPanel1IconDoubleClicked(icon); };
    DrawPanel1->OnLinkDoubleClicked = [](TDPLinkObject*) { GetMainWindowHost().ExecuteAction("LinkProperties"); };
    DrawPanel1->OnLinkCreated = [this](TDPLinkObject* link) { DrawPanel1LinkCreated(link); };
    DrawPanel1->AfterLinkDelete = [this](const std::string& source, const std::string& target) {
        DrawPanel1AfterLinkDelete(source, target);
    };
    DrawPanel1->FixedIconPosition = [this](TDPIconObject* icon) { DrawPanel1FixedIconPosition(icon); };
    DrawPanel1->OnMouseDown = [this](TDrawPanel*, Qt::MouseButton button, TShiftState, int, int) {
        DrawPanel1MouseDown(button);
    };
    DrawPanel1->OnMouseUp = [this](TDrawPanel*, Qt::MouseButton, TShiftState, int x, int y) { DrawPanel1MouseUp(x, y); };
}

TMNetworkView* TMGraphicalNetworkView::CreateFrame(QWidget* owner)
{
    return new TMGraphicalNetworkView(owner);
}

int TMGraphicalNetworkView::PictureIndex(const TMModem& modem)
{
    switch (modem.GetRole()) {
    case mrMaster: return 2;
    case mrRepeater: return 1;
    case mrMobile: return 3;
    // Every role without a case of its own gets the substation picture.
    default: return 0;
    }
}

std::string TMGraphicalNetworkView::IconLabel(TMModem& modem) const
{
    if (RadioButtonAddresses->isChecked())
        return std::to_string(modem.GetAddress());
    if (RadioButtonTerminalAddresses->isChecked())
        return modem.GetTerminalsText(3);
    // A modem "North" with address 5 is labelled "North[A:5][TAs:...]", with its terminal
    // addresses in place of the dots.
    if (RadioButtonAll->isChecked())
        return modem.GetName() + "[A:" + std::to_string(modem.GetAddress()) + "][TAs:" + modem.GetTerminalsText(3) +
               "]";
    return modem.GetName();
}

void TMGraphicalNetworkView::SetNetwork(TMNetwork* network)
{
    // Emptied before the switch because ViewUpdate returns early while the view is hidden, and the
    // old network's icons would then stay on the panel.
    DrawPanel1->Clear();
    TMNetworkView::SetNetwork(network);
    ViewUpdate();
}

// Only switches the panel to drawing a free line from the active icon, and does nothing without
// one. The network gets its link later, when the panel reports the finished line to
// DrawPanel1LinkCreated.
void TMGraphicalNetworkView::AddLink()
{
    if (DrawPanel1->bIconActive)
        DrawPanel1->bDrawFreeLine = true;
}

void TMGraphicalNetworkView::SetActiveIcon(const std::string& modemID)
{
    DrawPanel1->SetActiveIcon(modemID);
}

std::string TMGraphicalNetworkView::GetSelectedID()
{
    TMNetwork* network = GetNetwork();
    if (network == nullptr)
        return std::string();
    // An icon's name is its modem's ID, so it can be returned as it is. An active icon goes before
    // an active link.
    if (DrawPanel1->bIconActive && DrawPanel1->ActiveIconObject != nullptr)
        return DrawPanel1->ActiveIconObject->Name;
    if (DrawPanel1->bLinkActive && DrawPanel1->ActiveLinkObject != nullptr) {
        // A drawn link knows just its two ends, so its ID has to come from the network; a line the
        // network has no link for yields an empty ID.
        const TMLink* link =
            network->GetLinkBetween(DrawPanel1->ActiveLinkObject->SourceName, DrawPanel1->ActiveLinkObject->TargetName);
        return link == nullptr ? std::string() : link->GetID();
    }
    return std::string();
}

void TMGraphicalNetworkView::ViewUpdate()
{
    if (isHidden())
        return;
    TMNetwork* network = GetNetwork();
    if (network == nullptr) {
        DrawPanel1->Clear();
        return;
    }
    // Creating and deleting links below can raise the same panel events as the user's own edits.
    // While this is set, DrawPanel1LinkCreated, DrawPanel1AfterLinkDelete and DrawPanel1IconActive
    // return at once, so a redraw does not edit the network.
    Updating = true;
    ShowRoutingTables(*network);
    ShowIconSize(*network);
    // Icons come before links, so that both ends of a link are on the panel when it is created.
    // Links the network no longer has are removed last.
    UpdateIcons(*network);
    UpdateIconLinks(*network);
    RemoveStaleLinks(*network);
    DrawPanel1->Paint();
    Updating = false;
}

void TMGraphicalNetworkView::ShowRoutingTables(TMNetwork& network)
{
    TMModem* master = network.GetMaster();
    if (PanelRoutingTables->isHidden() || master == nullptr)
        return;
    std::string caption = " Routing Tables of " + master->GetName();
    ListBoxRoutingTables->clear();
    const int count = static_cast<int>(master->GetProperty(kRouteCount)->GetValueAsFloat());
    bool changed = false;
    // Property numbers are 16 bits wide. The second condition ends the loop at i = 59391 (0xFFFF -
    // 0x1800), since a larger count would wrap round to property 0 in the cast.
    for (int i = 0; i < count && kFirstRoute + i <= 0xFFFF; ++i) {
        TMProperty* entry = master->GetProperty(static_cast<uint16_t>(kFirstRoute + i));
        ListBoxRoutingTables->addItem(ToQString(RouteText(entry->GetValue(), network.GetFilterSet())));
        // One entry that still needs saving is enough to mark the whole table as changed in the
        // caption.
        changed = changed || entry->IsSaveNeeded();
    }
    if (changed)
        caption += " [changed]";
    Label2->setText(ToQString(caption));
}

void TMGraphicalNetworkView::ShowIconSize(TMNetwork& network)
{
    const bool large = network.IconSize != 0;
    // Set on each update because the size belongs to the network, and another network may use the
    // other list.
    DrawPanel1->IconImageList = large ? ImageListModems.get() : ImageListSmall.get();
    DrawPanel1->vSetLinkWidth(large ? 2 : 1);
    ComboBoxIconSize->setCurrentIndex(large ? 1 : 0);
}

void TMGraphicalNetworkView::UpdateIcons(TMNetwork& network)
{
    for (auto it = network.ModemsBegin(); it != network.ModemsEnd(); ++it) {
        TMModem& modem = **it;
        const std::string label = IconLabel(modem);
        if (TDPIconObject* icon = DrawPanel1->GetIconObject(modem.GetID())) {
            icon->Label = label;
            // During a drag the panel's position is newer than the modem's; placing the icon now
            // would pull it back from under the mouse.
            if (!Dragging)
                PlaceIcon(*icon, modem);
            icon->ImageIndex = PictureIndex(modem);
            continue;
        }
        // Where the panel puts the icon stays the panel's until the user moves it: showing the
        // drawing changes nothing in the system.
        DrawPanel1->CreateIcon(modem.GetID(), label, modem.X, modem.Y, PictureIndex(modem));
    }
}

// Gives an existing icon the position stored in its modem. Only a modem with both coordinates
// negative counts as unplaced: (-1, 40) is still placed, after KeptOnPlane has adjusted it.
void TMGraphicalNetworkView::PlaceIcon(TDPIconObject& icon, const TMModem& modem) const
{
    // As the panel places a new icon: a modem without a position keeps the place its icon got,
    // others are kept inside the back plane.
    if (modem.X < 0 && modem.Y < 0)
        return;
    icon.Position = DrawPanel1->KeptOnPlane(TPoint{modem.X, modem.Y});
}

void TMGraphicalNetworkView::UpdateIconLinks(TMNetwork& network)
{
    // The names are copied first because DelIcon changes the panel's own list during the loop.
    const std::vector<std::string> names(DrawPanel1->pGetIconNameList()->begin(), DrawPanel1->pGetIconNameList()->end());
    for (const std::string& name : names) {
        if (network.GetModemByID(name) == nullptr) {
            DrawPanel1->DelIcon(name);
            continue;
        }
        // Only outgoing links are asked for, so a link is handled at its source modem and not a
        // second time at its target.
        for (TMLink* link : network.GetLinks(name, ldOutgoing)) {
            if (TDPLinkObject* drawn = DrawPanel1->GetLinkObject(link->GetModem1ID(), link->GetModem2ID()))
                drawn->Label = link->GetLabel();
            else
                DrawPanel1->CreateLink(link->GetModem1ID(), link->GetModem2ID(), link->GetLabel());
        }
    }
}

// Deletes drawn links that the network no longer has, and refreshes label and colour of the
// others. It is also what takes away a line the user drew but AddLink refused with a result
// DrawPanel1LinkCreated does not handle.
void TMGraphicalNetworkView::RemoveStaleLinks(TMNetwork& network)
{
    struct Ends {
        std::string source, target;
    };
    // The ends are collected before anything is deleted, since DelLink changes the indexes and
    // frees link objects the loop would still be using.
    std::vector<Ends> drawn;
    for (uint32_t i = 0; i < DrawPanel1->u32GetLinkCount(); ++i) {
        const TDPLinkObject* link = DrawPanel1->GetLinkObjectByIndex(i);
        drawn.push_back({link->SourceName, link->TargetName});
    }
    for (const Ends& ends : drawn) {
        const TMLink* link = network.GetLinkBetween(ends.source, ends.target);
        if (link == nullptr) {
            DrawPanel1->DelLink(ends.source, ends.target);
            continue;
        }
        if (TDPLinkObject* object = DrawPanel1->GetLinkObject(ends.source, ends.target)) {
            object->Label = link->GetLabel();
            // Colours are set again each time, so a link that is no longer broken turns back from
            // red to blue.
            object->Color = link->IsBroken() ? clRed : clBlue;
        }
    }
}

// Writes the icon's place into its modem, the reverse of PlaceIcon. An icon whose modem has gone
// from the network is ignored.
void TMGraphicalNetworkView::StoreIconPosition(TMNetwork& network, const TDPIconObject& icon)
{
    if (TMModem* modem = network.GetModemByID(icon.Name)) {
        modem->SetX(icon.Position.X);
        modem->SetY(icon.Position.Y);
    }
}

// Turns a line the user drew into a link of the network. The panel has already drawn it, so a
// refused link has to be taken off again; the closing ViewUpdate then brings the panel in line
// with whatever the network holds.
void TMGraphicalNetworkView::DrawPanel1LinkCreated(TDPLinkObject* link)
{
    if (Updating)
        return;
    TMNetwork* network = GetNetwork();
    if (network != nullptr) {
        // Copied because DelLink below removes the link object these names belong to.
        const std::string source = link->SourceName;
        const std::string target = link->TargetName;
        TMLink* created = nullptr;
        const uint8_t result = network->AddLink(source, target, &created);
        if (result == TMNetwork::lrDuplicate) {
            // Keeps DelLink from reaching DrawPanel1AfterLinkDelete, which would remove the
            // network's existing link between the same two modems.
            Updating = true;
            GetUserInteraction().ShowMessage(UserInteraction::MessageKind::Information, "Cannot create duplicate links!");
            DrawPanel1->DelLink(source, target);
            Updating = false;
        } else if (result == TMNetwork::lrIntoMaster || result == TMNetwork::lrSecondIncoming) {
            // The direction was not allowed, so the link is tried the other way round: a line
            // drawn from modem A to master M becomes a link from M to A. The user gets a message
            // only if that fails too, and it gives the reason for the first refusal.
            Updating = true;
            DrawPanel1->DelLink(source, target);
            if (network->AddLink(target, source, &created) != TMNetwork::lrDone)
                GetUserInteraction().ShowMessage(UserInteraction::MessageKind::Information,
                                                 result == TMNetwork::lrIntoMaster
                                                     ? "Master cannot have incoming links"
                                                     : "Only one incoming link per modem allowed.");
            Updating = false;
        }
    }
    ViewUpdate();
}

void TMGraphicalNetworkView::DrawPanel1AfterLinkDelete(const std::string& source, const std::string& target)
{
    TMNetwork* network = GetNetwork();
    // Deletions made by the view itself stop here; only the user's reach the network.
    if (Updating || network == nullptr)
        return;
    network->RemoveLinkBetween(source, target);
    ViewUpdate();
}

void TMGraphicalNetworkView::DrawPanel1IconActive()
{
    TMNetwork* network = GetNetwork();
    if (Updating || network == nullptr)
        return;
    // Works on a copy of the names, so the loop does not depend on the panel's list staying
    // unchanged while positions are stored. Each icon is looked up again and skipped if it is
    // gone.
    const std::vector<std::string> active(DrawPanel1->ActiveIconsList.begin(), DrawPanel1->ActiveIconsList.end());
    for (const std::string& name : active)
        if (const TDPIconObject* icon = DrawPanel1->GetIconObject(name))
            StoreIconPosition(*network, *icon);
    // Called once after all positions are stored, so a group of moved icons causes one
    // notification here and not one for each icon.
    network->Notify();
}

// Unlike the other handlers that write to the network, this one does not check Updating, so a
// position the panel reports during a redraw is stored as well. It does not call Notify itself.
void TMGraphicalNetworkView::DrawPanel1FixedIconPosition(TDPIconObject* icon)
{
    if (TMNetwork* network = GetNetwork())
        StoreIconPosition(*network, *icon);
}

void TMGraphicalNetworkView::DrawPanel1IconDoubleClicked(TDPIconObject* icon)
{
    TMNetwork* network = GetNetwork();
    // The properties action is started only if the icon still stands for a modem of this network.
    if (network != nullptr && network->GetModemByID(icon->Name) != nullptr)
        GetMainWindowHost().ExecuteAction("ModemProperties");
}

void TMGraphicalNetworkView::DrawPanel1MouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        Dragging = true;
}

// The default modem takes the point of release, and "Add modem" uses that modem's settings, so the
// last click can decide where the next modem goes. Dragging ends here even without a network, or
// icons would no longer follow their modems.
void TMGraphicalNetworkView::DrawPanel1MouseUp(int x, int y)
{
    if (TMNetwork* network = GetNetwork()) {
        network->GetDefaultModem()->SetX(x);
        network->GetDefaultModem()->SetY(y);
    }
    Dragging = false;
}

void TMGraphicalNetworkView::ComboBoxIconSizeSelect()
{
    if (TMNetwork* network = GetNetwork())
        network->SetIconSize(ComboBoxIconSize->currentIndex());
    // The new size reaches the panel through ShowIconSize, which reads it back from the network
    // and not from the box.
    ViewUpdate();
}

void TMGraphicalNetworkView::CheckBoxShowRoutesClick()
{
    // The splitter's handle goes with the panel: it stands right beside it whenever it shows.
    PanelRoutingTables->setVisible(CheckBoxShowRoutes->isChecked());
    // Splits the width so that the panel gets its fixed 109 pixels: at a width of 800 and a handle
    // of 5, the drawing keeps 686. A splitter narrower than panel and handle gives the drawing 0
    // instead of a negative size.
    if (CheckBoxShowRoutes->isChecked())
        Splitter1->setSizes({std::max(0, Splitter1->width() - kRoutingPanelWidth - Splitter1->handleWidth()),
                             kRoutingPanelWidth});
}
