// The "Link Map" page under the offscreen platform: icons at the system file's positions, their
// labels with diagnostics, link colours by the flag poles (probed at the links' middles), link
// labels, a pair listed the other way round, the icon sizes and the alarm marks. A picture of the
// map is saved for a person to look at.
#include "FormMainFixture.h"

#include "DrawPanel.h"
#include "DrawPanelObjects.h"
#include "ImageList.h"
#include "QtColor.h"
#include "SystemFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include <cmath>

namespace {

const std::string kMaster = "TYPE0202603140926001";
const std::string kRelay = "TYPE0202603140926012";
const std::string kHill = "TYPE0202603140926099";
const std::string kBase = "TYPE0202603140926101";

class LinkMapWindow : public FormMainTest {
protected:
    void SetUp() override
    {
        FormMainTest::SetUp();
        FixtureSystem system = TwoNetworkSystem();
        // Listed once more the other way round.
        system.networks[0].links.emplace_back(kRelay, kMaster);
        system.logDir = Folder.Path() + "/";
        Folder.WriteFile("system.vrx", SystemText(system));
        ShowForm(900, 700);
        if (HasFatalFailure())
            return;
        Panel = Form->findChild<TDrawPanel*>("DrawPanel1");
        Core().OpenSystemFile(Folder.File("system.vrx"));
        Core().Settings.PolledIDs = {LinkRssiKyvId, VoltageKyvId};
    }
    void Value(const std::string& modemID, uint16_t id, const std::string& value, const std::string& partnerID = "")
    {
        TMMLogEntry record;
        record.Modem = Core().FindModem(modemID);
        record.Kind = 'M';
        record.KyvID = static_cast<int16_t>(id);
        record.Value = value;
        if (!partnerID.empty()) {
            record.OtherModem = Core().FindModem(partnerID);
            record.Partner = std::to_string(record.OtherModem.Address);
        }
        try {
            Core().AddGraphValue(record, true);
        } catch (const Exception&) {
            // No series of that key: the record is cached all the same.
        }
    }
    void Refresh() { Form->RefreshLinkMap(Core().NetworkIDs[0]); }
    TDPLinkObject* Link(const std::string& source, const std::string& target) const
    {
        return Panel->GetLinkObject(source, target);
    }
    // Whether the colour is on the back plane near the middle of the link, off its label.
    bool ColourAtMiddle(const std::string& source, const std::string& target, const QColor& colour) const
    {
        const TPoint a = Panel->GetIconObject(source)->Position;
        const TPoint b = Panel->GetIconObject(target)->Position;
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        // Far enough from the middle to leave the label, still well inside the line.
        const double t = 0.5 - 40 / length;
        const int x = static_cast<int>(a.X + (b.X - a.X) * t);
        const int y = static_cast<int>(a.Y + (b.Y - a.Y) * t);
        const QImage& plane = Panel->BackPlanePicture();
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (plane.pixelColor(x + dx, y + dy) == colour)
                    return true;
        return false;
    }

