// The "Link Map" page of the main window: the shown network's modems as icons at their places in
// the system file, and its links coloured by the flag poles and labelled with the 1.55 values.
#include "FormMain.h"

#include "DrawPanel.h"
#include "DrawPanelObjects.h"
#include "ImageList.h"

#include <QComboBox>
#include <QCheckBox>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 10;
// The pictures 0 to 3, a modem in four body colours; 4 to 7 the same with the alarm mark.
const QColor kBodies[] = {QColor(70, 110, 170), QColor(60, 140, 80), QColor(190, 130, 40), QColor(130, 80, 160)};
const QColor kMaskColor(255, 0, 255);

// A modem: a box with an aerial; with the alarm mark a red ring around it.
QImage ModemPicture(int size, const QColor& body, bool alarm)
{
    QImage picture(size, size, QImage::Format_RGB32);
    picture.fill(kMaskColor);
    QPainter painter(&picture);
    const double unit = size / 32.0;
    if (alarm) {
        painter.setPen(QPen(Qt::red, std::max(1.0, 3 * unit)));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(1 * unit, 1 * unit, 30 * unit, 30 * unit));
    }
    painter.setPen(QPen(Qt::black, std::max(1.0, unit)));
    painter.drawLine(QPointF(20 * unit, 14 * unit), QPointF(24 * unit, 5 * unit));
    painter.setBrush(body);
    painter.drawRect(QRectF(7 * unit, 14 * unit, 18 * unit, 10 * unit));
    if (size >= kLargeIcon) {
        painter.setBrush(Qt::green);
        painter.drawEllipse(QRectF(10 * unit, 18 * unit, 3 * unit, 3 * unit));
    }
    return picture;
}

std::unique_ptr<TImageList> ModemImages(int size, bool masked)
{
    auto list = std::make_unique<TImageList>(size, size);
    for (bool alarm : {false, true}) {
        for (const QColor& body : kBodies) {
            const QImage picture = ModemPicture(size, body, alarm);
            if (masked)
                list->AddMasked(picture, RGBToColor(255, 0, 255));
            else
                list->Add(picture);
        }
    }
    return list;
}

} // namespace

QWidget* TFormMain::SetUpLinkMap()
{
    ImageListModems = ModemImages(kLargeIcon, true);
    ImageListSmall = ModemImages(kSmallIcon, false);
    DrawPanel1->setCursor(Qt::CrossCursor);
    DrawPanel1->SetColor_Background(clWhite);
    DrawPanel1->SetColor_HiLite(clBlue);
    DrawPanel1->SetColor_Link(clGreen);
    DrawPanel1->SetColor_Path(clRed);
    DrawPanel1->SetColor_IconLabelBg(clWhite);
    DrawPanel1->SetColor_LinkLabel(clRed);
    DrawPanel1->SetColor_LinkLabelBg(clWhite);
    DrawPanel1->vSetBackPlaneWidth(1000);
    DrawPanel1->vSetBackPlaneHeight(1000);
    DrawPanel1->SetArrowSize(10);
    DrawPanel1->IconImageList = ImageListModems.get();
    DrawPanel1->vSetLinkWidth(2);
    connect(ComboBoxIconSize, &QComboBox::activated, this, [this] { ComboBoxIconSizeChange(); });
    DrawPanel1->installEventFilter(this);
    return DrawPanel1;
}

void TFormMain::LinkMapResize()
{
    // Seen before the panel handles its new size: a panel larger than its back plane would shrink
    // to it and leave a strip of the page empty, so the plane is never smaller than the panel.
    const int r = DrawPanel1->GetMaxRadius();
    int width = DrawPanel1->width();
    int height = DrawPanel1->height();
    for (const auto& [id, modem] : FCore.ModemsByID) {
        width = std::max(width, modem.X + r);
        height = std::max(height, modem.Y + r);
    }
    for (uint32_t i = 0; i < DrawPanel1->u32GetIconCount(); ++i) {
        const TPoint at = DrawPanel1->GetIconObjectByIndex(i)->Position;
        width = std::max(width, at.X + r);
        height = std::max(height, at.Y + r);
    }
    width = std::min(width, TDrawPanel::kMaxBackPlaneSize);
    height = std::min(height, TDrawPanel::kMaxBackPlaneSize);
    if (width != DrawPanel1->GetBackPlaneWidth())
        DrawPanel1->vSetBackPlaneWidth(width);
    if (height != DrawPanel1->GetBackPlaneHeight())
        DrawPanel1->vSetBackPlaneHeight(height);
}

void TFormMain::LinkMapRefreshed(const std::string& networkID)
{
    RefreshLinkMap(networkID);
}

void TFormMain::RefreshLinkMap(const std::string& networkID)
{
    if (networkID != FCore.ShownNetworkID) {
        FCore.ShownNetworkID = networkID;
        DrawPanel1->Clear();
        // Room for the modems of the file just opened, before they are placed.
        LinkMapResize();
    }
    for (const auto& [id, modem] : FCore.ModemsByID)
        PlaceModemIcon(modem);
    for (const auto& [first, second] : FCore.Links)
        DrawLinkOnMap(first, second);
    DrawPanel1->Paint();
}

void TFormMain::PlaceModemIcon(const TMMTinyModem& modem)
{
    if (modem.NetworkID != FCore.ShownNetworkID)
        return;
    const std::string label = FCore.IconLabel(modem, CheckBoxAdditionalInfo->isChecked());
    if (TDPIconObject* icon = DrawPanel1->GetIconObject(modem.ModemID))
        icon->Label = label;
    else
        DrawPanel1->CreateIcon(modem.ModemID, label, modem.X, modem.Y, 0);
}

void TFormMain::DrawLinkOnMap(const std::string& firstID, const std::string& secondID)
{
    const auto first = FCore.ModemsByID.find(firstID);
    const auto second = FCore.ModemsByID.find(secondID);
    if (first == FCore.ModemsByID.end() || second == FCore.ModemsByID.end() ||
        first->second.NetworkID != FCore.ShownNetworkID)
        return;
    const TMMTinyModem* source = &first->second;
    const TMMTinyModem* target = &second->second;
    TDPLinkObject* link = DrawPanel1->GetLinkObject(source->ModemID, target->ModemID);
    if (!link) {
        link = DrawPanel1->GetLinkObject(target->ModemID, source->ModemID);
        if (link) {
            std::swap(source, target);
        } else {
            DrawPanel1->CreateLink(source->ModemID, target->ModemID, "/");
            link = DrawPanel1->GetLinkObject(source->ModemID, target->ModemID);
        }
    }
    if (!link)
        return; // an end of the link is on no icon
    link->Color = FCore.LinkColor(source->ModemID, target->ModemID);
    link->Label = FCore.LinkLabel(*source, *target);
}

void TFormMain::ComboBoxIconSizeChange()
{
    const bool small = ComboBoxIconSize->currentIndex() == 1;
    DrawPanel1->IconImageList = small ? ImageListSmall.get() : ImageListModems.get();
    DrawPanel1->vSetLinkWidth(small ? 1 : 2);
    DrawPanel1->Paint();
}
