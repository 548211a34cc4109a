#pragma once
// The window that edits a generic protocol's packet definitions: the packets in a list, each drawn
// as a row of blocks on a block model view, with the settings of the chosen packet or the clicked
// block on the right. It works on the component's own packet list and packets, and puts its own
// handlers on their hooks while it has the list. Main thread only, inside its modal loop.
#include "BlockModelView.h"
#include "DynamicList.h"
#include "GPDataPacket.h"
#include "SelectDirDialog.h"

#include <QDialog>

#include <string>

class QAction;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolBar;
class QTreeWidget;

class TGenericProtocolEditorForm : public QDialog {
    Q_OBJECT
public:
    explicit TGenericProtocolEditorForm(QWidget* owner);
    ~TGenericProtocolEditorForm() override;

    // Takes the list over: its OnChange and every packet's changed and block-changed hooks go to
    // this window, and every packet gets its row (with the references its blocks make).
    void vSetPacketList(TDynamicList<TGPDataPacket>* packets);
    // Lets go of the list: its OnChange and the packets' hooks no longer reach this window.
    void vReleasePacketList();

    TGPDataPacket* pGetCurrentPacket() const { return pCurrentPacket; }
    TGPDataBlock* pGetCurrentBlock() const { return pCurrentBlock; }
    TModel* pGetCurrentModel() const { return pCurrentModel; }
    TModelBlock* pGetCurrentModelBlock() const { return pCurrentModelBlock; }

    // The handlers of the window's controls, public so that a test can call what a user would.
    void FormShow();
    void PacketListMenuItemClicked(QAction* item);
    void PacketListPopupMenuPopup();
    void PacketListClick();
    void PacketListResize();
    void PacketSettingsOkButtonClick();
    void BlockModelViewBlockClick(TModel* row, TModelBlock* block);
    void BlockSettingsOkButtonClick();
    void BlockDataTypeSelectChange();
    void BlockDataLengthEditChange();
    void BlockMenuItemClick(QAction* item);
    void CloseEditorButtonClick();

    TBlockModelView* BlockModelView;
    QGroupBox* PacketListGroup;
    QTreeWidget* PacketList;
    QSplitter* Splitter;
    QGroupBox* PacketSettingsGroup;
    QLineEdit* PacketNameEdit;
    QComboBox* PacketTypeSelect;
    QPushButton* PacketSettingsOkButton;
    QGroupBox* BlockSettingsGroup;
    QLineEdit* BlockNameEdit;
    QComboBox* BlockTypeSelect;
    QComboBox* BlockDataTypeSelect;
    QComboBox* BlockDataLengthTypeSelect;
    QLineEdit* BlockDataLengthEdit;
    QComboBox* BlockDataFormatTypeSelect;
    QLineEdit* BlockStaticDataEdit;
    QComboBox* BlockPacketReferenceSelect;
    QPushButton* BlockSettingsOkButton;
    QToolBar* ToolBar;
    QPushButton* CloseEditorButton;
    QMenu* PacketListPopupMenu;
    QMenu* ModelBlockPopupMenu;
    // No packet file format exists, so nothing opens these.
    QFileDialog* OpenPacketDialog;
    QFileDialog* SavePacketDialog;
    QFileDialog* OpenPacketListDialog;
    TSelectDirDialog SelectDirDialog;

    // Lets go of the list however the window closes.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the block settings showed, so that Close applies only what the user changed.
    struct ShownBlockSettings {
        std::string name;
        int type = 0;
        int dataType = 0;
        int lengthType = 0;
        int format = 0;
        QString staticData;
        int reference = 0;
    };

    void vBuildControls();
    void vBuildMenus();
    void vRefreshPacketList();
    void vOnPacketChanged(TGPDataPacket* packet);
    void vOnBlockChanged(TGPDataPacket* packet, TGPDataBlock* block);
    void vHookPacket(TGPDataPacket* packet);
    void vCreateRow(const TGPDataPacket* packet);
    void vDrawReferences(const TGPDataPacket* packet);
    void vWatchBlock(TModelBlock* block);
    void vShowPacketSettings();
    void vHidePacketSettings();
    void vShowBlockSettings();
    void vHideBlockSettings();
    void vCreatePacket();
    void vDeleteCurrentPacket();
    void vClearPackets();
    // Model blocks that named the packet refer to nothing any more, and its row goes.
    void vForgetPacketRow(const std::string& name);
    void vRenameReferences(const std::string& name, const std::string& newName);
    int iPacketIndex(const TGPDataPacket* packet) const;
    void vApplyStaticData(const ShownBlockSettings& shown, const QString& text);
    void vApplyReference(const ShownBlockSettings& shown, int reference, const QString& referenceName);
    void vForgetCurrent();

    TDynamicList<TGPDataPacket>* pPackets = nullptr;
    TGPDataPacket* pCurrentPacket = nullptr;
    TGPDataBlock* pCurrentBlock = nullptr;
    TModel* pCurrentModel = nullptr;
    TModelBlock* pCurrentModelBlock = nullptr;
    ShownBlockSettings shownBlock;
};