    TDrawPanel* Panel = nullptr;
};

TEST_F(LinkMapWindow, IconsAtTheFilesPositionsAndLinksWithoutValues)
{
    ASSERT_EQ(Panel->u32GetIconCount(), 3u);
    const struct {
        const std::string& id;
        const char* label;
        TPoint position;
    } icons[] = {{kMaster, "Master", {100, 100}}, {kRelay, "Relay", {300, 150}}, {kHill, "Hill", {500, 400}}};
    for (const auto& icon : icons) {
        TDPIconObject* object = Panel->GetIconObject(icon.id);
        ASSERT_NE(object, nullptr) << icon.label;
        EXPECT_EQ(object->Label, icon.label);
        EXPECT_EQ(object->Position, icon.position);
        EXPECT_EQ(object->ImageIndex, 0);
    }
    // The pair listed the other way round is drawn on the link there is.
    EXPECT_EQ(Panel->u32GetLinkCount(), 3u);
    EXPECT_EQ(Link(kRelay, kMaster), nullptr);
    for (uint32_t i = 0; i < Panel->u32GetLinkCount(); ++i) {
        EXPECT_EQ(Panel->GetLinkObjectByIndex(i)->Label, "/");
        EXPECT_EQ(Panel->GetLinkObjectByIndex(i)->Color, RGBToColor(128, 128, 128));
    }
    EXPECT_EQ(Panel->IconImageList->Width(), 32);
    EXPECT_EQ(Panel->LineWidth_Link(), 2);
    // The map fits its page: the plane is the panel, without scroll bars.
    EXPECT_EQ(Panel->BackPlane_Width(), Panel->width());
    EXPECT_EQ(Panel->BackPlane_Height(), Panel->height());
    EXPECT_FALSE(Panel->HorzScrollBar->isVisible());
    EXPECT_FALSE(Panel->VertScrollBar->isVisible());

    // Another network: its modems alone.
    Child<QComboBox>("ComboBoxNet")->setCurrentIndex(1);
    Form->ComboBoxNetChange();
    EXPECT_EQ(Core().ShownNetworkID, Core().NetworkIDs[1]);
    ASSERT_EQ(Panel->u32GetIconCount(), 1u);
    EXPECT_EQ(Panel->GetIconObjectByIndex(0)->Name, kBase);
    EXPECT_EQ(Panel->u32GetLinkCount(), 0u);
}

TEST_F(LinkMapWindow, LinkColoursAndLabelsFromTheRecords)
{
    // Master -> relay, relay -> hill, master -> hill.
    Core().RespondingPole.Raise(kRelay);
    Core().RespondingPole.Raise(kHill);
    Core().BrokenLinkPole.Raise(kRelay + kHill);
    Core().FailedPole.Raise(kHill);
    Core().RespondingPole.Raise(kMaster);
    Value(kMaster, LinkRssiKyvId, "-72 dBm, From 12", kRelay);
    Value(kRelay, LinkRssiKyvId, "-68 dBm, From 1", kMaster);
    Value(kRelay, VoltageKyvId, "125");
    Refresh();
    EXPECT_EQ(Link(kMaster, kRelay)->Color, RGBToColor(0, 128, 0));
    EXPECT_EQ(Link(kRelay, kHill)->Color, RGBToColor(255, 0, 0));
    EXPECT_EQ(Link(kMaster, kHill)->Color, RGBToColor(255, 0, 0));
    EXPECT_EQ(Link(kMaster, kRelay)->Label, "-72/-68");
    EXPECT_EQ(Link(kRelay, kHill)->Label, "/");
    EXPECT_TRUE(ColourAtMiddle(kMaster, kRelay, QColor(0, 128, 0)));
    EXPECT_TRUE(ColourAtMiddle(kRelay, kHill, QColor(255, 0, 0)));

    Core().FailedPole.Lower(kHill);
    Refresh();
    EXPECT_EQ(Link(kRelay, kHill)->Color, RGBToColor(255, 255, 0));
    EXPECT_EQ(Link(kMaster, kHill)->Color, RGBToColor(0, 128, 0));
    EXPECT_TRUE(ColourAtMiddle(kRelay, kHill, QColor(255, 255, 0)));
    EXPECT_TRUE(ColourAtMiddle(kMaster, kHill, QColor(0, 128, 0)));
    Core().RespondingPole.Clear();
    Core().BrokenLinkPole.Clear();
    Refresh();
    EXPECT_TRUE(ColourAtMiddle(kMaster, kRelay, QColor(128, 128, 128)));

    // Labels: the name alone, or with the values of the polled identifiers but 1.55.
    EXPECT_EQ(Panel->GetIconObject(kRelay)->Label, "Relay");
    Child<QCheckBox>("CheckBoxAdditionalInfo")->setChecked(true);
    Refresh();
    EXPECT_EQ(Panel->GetIconObject(kRelay)->Label, "Relay 12.5V");
    EXPECT_EQ(Panel->GetIconObject(kMaster)->Label, "Master ");
    Child<QTabWidget>("PageControl1")->setCurrentIndex(0);
    QTest::qWait(0);
    SaveWidgetPicture(Form.get(), "vistrel_link_map");
}

TEST_F(LinkMapWindow, IconSizesAndAlarmMarks)
{
    auto* sizes = Child<QComboBox>("ComboBoxIconSize");
    sizes->setCurrentIndex(1);
    Form->ComboBoxIconSizeChange();
    EXPECT_EQ(Panel->LineWidth_Link(), 1);
    EXPECT_EQ(Panel->IconImageList->Width(), 10);
    EXPECT_EQ(Panel->IconImageList->Count(), 8);
    SaveWidgetPicture(Panel, "vistrel_link_map_small");
    sizes->setCurrentIndex(0);
    Form->ComboBoxIconSizeChange();
    EXPECT_EQ(Panel->LineWidth_Link(), 2);
    EXPECT_EQ(Panel->IconImageList->Width(), 32);

    // An alarm marks the icon with the alarm picture; a refresh keeps it; clearing takes it off.
    const auto redAround = [this](const std::string& id) {
        Panel->Paint();
        const TPoint centre = Panel->GetIconObject(id)->Position;
        const QImage& plane = Panel->BackPlanePicture();
        int red = 0;
        for (int y = centre.Y - 16; y < centre.Y + 16; ++y)
            for (int x = centre.X - 16; x < centre.X + 16; ++x)
                red += plane.pixelColor(x, y) == QColor(Qt::red);
        return red;
    };
    EXPECT_EQ(redAround(kRelay), 0);
    Core().RespondingPole.Raise(kRelay);
    Form->AlarmMarked(kRelay);
    Refresh();
    EXPECT_EQ(Panel->GetIconObject(kRelay)->ImageIndex, 4);
    EXPECT_GT(redAround(kRelay), 10);
    Form->ButtonClearNewAlarmsClick();
    EXPECT_EQ(Panel->GetIconObject(kRelay)->ImageIndex, 0);
    EXPECT_EQ(redAround(kRelay), 0);
    // The next refresh colours the links again.
    EXPECT_EQ(Link(kMaster, kRelay)->Color, Panel->Color_Link());
    Refresh();
    EXPECT_EQ(Link(kMaster, kRelay)->Color, RGBToColor(0, 128, 0));
}

TEST_F(LinkMapWindow, TheMapFillsItsPageAsTheWindowGrowsWithoutScrollBars)
{
    Form->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    Refresh();
    QWidget* page = Panel->parentWidget();
    const TDPIconObject* leftmost = Panel->GetIconObject(kMaster);
    for (const QSize size : {QSize(1400, 900), QSize(1900, 1150), QSize(1000, 700), QSize(1600, 1000)}) {
        Form->resize(size);
        QTest::qWait(0);
        const QMargins margins = page->layout()->contentsMargins();
        EXPECT_EQ(Panel->geometry().right(), page->width() - margins.right() - 1) << size.width();
        // The map fits its page: the plane is the panel, no bar shows or scrolls it.
        EXPECT_EQ(Panel->GetBackPlaneWidth(), Panel->width()) << size.width();
        EXPECT_EQ(Panel->GetBackPlaneHeight(), Panel->height()) << size.width();
        EXPECT_FALSE(Panel->HorzScrollBar->isVisible()) << size.width();
        EXPECT_FALSE(Panel->VertScrollBar->isVisible()) << size.width();
        EXPECT_EQ(Panel->HorzScrollBar->maximum(), 0) << size.width();
        EXPECT_EQ(Panel->VertScrollBar->maximum(), 0) << size.width();
        // What shows is the plane from its corner: the leftmost label whole.
        const QRect label = Panel->IconLabelRect(*leftmost);
        EXPECT_TRUE(Panel->rect().contains(label)) << size.width();
        const QImage shown = Panel->grab(label).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, Panel->BackPlanePicture().copy(label)) << size.width();
    }
    SaveWidgetPicture(Form.get(), "vistrel_link_map_wide");
}

