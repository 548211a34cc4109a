#pragma once
// One block of a block model row: a rectangular LED that shows its name, lights while it is its
// row's active block, and may refer to another row by name (drawn in the reference colour).
// Main thread only.
#include "Color.h"
#include "Led.h"
#include "Rect.h"

#include <functional>
#include <string>

class TModelBlock : public TLed {
    Q_OBJECT
public:
    explicit TModelBlock(QWidget* owner);

    // The name of the row the block refers to; "0" (as after construction) is read as none.
    const std::string& Reference() const { return strReference; }
    // The OFF colour becomes the reference colour for a non-empty text, else the block colour.
    void vSetReference(const std::string& reference);
    void vSetActive(bool active);
    bool bIsActive() const { return bActive; }
    void vSetBlockOffColor(TColor color);
    void vSetBlockOnColor(TColor color);
    // Shows from the next vSetReference with a non-empty text.
    void vSetBlockRefColor(TColor color);
    TRect tdGetBlockRect() const;

    std::function<void(TModelBlock*)> OnBlockClicked;
    std::function<void(TModelBlock*)> OnBlockChanged;

private:
    void vDoLedClick();

    std::string strReference = "0";
    TColor tdBlockColor = clGreen;
    TColor tdActiveColor = clLime;
    TColor tdReferenceColor = clYellow;
    bool bActive = false;
};
