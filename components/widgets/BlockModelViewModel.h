#pragma once
// One row of the block model view: named blocks standing in one line from x 8, neighbours sharing
// their border column, at the row's top + 8. At most one block is lit (the active block).
// The row owns its blocks; they are child widgets of the view. Main thread only.
#include "BlockModelViewModelBlock.h"
#include "Color.h"
#include "DynamicList.h"
#include "Rect.h"

#include <cstdint>
#include <functional>
#include <string>

class TBlockModelView;

class TModel {
public:
    TModel(TBlockModelView* view, const std::string& name);
    ~TModel();
    TModel(const TModel&) = delete;
    TModel& operator=(const TModel&) = delete;

    const std::string& strGetName() const { return strName; }
    // Only the view renames a row, together with its keys in the view's lists.
    void vSetName(const std::string& name) { strName = name; }

    // False, changing nothing, when a block of that name exists.
    bool bCreateBlock(const std::string& name);
    bool bRemoveBlock(const std::string& name);
    // Renames the first block of that name (its text and its key); false when there is none or
    // another block holds the new name. The line closes up behind a block that changed width.
    bool bRenameBlock(const std::string& name, const std::string& newName);
    // The first block of that name lights; no such block: none is active.
    void vSetActiveBlock(const std::string& name);
    TModelBlock* pGetActiveBlock() const { return pActiveBlock; }
    TModelBlock* pGetBlock(const std::string& name) const { return blocks.pGet(name); }
    TModelBlock* pGetBlock(uint32_t index) const { return blocks.pGetAt(index); }
    uint32_t u32GetBlockCount() const { return blocks.u32GetCount(); }
    void vArrangeBlocks();

    void vSetModelVisible(bool visible);
    bool bIsVisible() const { return bVisible; }
    void vSetModelTop(int top);
    int iGetModelTop() const { return iTop; }
    void vSetModelBlockHeight(int height);
    void vSetModelActive(bool active);
    bool bIsActive() const { return bActive; }
    void vSetModelBlockColor(TColor color);
    void vSetModelActiveBlockColor(TColor color);
    void vSetModelRefBlockColor(TColor color);

    // From the first block's left and top to the last block's right and the first block's bottom;
    // a row without blocks is an empty rectangle at x 8.
    TRect tdGetModelRect() const;
    // The first block whose Reference is name, or null.
    TModelBlock* pGetReferringBlock(const std::string& name) const;

    void vDoBlockClick(TModelBlock* block);
    void vDoBlockChange(TModelBlock* block);

    std::function<void(TModel*)> OnModelChanged;
    std::function<void(TModel*)> OnModelActivated;
    std::function<void(TModel*)> OnModelDeactivated;
    std::function<void(TModel*, TModelBlock*)> OnModelBlockClick;
    std::function<void(TModel*, TModelBlock*)> OnModelBlockChanged;

private:
    static constexpr int kBlockInset = 8;

    void vChanged();
    void vSetBlockActive(TModelBlock* block, bool active);
    template <class F>
    void vForEachBlock(F action) const
    {
        for (uint32_t i = 0; i < blocks.u32GetCount(); ++i)
            action(blocks.pGetAt(i));
    }

    TDynamicList<TModelBlock> blocks{"ModelBlocks"};
    TModelBlock* pActiveBlock = nullptr;
    TBlockModelView* pView;
    std::string strName;
    int iTop = 8;
    int iHeight = 20;
    bool bVisible = false;
    bool bActive = false;
    TColor tdBlockColor = clGreen;
    TColor tdActiveBlockColor = clLime;
    TColor tdRefBlockColor = clYellow;
};
