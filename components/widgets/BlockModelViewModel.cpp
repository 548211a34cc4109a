/*
 * Holds a row's blocks in line and keeps their place, height, colours and visibility in step with
 * values stored in the row, so that a block created later matches the others. Blocks report clicks
 * and changes to the row, which passes them on to the view through its own handlers. A block's key
 * in the list and its caption must agree, because a click finds its block by caption.
 */
#include "BlockModelViewModel.h"

#include "BlockModelView.h"

TModel::TModel(TBlockModelView* view, const std::string& name) : pView(view), strName(name) {}

TModel::~TModel()
{
    // Deleting a block also takes it out of the view's child widgets, so the view does not delete
    // it again.
    blocks.bEventsOn = 0;
    blocks.vClear();
}

void TModel::vChanged()
{
    if (OnModelChanged)
        OnModelChanged(this);
}

bool TModel::bCreateBlock(const std::string& name)
{
    if (blocks.bExists(name))
        return false;
    // For an empty row the index wraps round to the largest uint32_t; the list has to answer null
    // for it, which puts the first block at the inset.
    const TModelBlock* last = blocks.pGetAt(blocks.u32GetCount() - 1);
    auto* block = new TModelBlock(pView);
    // Starts on the last column of the block before: after one at x 8 with width 50, the next
    // stands at 57.
    block->move(last ? last->x() + last->width() - 1 : kBlockInset, iTop + kBlockInset);
    block->resize(block->width(), iHeight);
    block->vSetLedText(name);
    block->vSetBlockOffColor(tdBlockColor);
    block->vSetBlockOnColor(tdActiveBlockColor);
    block->vSetBlockRefColor(tdRefBlockColor);
    block->OnBlockClicked = [this](TModelBlock* clicked) { vDoBlockClick(clicked); };
    block->OnBlockChanged = [this](TModelBlock* changed) { vDoBlockChange(changed); };
    block->setVisible(bVisible);
    blocks.strAdd(block, name);
    vChanged();
    return true;
}

bool TModel::bRemoveBlock(const std::string& name)
{
    for (uint32_t i = 0; i < blocks.u32GetCount(); ++i) {
        if (blocks.pGetItem(i)->strName != name)
            continue;
        // Has to precede the delete: it still calls vSetActive on the active block, which may be
        // the one removed.
        vSetActiveBlock("");
        blocks.bDelete(i);
        vArrangeBlocks();
        vChanged();
        return true;
    }
    return false;
}

bool TModel::bRenameBlock(const std::string& name, const std::string& newName)
{
    const TModelBlock* holder = blocks.pGet(newName);
    for (uint32_t i = 0; i < blocks.u32GetCount(); ++i) {
        TDynamicListItemClass<TModelBlock>* item = blocks.pGetItem(i);
        if (item->strName != name)
            continue;
        // The holder may be the block itself, so giving a block its own name again succeeds.
        if (holder && holder != item->pData)
            return false;
        item->strName = newName;
        item->pData->vSetLedText(newName);
        vArrangeBlocks();
        vChanged();
        return true;
    }
    return false;
}

void TModel::vSetBlockActive(TModelBlock* block, bool active)
{
    if (block)
        block->vSetActive(active);
}

void TModel::vSetActiveBlock(const std::string& name)
{
    vSetBlockActive(pActiveBlock, false);
    pActiveBlock = blocks.pGet(name);
    vSetBlockActive(pActiveBlock, true);
}

void TModel::vArrangeBlocks()
{
    // Widths of 40, 60 and 50 give x 8, 47 and 106; the vertical position is left alone.
    int left = kBlockInset;
    vForEachBlock([&left](TModelBlock* block) {
        block->move(left, block->y());
        left += block->width() - 1;
    });
}

void TModel::vSetModelVisible(bool visible)
{
    bVisible = visible;
    vForEachBlock([&](TModelBlock* block) { block->setVisible(visible); });
}

void TModel::vSetModelTop(int top)
{
    iTop = top;
    vForEachBlock([top](TModelBlock* block) { block->move(block->x(), top + kBlockInset); });
}

void TModel::vSetModelBlockHeight(int height)
{
    iHeight = height;
    vForEachBlock([height](TModelBlock* block) { block->resize(block->width(), height); });
}

void TModel::vSetModelActive(bool active)
{
    bActive = active;
    // Activating shows the row and keeps its lit block. The reverse puts out the blocks but leaves
    // the row visible, so whoever takes it off the screen calls vSetModelVisible too.
    if (active) {
        vSetModelVisible(true);
        if (OnModelActivated)
            OnModelActivated(this);
        return;
    }
    vSetBlockActive(pActiveBlock, false);
    pActiveBlock = nullptr;
    // Also reaches blocks lit through their own vSetActive, which pActiveBlock does not know of.
    vForEachBlock([&](TModelBlock* block) { block->vSetActive(false); });
    if (OnModelDeactivated)
        OnModelDeactivated(this);
}

void TModel::vSetModelBlockColor(TColor color)
{
    tdBlockColor = color;
    vForEachBlock([&](TModelBlock* block) { block->vSetBlockOffColor(color); });
}

void TModel::vSetModelActiveBlockColor(TColor color)
{
    tdActiveBlockColor = color;
    vForEachBlock([&](TModelBlock* block) { block->vSetBlockOnColor(color); });
}

void TModel::vSetModelRefBlockColor(TColor color)
{
    tdRefBlockColor = color;
    vForEachBlock([&](TModelBlock* block) { block->vSetBlockRefColor(color); });
}

TRect TModel::tdGetModelRect() const
{
    // A row without blocks has no width but keeps its height, so the view still gets a usable
    // bottom edge for the chain.
    const TModelBlock* first = blocks.pGetAt(0);
    if (!first)
        return TRect(kBlockInset, iTop + kBlockInset, kBlockInset, iTop + kBlockInset + iHeight);
    const TRect head = first->tdGetBlockRect();
    const TRect tail = blocks.pGetAt(blocks.u32GetCount() - 1)->tdGetBlockRect();
    return TRect(head.Left, head.Top, tail.Right, head.Bottom);
}

TModelBlock* TModel::pGetReferringBlock(const std::string& name) const
{
    for (uint32_t i = 0; i < blocks.u32GetCount(); ++i)
        if (blocks.pGetAt(i)->Reference() == name)
            return blocks.pGetAt(i);
    return nullptr;
}

void TModel::vDoBlockClick(TModelBlock* block)
{
    // A second click on the lit block keeps it lit, and the click is reported all the same.
    if (!pActiveBlock || pActiveBlock->Caption() != block->Caption())
        vSetActiveBlock(block->Caption());
    if (OnModelBlockClick)
        OnModelBlockClick(this, pActiveBlock);
}

void TModel::vDoBlockChange(TModelBlock* block)
{
    if (OnModelBlockChanged)
        OnModelBlockChanged(this, block);
}
