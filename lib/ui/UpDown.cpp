/*
 * Steps a whole number with two small arrow buttons. Both go through Click, which leaves clamping
 * and the edit's text to SetPosition and then reports the result.
 */
#include "UpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The position starts at the minimum, but the edit is not written before the first SetPosition.
TUpDown::TUpDown(QLineEdit* associate, int minimum, int maximum, QWidget* parent, int increment)
    : QWidget(parent), Associate(associate), Min(minimum), Max(maximum), Pos(minimum), Increment(increment)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ButtonUp = new QToolButton;
    ButtonUp->setArrowType(Qt::UpArrow);
    ButtonDown = new QToolButton;
    ButtonDown->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {ButtonUp, ButtonDown}) {
        button->setFixedSize(16, 11);
        layout->addWidget(button);
    }
    connect(ButtonUp, &QToolButton::clicked, this, [this] { Click(1); });
    connect(ButtonDown, &QToolButton::clicked, this, [this] { Click(-1); });
}

void TUpDown::SetPosition(int position)
{
    Pos = std::clamp(position, Min, Max);
    if (Associate != nullptr)
        Associate->setText(QString::number(Pos));
}

void TUpDown::Click(int direction)
{
    // From 8 in a range of 0 to 10, an increment of 4 asks for 12 and lands on 10.
    SetPosition(Pos + direction * Increment);
    if (OnClick)
        OnClick(Pos);
}
