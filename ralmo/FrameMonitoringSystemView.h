#pragma once
// The monitoring settings page: what the monitoring program polls and how often (easy polling
// from ticked parameters, or a poll list edited item by item), where it logs, which triggers it
// evaluates and which actions they run, the import of triggers and actions from another system
// file, and the start of the monitoring program on the current system file.
//
// The view keeps no copy of the settings: every handler writes into the system's monitoring
// settings at once, and the three lists read them whenever they are drawn. Updating is set
// while ViewUpdate copies the settings into the controls, so that the handlers those changes
// set off do not write back. Main thread only.
#include "FrameSystemView.h"

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class TUpDown;
class QStatusBar;
class QTabWidget;
class QTableView;
class TMMonitoringSettings;
class TMonitoringListModel;

class TMMonitoringSystemView : public TMSystemView {
public:
    explicit TMMonitoringSystemView(QWidget* parent = nullptr);

    void ViewUpdate() override;
    void EventUpdate(TMObserverEvent) override { ViewUpdate(); }
    std::string GetSelectedID() override { return std::string(); }
    void SetSubject(const std::string& subjectID) override;
    void SelectSubject(const std::string&, const std::string&) override {}
    std::string GetSelectedNetworkID() override { return std::string(); }
    std::string GetSelectedModemID() override { return std::string(); }
    // None: this view is never made twice.
    TMSystemView* CreateFrame(QWidget*) override { return nullptr; }
    // Ignores the text and refreshes.
    virtual void UpdateWithText(const std::string& text);

    void UpdateEstimate();
    // Asks, reads the chosen system file and appends its triggers and actions after a second
    // question. A trigger whose ID this system already uses gets a new one.
    void ImportTriggersAndActions();

    // Controls, named as in the handlers.
    QPushButton* Button1;
    QPushButton* ButtonImport;
    QTabWidget* PageControl1;
    QStatusBar* LogStatusBar;

    QListWidget* CheckListBoxParameters;
    QLineEdit* EditCycleDelay;
    TUpDown* UpDown1;
    QLineEdit* EditMessageDelay;
    TUpDown* UpDown2;
    QCheckBox* CheckBoxCustomConnections;
    QRadioButton* RadioOffline;
    QRadioButton* RadioOnline;
    QPushButton* ButtonUpdate;

    QPushButton* ButtonLogFile;
    QLineEdit* EditMainLogPrefix;
    QCheckBox* CheckBoxAppendPrefix;
    QLineEdit* EditDataCacheSize;
    QLabel* LabelGraphAge;
    QLabel* LabelMemoryUse;

    QPushButton* ButtonAdd;
    QPushButton* ButtonRemove;
    QPushButton* ButtonDuplicate;
    QPushButton* ButtonEdit;
    QCheckBox* CheckBoxAllowPollList;
    QTableView* DrawGrid1;

    QLineEdit* EditTriggerPrefix;
    QPushButton* ButtonAddTrigger;
    QPushButton* ButtonRemoveTrigger;
    QPushButton* ButtonDuplicateTrigger;
    QPushButton* ButtonEditTrigger;
    QPushButton* ButtonUp;
    QPushButton* ButtonDown;
    QTableView* DrawGridTriggers;

    QLineEdit* EditActionPrefix;
    QLineEdit* EditAlarmPrefix;
    QPushButton* ButtonAddAction;
    QPushButton* ButtonRemoveAction;
    QPushButton* ButtonDuplicateAction;
    QPushButton* ButtonEditAction;
    QTableView* DrawGridActions;

private:
    QWidget* BuildPollingTab();
    QWidget* BuildTriggerTab();
    QWidget* BuildActionTab();
    QTableView* MakeGrid(TMonitoringListModel* model, const std::vector<int>& widths, int extraCut);
    TMMonitoringSettings* Settings() const;
    // The grid's current row counted with the header as row 0; 0 when nothing is selected.
    static int SelectedRow(QTableView* grid);
    static void SelectRow(QTableView* grid, int row);

    // Polling tab.
    void FillParameterList();
    void CheckListBoxParametersClickCheck();
    void UpDownClick(bool cycle);
    void EditCycleDelayChange(QLineEdit* edit);
    void RadioGroupOnlineClick();
    void CheckBoxCustomConnectionsClick();
    void CheckBoxAllowPollListClick();
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonDuplicateClick();
    void ButtonEditClick();
    // General settings.
    void EditDataCacheSizeChange();
    void Button2Click();
    void PrefixChange(uint8_t kind, QLineEdit* edit);
    void CheckBoxAppendPrefixClick();
    void ShowLogDir();
    void Button1Click();
    // Triggers and actions.
    void ButtonAddTriggerClick();
    void ButtonEditTriggerClick();
    void ButtonRemoveTriggerClick();
    void ButtonDuplicateTriggerClick();
    void ButtonUpClick();
    void ButtonDownClick();
    void ButtonAddActionClick();
    void ButtonEditActionClick();
    void ButtonRemoveActionClick();
    void ButtonDuplicateActionClick();
    std::string PollTargetText(int item) const;
    std::string TriggerTargetText(int item) const;

    TMonitoringListModel* PollModel;
    TMonitoringListModel* TriggerModel;
    TMonitoringListModel* ActionModel;
    bool Updating = false;
};
