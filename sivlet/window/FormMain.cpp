/*
 * Runs the main window: a tree of files, sets and filters beside a stack of pages that edit them.
 * Selecting a node only marks a target; a double click goes through ShowTreeNode, which stores the
 * pages into the current objects and fills them from the node. The current pointers and the
 * records in FNodeData point at objects reached through FCollection, so they must be cleared
 * before those objects go. Changes to the objects are followed by BuildTree, which makes nodes and
 * records anew, and saving, creating or deleting files ends in ReloadFolder, which asks before
 * dropping unsaved work.
 */
#include "FormMain.h"

#include "Application.h"
#include "Exception.h"
#include "FilterFrame.h"
#include "FormControls.h"
#include "KyvTools.h"
#include "Latin1.h"
#include "NewFilterFile.h"
#include "SysUtils.h"
#include "TiraxBase.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

const char kDropQuestion[] =
    "There are unsaved changes, which loading the folder again would drop. Do you really wish to drop them?";
const char kExitQuestion[] = "There are unsaved changes, do you really wish to exit?";

struct TToolButtonKind {
    const char* name;
    const char* caption;
    const char* hint;
    QStyle::StandardPixmap picture;
};

// Runs parallel to the handlers in CreateToolBar, index by index. The entry without a name is the
// separator and has an empty handler in the same place there; an entry added to one list must be
// added to the other.
const TToolButtonKind kToolButtons[] = {
    {"ToolButton1", "Open dir", "", QStyle::SP_DirOpenIcon},
    {"ToolButton6", "New file", "", QStyle::SP_FileIcon},
    {"ToolButtonSaveAll", "Save all", "", QStyle::SP_DialogSaveButton},
    {"ToolButtonSaveCurrent", "Save current", "", QStyle::SP_DialogApplyButton},
    {nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
    {"ToolButton5", "Copy to selected", "Copy currently shown filter or set to selected", QStyle::SP_ArrowRight},
    {"ToolButtonAdd", "Add", "Add a filter, set or file", QStyle::SP_FileDialogNewFolder},
    {"ToolButtonRemove", "Remove", "Remove currently selected object", QStyle::SP_TrashIcon},
};

// The key of a node: its text (unless only places count) and its place among its siblings, then
// its parent's, up to the root. A file's " *" is left out, so that a file that became modified
// keeps its node selected.
std::string NodeKey(const QTreeWidgetItem* node, bool placesOnly = false)
{
    // The third filter "A" in the first set "S" of the second file "f" gives "A2:S0:f1:", or
    // "2:0:1:" by places only. The places keep siblings of the same name apart.
    std::string key;
    for (; node; node = node->parent()) {
        std::string text = ToStdString(node->text(0));
        const QTreeWidgetItem* parent = node->parent();
        if (!parent && text.size() >= 2 && text.compare(text.size() - 2, 2, " *") == 0)
            text.resize(text.size() - 2);
        const int position = parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(node))
                                    : node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
        key += (placesOnly ? std::string() : text) + IntToStr(position) + ":";
    }
    return key;
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName("MainForm");
    resize(1000, 720);
    // Only the starting folder is set here. It is read in FormShow, when the window is first
    // shown.
    FFolder = GetProgramDir();
    CreateToolBar();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    LabelPath = NewLabel(central, "LabelPath", "");
    layout->addWidget(LabelPath);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    auto* treePanel = new QWidget(splitter);
    treePanel->setToolTip("Double-click tree items to view and  edit.");
    auto* treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    TreeView1 = new QTreeWidget(treePanel);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setRootIsDecorated(false);
    TreeView1->setItemsExpandable(false);
    TreeView1->setExpandsOnDoubleClick(false);
    // No expand buttons: nodes never collapse.
    TreeView1->setStyleSheet("QTreeView::branch { image: none; border-image: none; }");
    treeLayout->addWidget(TreeView1, 1);
    // Files of the folder that the tree leaves out, each time the folder is read: a damaged file
    // must not look like an empty folder.
    LabelLeftOut = NewLabel(treePanel, "LabelLeftOut", "");
    LabelLeftOut->setWordWrap(true);
    LabelLeftOut->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelLeftOut->hide();
    treeLayout->addWidget(LabelLeftOut);
    // Selection alone does not change the page. That lets ButtonSaveToClick copy the shown page to
    // another node that is merely selected.
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { ShowTreeNode(); });
    // Nodes never collapse.
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* node) { node->setExpanded(true); });

    PageControl1 = new QStackedWidget(splitter);
    PageControl1->setObjectName("PageControl1");
    TabSheetFilter = CreateFilterPage();
    TabSheetSet = CreateSetPage();
    TabSheetFile = CreateFilePage();
    NoPage = new QWidget;
    // NoPage must be in the stack before HidePages, which makes it the current widget.
    for (QWidget* page : {TabSheetFilter, TabSheetSet, TabSheetFile, NoPage})
        PageControl1->addWidget(page);
    HidePages();
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 750});
    layout->addWidget(splitter, 1);

    MemoDTD = new QPlainTextEdit(central);
    MemoDTD->setObjectName("MemoDTD");
    MemoDTD->setPlainText(ToQString(NewFilterFileTemplate()));
    MemoDTD->hide();
    setCentralWidget(central);

    FrameFilter1->SetVisibleLength(20);
    // Held in a function member so that the way of asking can be replaced. An empty result means
    // that no folder was chosen, and ToolButton1Click relies on that.
    ChooseFolder = [this](const std::string& folder) {
        SelectDirDialog1.InitialDir = folder;
        return SelectDirDialog1.Execute() ? SelectDirDialog1.Dir : std::string();
    };
}