// The shipped simulated plant on the link map at the window's first size, with diagnostics on
// and the widest values its modems report.
class SampleLinkMap : public FormMainTest {
protected:
    void SetUp() override
    {
        FormMainTest::SetUp();
        ShowForm(900, 650);
        if (HasFatalFailure())
            return;
        Panel = Form->findChild<TDrawPanel*>("DrawPanel1");
        Core().OpenSystemFile(std::string(TIRAX_TEST_DATA_DIR) + "/kyvsim-system.vrx");
        ASSERT_EQ(Core().NetworkIDs.size(), 1u);
    }
    void Record(const TMMTinyModem& modem, uint16_t id, const std::string& value, const TMMTinyModem* partner = nullptr)
    {
        TMMLogEntry record;
        record.Modem = modem;
        record.Kind = 'M';
        record.KyvID = static_cast<int16_t>(id);
        record.Value = value;
        if (partner != nullptr) {
            record.OtherModem = *partner;
            record.Partner = std::to_string(partner->Address);
        }
        try {
            Core().AddGraphValue(record, true);
        } catch (const Exception&) {
            // No series of that key: the record is cached all the same.
        }
    }

    TDrawPanel* Panel = nullptr;
};

TEST_F(SampleLinkMap, NoTwoLabelsOverlapWithDiagnostics)
{
    for (const auto& [id, modem] : Core().ModemsByID) {
        Record(modem, VoltageKyvId, "128");
        Record(modem, TemperatureKyvId, "-40");
        Record(modem, 0x1000 | 111, "-101");
    }
    for (const auto& [first, second] : Core().Links) {
        const TMMTinyModem a = Core().FindModem(first);
        const TMMTinyModem b = Core().FindModem(second);
        Record(a, LinkRssiKyvId, "-101 dBm, From " + std::to_string(b.Address), &b);
        Record(b, LinkRssiKyvId, "-101 dBm, From " + std::to_string(a.Address), &a);
    }
    Core().FailedPole.Raise(Core().FindModem(Core().Links.back().second).ModemID);
    Child<QCheckBox>("CheckBoxAdditionalInfo")->setChecked(true);
    Form->RefreshLinkMap(Core().NetworkIDs[0]);
    ASSERT_EQ(Panel->u32GetIconCount(), 4u);
    ASSERT_EQ(Panel->u32GetLinkCount(), 3u);

    // Every label where the panel draws it, and every modem's picture.
    struct Box {
        std::string what;
        QRect rect;
    };
    const auto said = [](const Box& box) {
        const QRect& r = box.rect;
        return box.what + " at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
               " x " + std::to_string(r.height());
    };
    std::vector<Box> labels;
    std::vector<Box> pictures;
    const int side = Panel->IconImageList->Width();
    for (uint32_t i = 0; i < Panel->u32GetIconCount(); ++i) {
        const TDPIconObject* icon = Panel->GetIconObjectByIndex(i);
        EXPECT_NE(icon->Label.find("dBm"), std::string::npos) << icon->Label;
        labels.push_back({icon->Label, Panel->IconLabelRect(*icon)});
        pictures.push_back({icon->Label, QRect(icon->Position.X - side / 2, icon->Position.Y - side / 2, side, side)});
    }
    for (uint32_t i = 0; i < Panel->u32GetLinkCount(); ++i) {
        const TDPLinkObject* link = Panel->GetLinkObjectByIndex(i);
        EXPECT_EQ(link->Label, "-101/-101");
        labels.push_back({link->SourceName + " > " + link->TargetName, Panel->LinkLabelRect(*link)});
    }
    for (size_t i = 0; i < labels.size(); ++i) {
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE(labels[i].rect.intersects(labels[j].rect)) << said(labels[i]) << " / " << said(labels[j]);
        for (const Box& picture : pictures)
            EXPECT_FALSE(labels[i].rect.intersects(picture.rect)) << said(labels[i]) << " on " << said(picture);
        // The map fits the window's first size.
        EXPECT_TRUE(QRect(0, 0, Panel->width(), Panel->height()).contains(labels[i].rect)) << said(labels[i]);
    }
    EXPECT_FALSE(Panel->HorzScrollBar->isVisible());
    EXPECT_FALSE(Panel->VertScrollBar->isVisible());
    Child<QTabWidget>("PageControl1")->setCurrentIndex(0);
    QTest::qWait(0);
    SaveWidgetPicture(Form.get(), "vistrel_link_map_sample_diagnostics");
}

} // namespace
