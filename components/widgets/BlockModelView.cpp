/*
 * Keeps two lists over the same rows: models owns them, chain merely points at those on screen
 * from top to bottom, and pActiveModel marks one row as active. Blocks report a click to their row
 * and the row to the view, where vDoModelBlockClick shortens or extends the chain. Layout goes
 * through vDrawModelView, which moves the block widgets at once and leaves the frame and lines to
 * the next paintEvent. A row has to leave chain and pActiveModel before models deletes it, since
 * nothing clears those pointers afterwards.
 */
#include "BlockModelView.h"

#include "Canvas.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

TBlockModelView::TBlockModelView(QWidget* owner) : QWidget(owner)
{
    // The chain points at rows that models owns; if it deleted its entries too, cutting the chain
    // would destroy rows that are merely hidden.
    chain.bDeleteData = 0;
    resize(400, 100);
    vDrawModelView();
}

TBlockModelView::~TBlockModelView()
{
    // The borrowed list goes first, so it never holds deleted rows. Deleting the rows here removes
    // their block widgets while the view, their parent, still stands.
    chain.bEventsOn = 0;
    chain.vClear();
    models.bEventsOn = 0;
    models.vClear();
}

// ---- rows -------------------------------------------------------------------------------------

void TBlockModelView::vPrepareModel(TModel* row)
{
    // Brings a row up to the view's current settings, so that one added after a change of height
    // or colour looks like the older ones.
    row->vSetModelBlockHeight(int(u32ModelHeight));
    row->vSetModelBlockColor(tdBlockColor);
    row->vSetModelActiveBlockColor(tdActiveBlockColor);
    row->vSetModelRefBlockColor(tdRefBlockColor);
    // The handlers hold this view's pointer, so a prepared row must not outlive the view.
    row->OnModelActivated = [this](TModel* m) { vOnModelActive(m); };
    row->OnModelDeactivated = [this](TModel* m) { vOnModelDeactive(m); };
    row->OnModelChanged = [this](TModel* m) { vDoModelChange(m); };
    row->OnModelBlockClick = [this](TModel* m, TModelBlock* b) { vDoModelBlockClick(m, b); };
    row->OnModelBlockChanged = [this](TModel* m, TModelBlock* b) { vDoModelBlockChange(m, b); };
}

bool TBlockModelView::CreateModel(const std::string& name)
{
    if (models.bExists(name))
        return false;
    auto* row = new TModel(this, name);
    // The row is wired before it is listed and listed before the change is reported, so an
    // OnModelListChange handler can look it up and use it.
    vPrepareModel(row);
    models.strAdd(row, name);
    vDrawModelView();
    vDoModelListChange();
    return true;
}

void TBlockModelView::AddModel(const std::string& name, TModel* row)
{
    vPrepareModel(row);
    models.strAdd(row, name);
    vDrawModelView();
    vDoModelListChange();
}

// Compares pointers, not names, so the search still works while a row's name and its key differ,
// as in the middle of RenameModel; -1 when the row is not in the list.
int TBlockModelView::iRowIndex(const TModel* row, const TDynamicList<TModel>& list) const
{
    for (uint32_t i = 0; i < list.u32GetCount(); ++i)
        if (list.pGetAt(i) == row)
            return int(i);
    return -1;
}

// Drops the chain's entry and nothing else: the row stays visible and lit as it was, so a caller
// that keeps the row hides it itself.
void TBlockModelView::vRemoveFromChain(TModel* row)
{
    const int position = iRowIndex(row, chain);
    if (position >= 0)
        chain.bDelete(uint32_t(position));
}

bool TBlockModelView::DeleteModel(const std::string& name)
{
    TModel* row = models.pGet(name);
    if (!row)
        return false;
    // Comes before the delete because it still calls vSetModelActive on the row that was active,
    // which may be the very row going away.
    vSetActiveModel("");
    vRemoveFromChain(row);
    models.bDelete(uint32_t(iRowIndex(row, models)));
    vDrawModelView();
    vDoModelListChange();
    return true;
}

bool TBlockModelView::DeleteActiveModel()
{
    bool deleted = false;
    if (pActiveModel) {
        deleted = DeleteModel(pActiveModel->strGetName());
        // The lowest row still in the chain takes over: with chain A, B, C and C deleted, B
        // becomes active.
        if (chain.u32GetCount() > 0)
            vSetActiveModel(chain.pGetAt(chain.u32GetCount() - 1)->strGetName());
    }
    vDrawModelView();
    return deleted;
}

void TBlockModelView::Clear()
{
    if (models.u32GetCount() > 0) {
        // Both borrowed references are dropped before models deletes the rows. A list that is
        // already empty reports no change.
        chain.vClear();
        pActiveModel = nullptr;
        models.vClear();
        vDoModelListChange();
    }
    vDrawModelView();
}

