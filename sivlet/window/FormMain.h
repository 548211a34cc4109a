#pragma once
// The filter editor's window: every packet filter file of one folder as a tree of files, their
// filter sets and filters, and three pages (Filter, Set, File) that edit the current filter, set
// and file. Pages are stored into the model before another node is shown, before saving and by
// "Copy to selected"; a folder load that would drop changes asks first.
//
// Threads: main thread only.
#include "KYVFilterFile.h"
#include "SelectDirDialog.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFrameFilter;
struct TFilterPageTexts;

// What a tree node stands for: a file, a set or a filter of the collection.
struct TTreeNodeData {
    enum : uint8_t { KindFile = 0, KindSet = 1, KindFilter = 2 };
    uint8_t Kind = KindFile;
    TKYVFilterFile* File = nullptr;
    TKYVFilterSet* Set = nullptr;
    TKYVFilter* Filter = nullptr;
};

class TMainForm : public QMainWindow {
    Q_OBJECT

public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Asks for a folder starting at the given one: the chosen folder, "" when cancelled. The
    // folder chooser unless a test sets its own.
    std::function<std::string(const std::string&)> ChooseFolder;

    // Handlers. A page that cannot be stored raises; the operation then does not go on.
    void FormShow();
    // True when the window may close.
    bool FormCloseQuery();
    void ShowTreeNode();
    void ToolButton1Click();
    void ButtonNewFileClick();
    void ToolButtonSaveAllClick();
    void ToolButtonSaveCurrentClick();
    void ButtonSaveToClick();
    void ToolButtonAddClick();
    void ToolButtonRemoveClick();
    void GenericFilterFormChange();
    void LabeledEditEndCharCountChange();

    const std::string& Folder() const { return FFolder; }
    void SetFolder(const std::string& folder);
    TKYVFilterFileCollection& Collection() { return FCollection; }
    TKYVFilterFile* CurrentFile() const { return FCurrentFile; }
    TKYVFilterSet* CurrentSet() const { return FCurrentSet; }
    TKYVFilter* CurrentFilter() const { return FCurrentFilter; }
    bool IsModified() const { return FModified; }
    // Pages typed on but not stored into the model.
    bool HasUnstoredEdits() const;
    // The page shown, none when no page is visible.
    QWidget* VisiblePage() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateToolBar();
    QWidget* CreateFilterPage();
    QWidget* CreateFilterHeaderGroup();
    QWidget* CreateFilterActionsGroup();
    QWidget* CreateSetPage();
    QWidget* CreateFilePage();
    QLineEdit* LabeledEdit(const char* name, const char* label, const char* text);

    void LoadFolder();
    // Names the files of the folder that the last load left out, and why; hidden when none.
    void ShowLeftOutFiles();
    // Loads the folder unless that would drop changes and the user keeps them; then only the
    // tree is built again. True when it loaded.
    bool ReloadFolder();
    void ForgetCurrentObjects();
    void BuildTree();
    std::string SelectedNodeKey() const;
    void UpdateCaption();
    const TTreeNodeData* NodeData(const QTreeWidgetItem* node) const;
    void HidePages();

    // Each edit of the Filter page with the text it shows.
    using TFilterEdit = std::pair<QLineEdit*, std::string TFilterPageTexts::*>;
    std::array<TFilterEdit, 10> FilterEdits() const;
    void FillFilterPage();
    void FillSetPage();
    void FillFilePage();
    void StorePages();
    // The filter the Filter page describes, built on base; raises naming the field that fails.
    TKYVFilter ReadFilterPageOnto(const TKYVFilter& base) const;
    void StoreFilterPage(TKYVFilter* target);
    void StoreSetPage();
    void StoreFilePage();
    void RenameCurrentFile(const std::string& name);
    bool SetPageDiffers() const;
    bool FilePageDiffers() const;
    void CopyPageToNewFilter(TKYVFilterSet* set);
    // Removes a set from its file, forgetting the current set and filter when they go with it.
    void RemoveSet(TKYVFilterFile* file, TKYVFilterSet* set);
    void RemoveFile(TKYVFilterFile* file);
    bool OwnsCurrentFilter(const TKYVFilterSet* set) const;

    std::string FFolder;
    TKYVFilterFileCollection FCollection;
    TKYVFilterFile* FCurrentFile = nullptr;
    TKYVFilterSet* FCurrentSet = nullptr;
    TKYVFilter* FCurrentFilter = nullptr;
    QTreeWidgetItem* ShownNode = nullptr;
    bool Updating = false;
    bool FModified = false;
    bool Shown = false;
    std::vector<std::unique_ptr<TTreeNodeData>> FNodeData;
    // The frame length of the filter shown: kept by a store when the ruler could not show it.
    int32_t FilledFrameLength = 0;
    // A rename that failed is reported once for each name typed.
    std::string ReportedRenameName;
    TSelectDirDialog SelectDirDialog1;

    QLabel* LabelPath = nullptr;
    QLabel* LabelLeftOut = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* TabSheetFilter = nullptr;
    QWidget* TabSheetSet = nullptr;
    QWidget* TabSheetFile = nullptr;
    QWidget* NoPage = nullptr;
    QPlainTextEdit* MemoDTD = nullptr;

    QLabel* LabelFilterCaption = nullptr;
    TFrameFilter* FrameFilter1 = nullptr;
    QLineEdit* LabeledEditID = nullptr;
    QLineEdit* LabeledEditName = nullptr;
    QLineEdit* LabeledEditMaxLen = nullptr;
    QLineEdit* LabeledEditLengthOffset = nullptr;
    QLineEdit* LabeledEditEndCharCount = nullptr;
    QSpinBox* UpDown1 = nullptr;
    QLineEdit* LabeledEditEndchars = nullptr;
    QLineEdit* LabeledEditDiscardFromStart = nullptr;
    QLineEdit* LabeledEditExtension = nullptr;
    QListWidget* CheckListBoxFlags = nullptr;
    QLineEdit* LabeledEditSendTo = nullptr;
    QLineEdit* LabeledEditDiscard = nullptr;

    QLineEdit* EditSetName = nullptr;
    QLabel* LabelSetFilterCount = nullptr;
    QLabel* LabelAddressLength = nullptr;
    QLabel* LabelAddressWarning = nullptr;
    QLabel* LabelSetTooManyFiltersWarning = nullptr;
    std::array<QRadioButton*, 2> RadioGroupFormat{};
    std::array<QRadioButton*, 3> RadioGroupEntry{};

    QLineEdit* EditFileName = nullptr;
    QLabel* LabelFileSetCount = nullptr;
    QLabel* LabelFileFilterCount = nullptr;
    QLineEdit* EditComment = nullptr;
};

// The program with its window: the application object, the window and the event loop. A failure
// on the way is shown in an error box.
int RunFilterEditorWindow(int& argc, char** argv);
