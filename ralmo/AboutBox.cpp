/*
 * Builds the about dialog in code and fills it with the program's details. The constructor creates
 * the widgets with their changing texts empty, and each show event reads the version entries and
 * the identifier text again before the dialog fits its size to them. The picture is painted at run
 * time, not loaded from an image. The destructor takes the object out of the global pointer, so
 * that the pointer does not outlive the box.
 */
#include "AboutBox.h"

#include "FormControls.h"
#include "KYVIdentifiers.h"
#include "KyvTools.h"
#include "Latin1.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox* AboutBox = nullptr;

namespace {

constexpr int kPictureSize = 64;

// The program's picture: three radio modems linked into a network.
QPixmap ProgramPicture()
{
    QPixmap picture(kPictureSize, kPictureSize);
    // A new pixmap holds undefined pixels, so it is filled before drawing.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPoint modems[] = {{32, 14}, {12, 48}, {52, 48}};
    // The links go first, so that the filled bodies drawn later cover their ends at the centres.
    painter.setPen(QPen(QColor(40, 140, 60), 2, Qt::DashLine));
    painter.drawLine(modems[0], modems[1]);
    painter.drawLine(modems[0], modems[2]);
    painter.drawLine(modems[1], modems[2]);
    painter.setPen(QPen(Qt::black, 1));
    for (const QPoint& centre : modems) {
        painter.setBrush(centre == modems[0] ? QColor(200, 40, 40) : QColor(150, 150, 150));
        // Each body is 18 by 10 around its centre, with a slanted line at its upper right: centre
        // (32, 14) gives a box from (23, 9) and a line from (38, 9) to (41, 2), still inside the
        // 64 pixel square.
        painter.drawRect(centre.x() - 9, centre.y() - 5, 18, 10);
        painter.drawLine(centre.x() + 6, centre.y() - 5, centre.x() + 9, centre.y() - 12);
    }
    return picture;
}

// A missing entry gives an empty string, so a gap in the version information leaves a blank and no
// error.
std::string Entry(const TVersionInfo& info, const char* name)
{
    const auto entry = info.find(name);
    return entry != info.end() ? entry->second : std::string();
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox");
    setWindowTitle("About");
    setMinimumWidth(371);
    resize(371, 216);
    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    // The frame does not paint its own background without this flag, and the white palette colour
    // would not show.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    ProgramIcon = NewLabel(panel, "ProgramIcon", "");
    ProgramIcon->setPixmap(ProgramPicture());
    ProgramIcon->setFixedSize(kPictureSize, kPictureSize);
    ProductName = NewLabel(panel, "ProductName", "");
    QFont bold = ProductName->font();
    bold.setBold(true);
    ProductName->setFont(bold);
    CompanyName = NewLabel(panel, "CompanyName", "");
    LabelWebsite = NewLabel(panel, "LabelWebsite", "Website: ");
    Label2 = NewLabel(panel, "Label2", "");
    // No web address is given, so there is nothing to show or open.
    LabelWebsite->hide();
    Label2->hide();
    auto* versionPanel = new QFrame(panel);
    versionPanel->setObjectName("Panel2");
    versionPanel->setFrameShape(QFrame::StyledPanel);
    LabelKYVVersion = NewLabel(versionPanel, "LabelKYVVersion", "");
    LabelKYVVersion->setWordWrap(true);
    auto* versionLayout = new QVBoxLayout(versionPanel);
    versionLayout->addWidget(LabelKYVVersion);
    OKButton = NewPushButton(this, "OKButton", "OK");
    OKButton->setDefault(true);

    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(CompanyName);
    auto* website = new QHBoxLayout;
    website->addWidget(LabelWebsite);
    website->addWidget(Label2, 1);
    texts->addLayout(website);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(top);
    panelLayout->addWidget(versionPanel);
    QHBoxLayout* buttons = NewButtonRow({OKButton}, TButtonRow::Centred);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox()
{
    // Another box may be registered by now; its pointer must stay.
    if (AboutBox == this)
        AboutBox = nullptr;
}

void TAboutBox::ShowVersionInfo()
{
    const TVersionInfo info = ReadVersionInfo();
    ProductName->setText(ToQString(Entry(info, "ProductName") + " " + Entry(info, "FileVersion")));
    CompanyName->setText(ToQString(Entry(info, "CompanyName")));
    LabelKYVVersion->setText(ToQString(TKYVIdentifiers::GetIdFileInfoText()));
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowVersionInfo();
    // Runs after the texts are set, because the wrapped identifier text affects the height; the
    // minimum width of 371 still holds.
    adjustSize();
}