bool TBlockModelView::RenameModel(const std::string& name, const std::string& newName)
{
    TModel* row = models.pGet(name);
    if (!row)
        return false;
    if (TModel* other = models.pGet(newName); other && other != row)
        return false;
    row->vSetName(newName);
    // The name lives in up to three places, the row and its key in each list, and they must agree:
    // lookups go by key, while iChainPosition reads the row's own name.
    models.pGetItem(uint32_t(iRowIndex(row, models)))->strName = newName;
    if (const int position = iRowIndex(row, chain); position >= 0)
        chain.pGetItem(uint32_t(position))->strName = newName;
    return true;
}

// Searches by the name of a block, not of a row; when several rows hold such a block, the first in
// list order wins.
TModel* TBlockModelView::pGetModel(const std::string& blockName) const
{
    for (uint32_t i = 0; i < models.u32GetCount(); ++i)
        if (models.pGetAt(i)->pGetBlock(blockName))
            return models.pGetAt(i);
    return nullptr;
}

// Adds up full block widths, so border columns that neighbours share count twice: three blocks of
// 50 give 150, though they span 148 on screen. An unknown row gives 0.
uint32_t TBlockModelView::u32GetModelWidth(const std::string& name) const
{
    const TModel* row = models.pGet(name);
    uint32_t width = 0;
    for (uint32_t i = 0; row && i < row->u32GetBlockCount(); ++i)
        width += uint32_t(row->pGetBlock(i)->width());
    return width;
}

// 0 answers both for the first row and for an unknown name; test with pGetModelByName where the
// difference matters.
uint32_t TBlockModelView::u32GetModelIndex(const std::string& name) const
{
    for (uint32_t i = 0; i < models.u32GetCount(); ++i)
        if (models.pGetItem(i)->strName == name)
            return i;
    return 0;
}

// ---- blocks -----------------------------------------------------------------------------------

bool TBlockModelView::CreateBlockToModel(const std::string& modelName, const std::string& blockName)
{
    TModel* row = models.pGet(modelName);
    if (!row || row->pGetBlock(blockName))
        return false;
    // Adding the block fires OnModelChanged, and vDoModelChange redraws, so no draw is needed
    // here.
    row->bCreateBlock(blockName);
    return true;
}

bool TBlockModelView::DeleteBlockFromModel(const std::string& modelName, const std::string& blockName)
{
    TModel* row = models.pGet(modelName);
    const TModelBlock* block = row ? row->pGetBlock(blockName) : nullptr;
    bool deleted = false;
    if (block) {
        // The row hung under this block goes with it.
        if (block->Reference() != "0")
            if (TModel* referred = models.pGet(block->Reference())) {
                // Hidden by hand, because the layout touches only rows in the chain and would
                // leave this one on screen.
                referred->vSetModelVisible(false);
                vRemoveFromChain(referred);
            }
        deleted = row->bRemoveBlock(blockName);
    }
    vDrawModelView();
    return deleted;
}

bool TBlockModelView::DeleteBlock(const std::string& blockName)
{
    const TModel* row = pGetModel(blockName);
    return row && DeleteBlockFromModel(row->strGetName(), blockName);
}

TModelBlock* TBlockModelView::GetActiveBlock() const
{
    return pActiveModel ? pActiveModel->pGetActiveBlock() : nullptr;
}

bool TBlockModelView::DeleteActiveBlock()
{
    const TModelBlock* block = GetActiveBlock();
    // A block found here implies an active row, so pActiveModel needs no test of its own.
    return block && DeleteBlockFromModel(pActiveModel->strGetName(), block->Caption());
}

// ---- chain and active row ---------------------------------------------------------------------

void TBlockModelView::vSetActiveModel(const std::string& name)
{
    // Moves only the activity: the chain stays as it is and nothing is redrawn. The old row loses
    // its lit block, the new one is made visible by vSetModelActive, and an unknown name leaves no
    // row active.
    if (pActiveModel)
        pActiveModel->vSetModelActive(false);
    pActiveModel = models.pGet(name);
    if (pActiveModel)
        pActiveModel->vSetModelActive(true);
}

// Unlike vSetActiveModel, starts a new chain that holds this row alone; an unknown name leaves
// chain and active row untouched.
bool TBlockModelView::SetActiveModel(const std::string& name)
{
    const bool exists = models.bExists(name);
    if (exists) {
        vClearActiveModels();
        vSetActiveModel(name);
        chain.strAdd(pActiveModel, name);
    }
    vDrawModelView();
    return exists;
}

