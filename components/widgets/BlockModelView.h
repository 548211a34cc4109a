#pragma once
// A white panel that keeps named rows of blocks but shows only a chain of them, one under the
// other: the chain starts at one chosen row, and a click on a block that refers to another row
// hangs that row under the clicked one, joined to the block by reference lines. One row of the
// chain is the active row: framed, with its clicked block lit.
// Rows are laid out (tops, visibility, automatic size) whenever the view "paints"; paintEvent
// only draws the plane, the frame and the lines. Main thread only.
#include "BlockModelViewModel.h"
#include "Color.h"
#include "DynamicList.h"
#include "Rect.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QMenu;

class TBlockModelView : public QWidget {
    Q_OBJECT
public:
    explicit TBlockModelView(QWidget* owner);
    ~TBlockModelView() override;

    // Rows.
    bool CreateModel(const std::string& name);
    // Appends row (which the view then owns) under name without checking it.
    void AddModel(const std::string& name, TModel* row);
    bool DeleteModel(const std::string& name);
    bool DeleteActiveModel();
    void Clear();
    // Renames a row and its keys in the view's lists; false when the name is taken by another row.
    bool RenameModel(const std::string& name, const std::string& newName);
    TModel* pGetModel(const std::string& blockName) const;
    // The row of that name, or null.
    TModel* pGetModelByName(const std::string& name) const { return models.pGet(name); }
    uint32_t u32GetModelCount() const { return models.u32GetCount(); }
    TModel* pGetModelAt(uint32_t index) const { return models.pGetAt(index); }
    uint32_t u32GetModelWidth(const std::string& name) const;
    uint32_t u32GetModelIndex(const std::string& name) const;
    TModel* GetActiveModel() const { return pActiveModel; }

    // Blocks.
    bool CreateBlockToModel(const std::string& modelName, const std::string& blockName);
    bool DeleteBlockFromModel(const std::string& modelName, const std::string& blockName);
    bool DeleteBlock(const std::string& blockName);
    TModelBlock* GetActiveBlock() const;
    // Deletes the active row's active block.
    bool DeleteActiveBlock();

    // Chain and active row.
    void vSetActiveModel(const std::string& name);
    bool SetActiveModel(const std::string& name);
    void vClearActiveModels();
    uint32_t u32GetChainCount() const { return chain.u32GetCount(); }
    TModel* pGetChainModel(uint32_t index) const { return chain.pGetAt(index); }

    // Settings.
    void vSetBlockColor(TColor color);
    void vSetActiveBlockColor(TColor color);
    void vSetRefBlockColor(TColor color);
    void vSetRefLineColor(TColor color);
    void vSetActiveModelColor(TColor color);
    void vSetModelHeight(unsigned height);
    void vSetModelSpace(unsigned space);
    void vSetAutoSize(bool autoSize);
    void vSetColor(TColor color);
    TColor BlockColor() const { return tdBlockColor; }
    TColor ActiveBlockColor() const { return tdActiveBlockColor; }
    TColor ReferenceBlockColor() const { return tdRefBlockColor; }
    TColor ReferenceLineColor() const { return tdRefLineColor; }
    TColor ActiveModelColor() const { return tdActiveModelColor; }
    TColor Color() const { return tdColor; }
    unsigned ModelHeight() const { return u32ModelHeight; }
    unsigned ModelSpace() const { return u32ModelSpace; }
    bool AutoSize() const { return bAutoSize; }

    // The chain's rectangle; (8, 8, 16, ModelHeight) for an empty chain.
    TRect tdGetActiveModelsRect() const;

    // Relays of the rows.
    void vDoModelBlockClick(TModel* row, TModelBlock* block);
    void vDoModelChange(TModel* row);
    void vDoModelBlockChange(TModel* row, TModelBlock* block);
    void vDoModelListChange();
    void vDoModelClick(TModel* row);
    void vOnModelActive(TModel*) {}
    void vOnModelDeactive(TModel*) {}

    unsigned ViewMinWidth = 400;
    unsigned ViewMinHeight = 100;
    // Pops up on a release of the right button over the view.
    QMenu* PopupMenu = nullptr;

    std::function<void(TBlockModelView*)> OnModelListChange;
    // Never fired.
    std::function<void(TModel*)> OnModelClick;
    std::function<void(TModel*)> OnModelChange;
    std::function<void(TModel*, TModelBlock*)> OnBlockClick;
    std::function<void(TModel*, TModelBlock*)> OnBlockChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What painting the view means here: lay the chain out, size the view, then draw.
    void vDrawModelView();
    void vLayoutChain();
    void vAutoSize();
    void vPrepareModel(TModel* row);
    // Takes every chain row after position out of the chain (from the last one backwards); only
    // when the chain holds more than one row.
    void vCutChainAfter(int position);
    void vRemoveFromChain(TModel* row);
    void vTakeOutOfChain(TModel* row);
    int iChainPosition(const std::string& name) const;
    int iRowIndex(const TModel* row, const TDynamicList<TModel>& list) const;
    template <class T>
    void vStoreAndDraw(T& field, T value)
    {
        field = value;
        vDrawModelView();
    }
    // Stores a colour that every row's blocks take through setter.
    void vSetRowColor(TColor& field, TColor color, void (TModel::*setter)(TColor));
    template <class F>
    void vForEachModel(F action) const
    {
        for (uint32_t i = 0; i < models.u32GetCount(); ++i)
            action(models.pGetAt(i));
    }

    TDynamicList<TModel> models{"Models"};
    TDynamicList<TModel> chain{"ActiveModels"};
    TModel* pActiveModel = nullptr;

    TColor tdBlockColor = clGreen;
    TColor tdActiveBlockColor = clLime;
    TColor tdRefBlockColor = clYellow;
    TColor tdRefLineColor = clBlue;
    TColor tdActiveModelColor = clRed;
    TColor tdColor = clWhite;
    unsigned u32ModelHeight = 20;
    unsigned u32ModelSpace = 30;
    bool bAutoSize = false;
};