TMainForm::~TMainForm()
{
    ForgetCurrentObjects();
}

void TMainForm::CreateToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The positions match kToolButtons; the nullptr stands at the separator, where the loop
    // continues before using it.
    const std::vector<std::function<void()>> handlers{
        [this] { ToolButton1Click(); },       [this] { ButtonNewFileClick(); },
        [this] { ToolButtonSaveAllClick(); }, [this] { ToolButtonSaveCurrentClick(); },
        nullptr,                              [this] { ButtonSaveToClick(); },
        [this] { ToolButtonAddClick(); },     [this] { ToolButtonRemoveClick(); },
    };
    for (size_t i = 0; i < std::size(kToolButtons); ++i) {
        const TToolButtonKind& kind = kToolButtons[i];
        if (!kind.name) {
            bar->addSeparator();
            continue;
        }
        auto* button = new QToolButton(bar);
        button->setObjectName(kind.name);
        button->setText(kind.caption);
        // Entries with an empty hint show their caption as the tool tip.
        button->setToolTip(*kind.hint ? QString::fromLatin1(kind.hint) : QString::fromLatin1(kind.caption));
        button->setIcon(style()->standardIcon(kind.picture));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        connect(button, &QToolButton::clicked, this, handlers[i]);
        bar->addWidget(button);
    }
    addToolBar(bar);
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Show events come again whenever a hidden window is shown. Without the flag each of them
    // would load the folder anew and drop unsaved edits without a question.
    if (!Shown) {
        Shown = true;
        FormShow();
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TMainForm::FormShow()
{
    UpdateCaption();
    LoadFolder();
    // LoadFolder ends by showing the selected node, so the pages are hidden after it.
    HidePages();
}

bool TMainForm::FormCloseQuery()
{
    // Two places can hold unsaved work: objects already changed in the collection, and edits on
    // the pages that were not yet stored into them.
    if (!FCollection.IsModified() && !HasUnstoredEdits())
        return true;
    return TiraxBase::AskYesNo(kExitQuestion, 0);
}

void TMainForm::SetFolder(const std::string& folder)
{
    // File names can then be appended directly: "/a/b" becomes "/a/b/", while "/" and an empty
    // folder stay as they are.
    FFolder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

void TMainForm::ForgetCurrentObjects()
{
    FCurrentFile = nullptr;
    FCurrentSet = nullptr;
    FCurrentFilter = nullptr;
    ShownNode = nullptr;
}

// Reads the folder without asking, so callers with possible unsaved work go through ReloadFolder.
// The tree still holds the old nodes until BuildTree, which takes the selection from their texts
// and places; that is how the selected node survives a reload.
void TMainForm::LoadFolder()
{
    // Must come before the collection is cleared: ShowTreeNode below calls StorePages, which must
    // not find pointers to objects that are gone.
    ForgetCurrentObjects();
    FCollection.Clear();
    FNodeData.clear();
    FCollection.LoadDirectory(FFolder);
    ShowLeftOutFiles();
    BuildTree();
    UpdateCaption();
    LabelPath->setText(ToQString(FFolder));
    ShowTreeNode();
}

void TMainForm::ShowLeftOutFiles()
{
    const std::vector<TLeftOutFilterFile>& leftOut = FCollection.GetLeftOut();
    std::string report = "Files left out of the tree (they stay on disk as they are):";
    for (const TLeftOutFilterFile& file : leftOut)
        report += "\n" + file.FileName + ": " + file.Reason;
    LabelLeftOut->setText(ToQString(report));
    // The heading is set even when no file was left out; hiding the label keeps it from view.
    LabelLeftOut->setVisible(!leftOut.empty());
}

// Returns false when the user keeps the unsaved changes. The tree is rebuilt even then, because
// callers may have changed objects or captions before.
bool TMainForm::ReloadFolder()
{
    if ((FCollection.IsModified() || HasUnstoredEdits()) && !TiraxBase::AskYesNo(kDropQuestion, 0)) {
        BuildTree();
        return false;
    }
    LoadFolder();
    return true;
}

const TTreeNodeData* TMainForm::NodeData(const QTreeWidgetItem* node) const
{
    if (!node)
        return nullptr;
    // The node holds an index into FNodeData, not the record. The pointer returned is good until
    // the next BuildTree, which clears the records.
    const auto index = node->data(0, Qt::UserRole).toULongLong();
    return index < FNodeData.size() ? FNodeData[index].get() : nullptr;
}

std::string TMainForm::SelectedNodeKey() const
{
    const QTreeWidgetItem* selected = TreeView1->currentItem();
    return selected ? NodeKey(selected) : std::string();
}

void TMainForm::BuildTree()
{
    // Both keys are taken before the clear, which deletes the nodes that previous and ShownNode
    // point to.
    const std::string key = SelectedNodeKey();
    const QTreeWidgetItem* previous = TreeView1->currentItem();
    const std::string placeKey = previous ? NodeKey(previous, true) : std::string();
    ShownNode = nullptr;
    TreeView1->clear();
    // Records of earlier builds: their nodes are gone with the clear.
    FNodeData.clear();
    const auto addNode = [this](QTreeWidgetItem* node, TTreeNodeData data) {
        // The size before the push is the index of the record about to be added.
        node->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(FNodeData.size()));
        FNodeData.push_back(std::make_unique<TTreeNodeData>(data));
        return node;
    };
    for (int f = 0; f < FCollection.GetFileCount(); ++f) {
        TKYVFilterFile* file = FCollection.GetFile(f);
        auto* fileNode = addNode(new QTreeWidgetItem(TreeView1, {ToQString(file->GetCaption())}),
                                 {TTreeNodeData::KindFile, file, nullptr, nullptr});
        for (int s = 0; s < file->GetSetCount(); ++s) {
            TKYVFilterSet* set = file->GetSet(s);
            auto* setNode = addNode(new QTreeWidgetItem(fileNode, {ToQString(set->Name)}),
                                    {TTreeNodeData::KindSet, file, set, nullptr});
            for (int i = 0; i < set->GetFilterCount(); ++i) {
                TKYVFilter* filter = set->GetFilter(i);
                addNode(new QTreeWidgetItem(setNode, {ToQString(filter->GetName())}),
                        {TTreeNodeData::KindFilter, file, set, filter});
            }
        }
    }
    TreeView1->expandAll();
    // The node of the same text and place; else the one that stands where the selected node
    // stood (a store or a copy may have renamed it).
    QTreeWidgetItem* selected = nullptr;
    QTreeWidgetItem* samePlace = nullptr;
    if (!key.empty()) {
        // An exact match ends the search, while a match by place is only remembered. If
        // "A2:S0:f1:" was renamed to "B", no key matches and the node at "2:0:1:" is taken. After
        // a removal the same rule selects the sibling that moved up; if the last one was removed,
        // nothing is selected.
        for (QTreeWidgetItemIterator it(TreeView1); *it && !selected; ++it) {
            if (NodeKey(*it) == key)
                selected = *it;
            else if (!samePlace && NodeKey(*it, true) == placeKey)
                samePlace = *it;
        }
    }
    if (!selected)
        selected = samePlace;
    TreeView1->setCurrentItem(selected);
    // A null current item alone need not remove the highlight, so the selection is cleared as
    // well.
    if (!selected)
        TreeView1->clearSelection();
    ShownNode = selected;
}

void TMainForm::UpdateCaption()
{
    // Without a current filter the label keeps its last text.
    if (FCurrentFilter)
        LabelFilterCaption->setText(ToQString(FCurrentFilter->GetName() + (FModified ? " *" : "")));
    std::string caption = "TIRAX Filter Editor " + GetProgramVersionText();
    if (FCurrentFile)
        caption += "[ " + FCurrentFile->GetCaption() + " ]";
    setWindowTitle(ToQString(caption));
    QApplication::setApplicationName(ToQString(caption));
}

void TMainForm::HidePages() { PageControl1->setCurrentWidget(NoPage); }

QWidget* TMainForm::VisiblePage() const
{
    QWidget* page = PageControl1->currentWidget();
    return page == NoPage ? nullptr : page;
}

void TMainForm::ShowTreeNode()
{
    // Has to run before the pages are filled: filling overwrites edits that still belong to the
    // current objects.
    StorePages();
    if (const TTreeNodeData* data = NodeData(TreeView1->currentItem())) {
        QWidget* page = TabSheetFile;
        // The parents' pages are filled along with the node's own: a filter fills three pages, a
        // set two, a file one. Showing a file or set leaves the lower current pointers alone, so
        // FCurrentFilter may belong to another set than the one shown.
        if (data->Kind == TTreeNodeData::KindFilter) {
            FCurrentFilter = data->Filter;
            FillFilterPage();
            page = TabSheetFilter;
        }
        if (data->Kind != TTreeNodeData::KindFile) {
            FCurrentSet = data->Set;
            FillSetPage();
            if (data->Kind == TTreeNodeData::KindSet)
                page = TabSheetSet;
        }
        FCurrentFile = data->File;
        FillFilePage();
        PageControl1->setCurrentWidget(page);
        ShownNode = TreeView1->currentItem();
        LabelPath->setText(ToQString(FFolder));
    }
    UpdateCaption();
    // Comes last, since it frees the record that data points to. It also brings names changed by
    // StorePages into the tree.
    BuildTree();
}

void TMainForm::ToolButton1Click()
{
    const std::string chosen = ChooseFolder(FFolder);
    if (chosen.empty())
        return;
    // LoadFolder reads FFolder, so the new folder is set before the reload and put back if the
    // user declines to drop changes.
    const std::string previous = FFolder;
    SetFolder(chosen);
    UpdateCaption();
    if (!ReloadFolder())
        FFolder = previous;
}

void TMainForm::ButtonNewFileClick()
{
    try {
        CreateNewFilterFile(GetProgramDir());
    } catch (const Exception& error) {
        // A failure is reported and the folder is still read again.
        TiraxBase::ShowErrorMessage(error.Message);
    }
    ReloadFolder();
}

void TMainForm::ToolButtonSaveAllClick()
{
    // Stores the pages first, so that IsModified sees edits made on them. Once the files are
    // saved, ReloadFolder has nothing to ask about; a file still modified makes it ask.
    StorePages();
    for (int i = 0; i < FCollection.GetFileCount(); ++i) {
        TKYVFilterFile* file = FCollection.GetFile(i);
        if (file->IsModified())
            file->SaveToFile();
    }
    ReloadFolder();
}

void TMainForm::ToolButtonSaveCurrentClick()
{
    StorePages();
    // Saves the file last shown, which need not be the selected one, and does so whether or not it
    // is modified. The reload covers the whole folder, so changes in other files bring up the
    // question; declining keeps them.
    if (FCurrentFile)
        FCurrentFile->SaveToFile();
    ReloadFolder();
}

// Copies what is shown to the selected node. A shown set becomes a new set in a file or replaces
// the content of a set. Otherwise the filter page becomes a new filter, inside a new set if the
// target is a file, or overwrites the selected filter.
void TMainForm::ButtonSaveToClick()
{
    const TTreeNodeData* target = NodeData(TreeView1->currentItem());
    const TTreeNodeData* shown = NodeData(ShownNode);
    if (!target || !shown)
        return;
    const TKYVFilterSet* sourceSet = shown->Kind == TTreeNodeData::KindSet ? shown->Set : nullptr;
    switch (target->Kind) {
    case TTreeNodeData::KindFile:
        if (sourceSet) {
            target->File->AddSet(std::make_unique<TKYVFilterSet>())->Assign(sourceSet);
        } else {
            // Reads the page before adding the set, so that an exception while reading leaves no
            // empty set behind.
            const TKYVFilter filter = ReadFilterPageOnto(TKYVFilter());
            TKYVFilterSet* set = target->File->AddSet(std::make_unique<TKYVFilterSet>());
            // The copy becomes the current filter, so later edits on the page are stored into it
            // and not into the source.
            FCurrentFilter = set->AddFilter(std::make_unique<TKYVFilter>(filter));
            FModified = false;
        }
        break;
    case TTreeNodeData::KindSet:
        if (sourceSet)
            target->Set->Assign(sourceSet);
        else
            CopyPageToNewFilter(target->Set);
        break;
    default:
        StoreFilterPage(target->Filter);
        FCurrentFilter = target->Filter;
        break;
    }
    UpdateCaption();
    BuildTree();
}

void TMainForm::CopyPageToNewFilter(TKYVFilterSet* set)
{
    // Reads onto a fresh filter, so nothing of the filter shown before is carried over except what
    // the page holds.
    const TKYVFilter filter = ReadFilterPageOnto(TKYVFilter());
    FCurrentFilter = set->AddFilter(std::make_unique<TKYVFilter>(filter));
    FModified = false;
}

void TMainForm::ToolButtonAddClick()
{
    const TTreeNodeData* data = NodeData(TreeView1->currentItem());
    if (!data)
        return;
    // A filter node's record also names its set, so adding on a filter puts a sibling beside it.
    if (data->Kind == TTreeNodeData::KindFile)
        data->File->AddSet(std::make_unique<TKYVFilterSet>());
    else
        data->Set->AddFilter(std::make_unique<TKYVFilter>());
    BuildTree();
}

bool TMainForm::OwnsCurrentFilter(const TKYVFilterSet* set) const
{
    for (int i = 0; i < set->GetFilterCount(); ++i) {
        // Compares addresses, not names, as two filters may have the same name.
        if (set->GetFilter(i) == FCurrentFilter)
            return true;
    }
    return false;
}

void TMainForm::RemoveSet(TKYVFilterFile* file, TKYVFilterSet* set)
{
    // The current filter goes with its set: it must not be stored into later.
    if (FCurrentFilter && OwnsCurrentFilter(set)) {
        FCurrentFilter = nullptr;
        if (VisiblePage() == TabSheetFilter)
            HidePages();
    }
    if (set == FCurrentSet) {
        FCurrentSet = nullptr;
        HidePages();
    }
    // Last, because the checks above still read the set.
    file->RemoveSet(set);
}

void TMainForm::RemoveFile(TKYVFilterFile* file)
{
    // The disk comes first: if the file cannot be deleted, the objects stay untouched and the tree
    // still shows it.
    if (unlink(file->GetPath().c_str()) != 0) {
        TiraxBase::ShowErrorMessage("Cannot delete the file " + file->GetPath() + ": " + std::strerror(errno));
        BuildTree();
        return;
    }
    // Takes the first set each time, as the others move up. Going through the form's RemoveSet
    // clears the current pointers into each set before it goes.
    while (file->GetSetCount() > 0)
        RemoveSet(file, file->GetSet(0));
    if (file == FCurrentFile) {
        FCurrentFile = nullptr;
        HidePages();
    }
    FCollection.RemoveFile(file);
    // Other files may have unsaved changes, so this can ask. Either answer rebuilds the tree, now
    // without the file.
    ReloadFolder();
}

void TMainForm::ToolButtonRemoveClick()
{
    const TTreeNodeData* node = NodeData(TreeView1->currentItem());
    if (!node)
        return;
    // A copy, because RemoveFile rebuilds the tree and thereby frees the record.
    const TTreeNodeData data = *node;
    switch (data.Kind) {
    case TTreeNodeData::KindFile:
        // Cancelling keeps everything as it is, unsaved changes included.
        if (TiraxBase::AskYesNo("Really delete file " + data.File->GetPath() + " ?", 0))
            RemoveFile(data.File);
        // RemoveFile has rebuilt the tree on each of its paths, so BuildTree is not needed here.
        return;
    case TTreeNodeData::KindSet:
        if (TiraxBase::AskYesNo("Really remove the filter set " + data.Set->Name + " ?", 0))
            RemoveSet(data.File, data.Set);
        break;
    default:
        if (TiraxBase::AskYesNo("Really remove filter " + data.Filter->GetName() + " ?", 0)) {
            if (data.Filter == FCurrentFilter) {
                // Cleared before the filter is removed, so that a later StorePages does not write
                // into it.
                FCurrentFilter = nullptr;
                HidePages();
            }
            data.Set->RemoveFilter(data.Filter);
        }
        break;
    }
    BuildTree();
}

int RunFilterEditorWindow(int& argc, char** argv)
{
    // Stands outside the try block, so that it outlives the window and is still there when the
    // handler reports an exception.
    TApplication application(argc, argv);
    try {
        QApplication::setApplicationName("TIRAX Filter Editor");
        TMainForm formMain;
        formMain.show();
        return application.exec();
    } catch (...) {
        TApplication::HandleException();
        // An exception ends the program with exit code 0, after it has been reported.
        return 0;
    }
}