// Undoes what the chain gave the row: it is hidden, moved back to top 0 and unlit. Deleting the
// chain entry is left to the caller.
void TBlockModelView::vTakeOutOfChain(TModel* row)
{
    row->vSetModelVisible(false);
    row->vSetModelTop(0);
    row->vSetModelActive(false);
}

void TBlockModelView::vClearActiveModels()
{
    for (uint32_t i = 0; i < chain.u32GetCount(); ++i)
        vTakeOutOfChain(chain.pGetAt(i));
    chain.vClear();
}

int TBlockModelView::iChainPosition(const std::string& name) const
{
    for (uint32_t i = 0; i < chain.u32GetCount(); ++i)
        if (chain.pGetAt(i)->strGetName() == name)
            return int(i);
    return -1;
}

void TBlockModelView::vCutChainAfter(int position)
{
    if (chain.u32GetCount() <= 1)
        return;
    // Runs from the end so that a delete never shifts an index still to be visited: four rows and
    // position 1 lose index 3, then 2, and two rows stay.
    for (int i = int(chain.u32GetCount()) - 1; i > position; --i) {
        vTakeOutOfChain(chain.pGetAt(uint32_t(i)));
        chain.bDelete(uint32_t(i));
    }
}

// ---- settings ---------------------------------------------------------------------------------

void TBlockModelView::vSetModelHeight(unsigned height)
{
    u32ModelHeight = height;
    // The height serves twice, as the block height of each row and as part of the row pitch in
    // vLayoutChain.
    vForEachModel([&](TModel* row) { row->vSetModelBlockHeight(int(height)); });
    vDrawModelView();
}

void TBlockModelView::vSetModelSpace(unsigned space) { vStoreAndDraw(u32ModelSpace, space); }

// The field keeps the colour for rows prepared later, the setter hands it to those that exist;
// without either, old and new rows would differ.
void TBlockModelView::vSetRowColor(TColor& field, TColor color, void (TModel::*setter)(TColor))
{
    field = color;
    vForEachModel([&](TModel* row) { (row->*setter)(color); });
    vDrawModelView();
}

void TBlockModelView::vSetBlockColor(TColor color) { vSetRowColor(tdBlockColor, color, &TModel::vSetModelBlockColor); }

void TBlockModelView::vSetActiveBlockColor(TColor color)
{
    vSetRowColor(tdActiveBlockColor, color, &TModel::vSetModelActiveBlockColor);
}

void TBlockModelView::vSetRefBlockColor(TColor color)
{
    vSetRowColor(tdRefBlockColor, color, &TModel::vSetModelRefBlockColor);
}

void TBlockModelView::vSetRefLineColor(TColor color) { vStoreAndDraw(tdRefLineColor, color); }

void TBlockModelView::vSetActiveModelColor(TColor color) { vStoreAndDraw(tdActiveModelColor, color); }

void TBlockModelView::vSetAutoSize(bool autoSize) { vStoreAndDraw(bAutoSize, autoSize); }

void TBlockModelView::vSetColor(TColor color) { vStoreAndDraw(tdColor, color); }

// ---- relays -----------------------------------------------------------------------------------

void TBlockModelView::vDoModelBlockClick(TModel* row, TModelBlock* block)
{
    // A click in another row moves the activity there. The clicked block stays lit, because its
    // row has already chosen it and activation leaves it alone.
    if (!pActiveModel || pActiveModel->strGetName() != row->strGetName())
        vSetActiveModel(row->strGetName());
    const int clickedPosition = iChainPosition(row->strGetName());
    const std::string reference = block ? block->Reference() : std::string("0");
    if (reference != "0") {
        // With chain A, B, C, a block in A that refers to D gives A, D; one that refers to B gives
        // A, B; one without a reference leaves only A.
        const int referredPosition = iChainPosition(reference);
        if (referredPosition < 0) {
            vCutChainAfter(clickedPosition);
            if (TModel* referred = models.pGet(reference))
                chain.strAdd(referred, reference);
        } else {
            vCutChainAfter(referredPosition);
        }
    } else {
        vCutChainAfter(clickedPosition);
    }
    vDrawModelView();
    // Handlers run after the layout, so they read tops and visibility that match the new chain.
    if (OnBlockClick)
        OnBlockClick(row, row->pGetActiveBlock());
}

void TBlockModelView::vDoModelChange(TModel* row)
{
    vDrawModelView();
    if (OnModelChange)
        OnModelChange(row);
}

void TBlockModelView::vDoModelBlockChange(TModel* row, TModelBlock* block)
{
    vDrawModelView();
    if (OnBlockChange)
        OnBlockChange(row, block);
}

void TBlockModelView::vDoModelListChange()
{
    // Clear and DeleteModel redraw on their own, so an emptied list needs no draw here.
    if (models.u32GetCount() > 0)
        vDrawModelView();
    if (OnModelListChange)
        OnModelListChange(this);
}

