#pragma once
// The modem settings view: one modem of the model (a network's modem or its default modem),
// kept by its object ID. Its "&Advanced settings and control" page holds the parameter grid,
// where the user selects parameters, edits values in place and reads them from the real modem
// or writes them to it. Selection, sorting, cell activation and the two in-place editors are the
// view's own: the table widget only lays out and scrolls, a delegate draws.
//
// The dialogs of the import and of the refused settings are seams (functions that tests and the
// program may replace); by default they are plain Qt dialogs.
//
// Threads: main thread only. Operations that talk to the modem run on the main thread; their
// socket waits keep the event loop going, and the progress window's busy rule holds input.
// Exceptions of the requests reach the application object's message.
#include "FrameObserver.h"
#include "MPropertyInfo.h"

#include <QFrame>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;
class QToolButton;
class QWidget;
class TKYVCommModule;
class TMModem;
class TMNetwork;
class TMProperty;
class TModemBasicPage;
class TModemGridModel;
class TdKYVValues;

class TMModemView : public QFrame, public TMObserverFrame {
public:
    explicit TMModemView(QWidget* parent = nullptr);
    ~TMModemView() override;

    // TMObserverFrame
    void ViewUpdate() override;
    void EventUpdate(TMObserverEvent) override {}
    // The subject while its modem exists; otherwise the subject is cleared and the result empty.
    std::string GetSelectedID() override;
    // Detaches from the old modem, attaches to the new one, rebuilds the rows and refreshes.
    void SetSubject(const std::string& subjectID) override;
    TMModemView* CreateFrame(QWidget* owner);

    // The subject's modem (also noting its network); null for none.
    TMModem* CurrentModem();
    TMNetwork* CurrentNetwork() const { return Network; }
    void MakePropertyList();
    // Column switches from the View menu's column items, then ViewUpdate.
    void ShowColumns();

    // Grid geometry in the grid's own terms: row 0 is the header row, row n shows Rows[n - 1].
    int GridPositionOf(int logicalColumn) const;
    int LogicalColumnAt(int gridPosition) const;
    std::string HeaderText(int gridPosition) const;
    std::string CellText(int gridPosition, int gridRow) const;
    int GridRowCount() const;
    int GridColumnCount() const;
    const std::vector<TMPropertyInfo>& GetRows() const { return Rows; }
    std::vector<TMPropertyInfo>& GetRows() { return Rows; }
    TMCategoryTable& Categories() { return CategoryTable; }
    TMProperty* EditedProperty() const { return FEditedProperty; }
    static TMRowSort& SharedSort();

    // Cell activation of (gridPosition, gridRow) with the modifiers of the last press.
    void ActivateCell(int gridPosition, int gridRow);
    // Writes the open editor's text into the edited property (when it takes it) and closes it.
    void CommitEditor();
    // Closes the editors without writing.
    void CloseEditors();

    // Operations on the modem.
    void ReadValues(const TdKYVValues& values, const std::string& title);
    void ToolButtonGetSelectedClick();
    void ToolButtonSendSelectedClick();
    void SpeedButtonSendCommandClick();
    void ComboBoxCommandsSelect();
    void ButtonResetClick();
    void ButtonRestoreClick();
    void ButtonSyncClick();
    void ButtonImportClick();

    // Seams for the dialogs of the operations; the program installs its dialogs at its start. An
    // empty one shows nothing and counts as cancelled.
    // The notice dialog: caption, notice, detail lines.
    std::function<void(const std::string&, const std::string&, const std::string&)> ShowNotice;
    // The radio-choice dialog: caption, group title, items; the chosen index, -1 when cancelled.
    std::function<int(const std::string&, const std::string&, const std::vector<std::string>&)> ChooseItem;
    // The modem list of the network with single selection; the chosen modem, null when cancelled.
    std::function<TMModem*(TMNetwork*)> PickModem;

    // Controls.
    QLabel* LabelFrameCaption;
    QLabel* LabelModemName;
    QLabel* LabelLastSync;
    QPushButton* ButtonSync;
    QPushButton* ButtonImport;
    QTabWidget* PageControl1;
    TModemBasicPage* BasicPage;
    QWidget* TabSheetBasic;
    QWidget* TabSheetChanges;
    QWidget* TabSheetAdvanced;
    QGroupBox* GroupBoxRoleAndAddress;
    QGroupBox* GroupBoxConnection;
    QComboBox* ComboBoxRole;
    QPlainTextEdit* MemoChanges;
    QToolButton* ToolButtonShow;
    QToolButton* ToolButtonGetSelected;
    QToolButton* ToolButtonSendSelected;
    QMenu* PopupMenu1;
    QAction* MenuUser;
    QAction* MenuMaintenance;
    QAction* MenuFactory;
    QAction* Categories1;
    std::vector<QAction*> ColumnItems;
    QWidget* PanelMaintenance;
    QCheckBox* CheckBoxSendMaintenance;
    QCheckBox* CheckBoxSendFactory;
    QTableView* DrawGrid1;
    QComboBox* ComboBox1;
    QLineEdit* MaskEdit1;
    QWidget* PanelCommands;
    QComboBox* ComboBoxCommands;
    QComboBox* ComboBoxCmdValue;
    QPushButton* SpeedButtonSendCommand;
    QPushButton* ButtonReset;
    QPushButton* ButtonRestore;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    QWidget* BuildAdvancedPage();
    QWidget* BuildCommandsPanel();
    void BuildViewMenu();
    void ShowDefaultModemControls(bool defaultModem);
    void FillCommandList();
    void RefreshGrid();
    bool GridMouseEvent(QEvent* event);
    bool GridKeyEvent(QEvent* event);
    bool EditorKeyPress(QEvent* event);
    void SelectByShiftState(int gridRow);
    void OpenEditor(int gridPosition, int gridRow, TMProperty* property);
    void ComboBox1Change();
    // Ends the edit of that property, unless another edit or list has begun since.
    void ComboBox1CloseUp(TMProperty* edited);
    // Sets the text as the property's value when its strict check takes it; else the grid's hint
    // says why and the value stays.
    bool SetCheckedValue(TMProperty* property, const std::string& text);
    bool IsWritableAtAccessLevel(TMProperty* property) const;
    bool ConfirmSynchronize(TMModem* modem);
    // After Send Selected: the grid, the tree and the to-do list show the values sent.
    void ShowSentValues(TMModem& modem);
    // Asks question + the modem's name, then runs the command on the modem in an operations
    // scope; an Exception is shown (for a reset, a time-out is the restart) and the system hears
    // of the change.
    void SwitchModemCommand(const std::string& question, uint16_t id,
                            const std::function<void(TKYVCommModule&, uint16_t, TMModem*)>& run);

    bool ColumnOn[gcColumnCount];
    bool Updating = false;
    int AnchorRow = 0;
    QPoint PressPoint{-1, -1};
    Qt::KeyboardModifiers ShiftState;
    TMProperty* FEditedProperty = nullptr;
    TMNetwork* Network = nullptr;
    std::vector<TMPropertyInfo> Rows;
    TMCategoryTable CategoryTable;
    TModemGridModel* GridModel;
    int CommandIndex = -1;
};

// The running mode's service mode and access level, from the preferences (0 and 4 without them).
int RunningServiceMode();
int RunningAccessLevel();
