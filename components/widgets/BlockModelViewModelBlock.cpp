/*
 * Turns an LED into a block: the LED's click becomes OnBlockClicked, and the row answers through
 * vSetActive, which lights it. The block keeps its own copies of the colours so that vSetReference
 * can choose between them.
 */
#include "BlockModelViewModelBlock.h"

TModelBlock::TModelBlock(QWidget* owner) : TLed(owner)
{
    setVisible(false);
    vSetAutoSize(true);
    // A click must not toggle the LED by itself, or bActive and the lamp would disagree.
    ChangeStateOnClick = false;
    vSetLedTextEnabled(true);
    vSetLedShape(lsRectangle);
    OnLedClick = [this](TLed*) { vDoLedClick(); };
}

void TModelBlock::vDoLedClick()
{
    if (OnBlockClicked)
        OnBlockClicked(this);
}

void TModelBlock::vSetReference(const std::string& reference)
{
    strReference = reference;
    vSetOFFColor(reference.empty() ? tdBlockColor : tdReferenceColor);
    if (OnBlockChanged)
        OnBlockChanged(this);
}

void TModelBlock::vSetActive(bool active)
{
    bActive = active;
    vSetLedState(active);
}

void TModelBlock::vSetBlockOffColor(TColor color)
{
    tdBlockColor = color;
    vSetOFFColor(color);
}

void TModelBlock::vSetBlockOnColor(TColor color)
{
    tdActiveColor = color;
    vSetONColor(color);
}

void TModelBlock::vSetBlockRefColor(TColor color) { tdReferenceColor = color; }

TRect TModelBlock::tdGetBlockRect() const { return TRect(x(), y(), x() + width(), y() + height()); }