void TBlockModelView::vDoModelClick(TModel* row)
{
    vSetActiveModel(row->strGetName());
    vDrawModelView();
}

// ---- drawing ----------------------------------------------------------------------------------

void TBlockModelView::vDrawModelView()
{
    // The order matters: vAutoSize measures the rectangles that vLayoutChain has just set, and
    // update only queues a paint, which then finds both done.
    vLayoutChain();
    vAutoSize();
    update();
}

void TBlockModelView::vLayoutChain()
{
    // Tops count from 0 in steps of height plus space: 20 and 30 give 0, 50 and 100. The blocks
    // stand 8 lower, which leaves 30 pixels free between rows.
    const int pitch = int(u32ModelHeight + u32ModelSpace);
    for (uint32_t i = 0; i < chain.u32GetCount(); ++i) {
        TModel* row = chain.pGetAt(i);
        row->vSetModelTop(pitch * int(i));
        row->vSetModelVisible(true);
    }
}

TRect TBlockModelView::tdGetActiveModelsRect() const
{
    if (chain.u32GetCount() == 0)
        return TRect(8, 8, 16, int(u32ModelHeight));
    // Top and bottom come from the first and last row, as the layout stacks them downwards; the
    // right edge is searched for, since any row may be the widest. Two rows at height 20 and space
    // 30 give Top 8 and Bottom 78.
    const TRect first = chain.pGetAt(0)->tdGetModelRect();
    TRect result(first.Left, first.Top, first.Right, chain.pGetAt(chain.u32GetCount() - 1)->tdGetModelRect().Bottom);
    for (uint32_t i = 1; i < chain.u32GetCount(); ++i)
        result.Right = std::max(result.Right, chain.pGetAt(i)->tdGetModelRect().Right);
    return result;
}

void TBlockModelView::vAutoSize()
{
    if (!bAutoSize)
        return;
    // Starts from the minimum and grows with the chain: an area 450 wide is over 400 and gives
    // 466, the added 16 being the inset of 8 on both sides.
    int newWidth = int(ViewMinWidth);
    int newHeight = int(ViewMinHeight);
    if (chain.u32GetCount() > 0) {
        const TRect area = tdGetActiveModelsRect();
        const int w = area.Width();
        const int h = area.Height();
        if (w > width() || w > int(ViewMinWidth))
            newWidth = w + 16;
        if (h > height() || h > int(ViewMinHeight))
            newHeight = h + 16;
    }
    // In a layout the height is what the view asks for; the width is the layout's.
    setFixedHeight(newHeight);
    resize(newWidth, newHeight);
}

// Only repaints: vAutoSize resizes the view itself, so laying out from here would run back into
// it.
void TBlockModelView::resizeEvent(QResizeEvent*) { update(); }

void TBlockModelView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && PopupMenu)
        PopupMenu->popup(event->globalPosition().toPoint());
}

void TBlockModelView::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    QImage plane(size(), QImage::Format_RGB32);
    {
        // The inner braces end the canvas before drawImage reads the plane.
        TCanvas canvas(plane);
        canvas.SetPen(1, clBlack);
        canvas.SetBrush(tdColor);
        canvas.Rectangle(0, 0, width(), height());
        if (pActiveModel) {
            const TRect r = pActiveModel->tdGetModelRect();
            canvas.SetPen(1, tdActiveModelColor);
            canvas.SetBrushClear();
            // The frame runs four pixels outside the row: a row at (8, 8) is framed from (4, 4).
            canvas.Rectangle(r.Left - 4, r.Top - 4, r.Right + 4, r.Bottom + 4);
        }
        if (chain.u32GetCount() >= 2) {
            canvas.SetPen(1, tdRefLineColor);
            for (uint32_t i = 0; i + 1 < chain.u32GetCount(); ++i) {
                const TModel* lower = chain.pGetAt(i + 1);
                const TModelBlock* block = chain.pGetAt(i)->pGetReferringBlock(lower->strGetName());
                // Neighbours in the chain need not be linked, for instance after a block's
                // reference has changed; such a pair gets no lines.
                if (!block)
                    continue;
                const TRect b = block->tdGetBlockRect();
                const TRect m = lower->tdGetModelRect();
                canvas.MoveTo(b.Left, b.Bottom);
                canvas.LineTo(m.Left, m.Top);
                // Right is x plus width, one past the last column, hence the step back by one at
                // both ends of the line.
                canvas.MoveTo(b.Right - 1, b.Bottom);
                canvas.LineTo(m.Right - 1, m.Top);
            }
        }
    }
    QPainter(this).drawImage(0, 0, plane);
}
