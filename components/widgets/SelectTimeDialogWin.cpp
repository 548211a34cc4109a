/*
 * Lets the user pick a time in up to three spin boxes and hands it back through the Time field and
 * a result flag. vSetup must run before the window is shown, because the show event turns the
 * stored time, minimum and units into floors, field values and layout. Set copies the fields into
 * Time; Cancel leaves Time as the show event left it.
 */
#include "SelectTimeDialogWin.h"

#include "FormControls.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

constexpr int kFullWidth = 297;
constexpr int kBoxWidth = 61;
// Boxes stand at 4, 68 and 132.
constexpr int kFirstBoxLeft = 4;
constexpr int kBoxStep = 64;

QGroupBox* UnitBox(QWidget* parent, const char* name, const char* caption, int x)
{
    QGroupBox* box = NewGroupBox(parent, name, caption);
    box->setGeometry(x, 4, kBoxWidth, 53);
    return box;
}

} // namespace

TTimeUnitArrows::TTimeUnitArrows(QWidget* parent, int maximum) : QSpinBox(parent)
{
    setRange(0, maximum);
    setGeometry(6, 20, 49, 24);
    lineEdit()->setMaxLength(2);
    // The spin box already holds the new value when this runs, so a refusal puts the last accepted
    // one back. With floor 30 and 30 shown, the down arrow gives 29 and the field returns to 30.
    connect(this, qOverload<int>(&QSpinBox::valueChanged), this, [this](int value) {
        if (showing_ || value >= floor_) {
            last_ = value;
            return;
        }
        // Without the blocker, restoring would emit valueChanged again from inside its own
        // handler.
        const QSignalBlocker quiet(this);
        setValue(last_);
    });
}

void TTimeUnitArrows::Show(int value)
{
    showing_ = true;
    setValue(value);
    // Needed as well as the handler, since setValue emits nothing when the value is unchanged;
    // read back because the range may have clamped it.
    last_ = this->value();
    showing_ = false;
}

TSelectTimeDialogForm::TSelectTimeDialogForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("SelectTimeDialogForm");
    resize(289, 67);
    HourBox = UnitBox(this, "HourBox", "Hours", kFirstBoxLeft);
    MinuteBox = UnitBox(this, "MinuteBox", "Minutes", kFirstBoxLeft + kBoxStep);
    SecondBox = UnitBox(this, "SecondBox", "Seconds", kFirstBoxLeft + 2 * kBoxStep);
    HourArrows = new TTimeUnitArrows(HourBox, 23);
    HourArrows->setObjectName("HourArrows");
    MinArrows = new TTimeUnitArrows(MinuteBox, 59);
    MinArrows->setObjectName("MinArrows");
    SecArrows = new TTimeUnitArrows(SecondBox, 59);
    SecArrows->setObjectName("SecArrows");
    auto* panel = new QWidget(this);
    panel->setObjectName("ButtonPanel");
    panel->setGeometry(289 - 89, 0, 89, 67);
    SetButton = NewPushButton(panel, "SetButton", "Set");
    SetButton->setGeometry(7, 8, 75, 21);
    CancelButton = NewPushButton(panel, "CancelButton", "Cancel");
    CancelButton->setGeometry(7, 37, 75, 21);
    connect(SetButton, &QPushButton::clicked, this, [this] { vSet(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { vCancel(); });
}

void TSelectTimeDialogForm::vSetup(const TTimeSelectionItems& items, bool* result, const TTimeValue& time,
                                   const TTimeValue& minimum)
{
    Items = items;
    result_ = result;
    Time = time;
    MinTime = minimum;
}

void TSelectTimeDialogForm::showEvent(QShowEvent* event)
{
    // Compares whole times: with a minimum of 10:30:00, 09:50:00 becomes 10:30:00, but 11:05:00
    // stays although its minutes lie below their floor.
    if (Time.bEarlierThan(MinTime))
        Time = MinTime;
    HourArrows->SetFloor(static_cast<int>(MinTime.Hours));
    MinArrows->SetFloor(static_cast<int>(MinTime.Minutes));
    SecArrows->SetFloor(static_cast<int>(MinTime.Seconds));
    HourArrows->Show(static_cast<int>(Time.Hours));
    MinArrows->Show(static_cast<int>(Time.Minutes));
    SecArrows->Show(static_cast<int>(Time.Seconds));
    int shownBoxes = 0;
    const std::pair<QGroupBox*, TdTimeSelectionItem> boxes[] = {
        {HourBox, tsiHOUR}, {MinuteBox, tsiMIN}, {SecondBox, tsiSEC}};
    for (const auto& [box, item] : boxes) {
        const bool shown = Items.count(item) != 0;
        box->setVisible(shown);
        // The shown boxes close up from the left, so that none lies under the button panel.
        if (shown)
            box->move(kFirstBoxLeft + kBoxStep * shownBoxes++, box->y());
    }
    // The window narrows by a box per hidden unit.
    const int width = kFullWidth - kBoxWidth * (3 - shownBoxes);
    // Two shown boxes give 297 - 61 = 236, so the panel starts at 147, right of the second box's
    // end at 129.
    resize(width, height());
    findChild<QWidget*>("ButtonPanel")->move(width - 89, 0);
    QDialog::showEvent(event);
}

void TSelectTimeDialogForm::vSet()
{
    // Hidden fields are read too; they still hold what the show event put in, so a left-out unit
    // passes through unchanged.
    Time.SetSeconds(static_cast<uint32_t>(SecArrows->value()));
    Time.SetMinutes(static_cast<uint32_t>(MinArrows->value()));
    Time.SetHours(static_cast<uint32_t>(HourArrows->value()));
    if (result_ != nullptr)
        *result_ = true;
    accept();
}

void TSelectTimeDialogForm::vCancel()
{
    if (result_ != nullptr)
        *result_ = false;
    reject();
}
