/*
 * Builds the folder chooser window and moves it through the file system. Navigation ends in vShow,
 * which records the folder being left, makes the new one current, selects the matching drive and
 * refills the list. Back, Up and the opening call reach it through vGoTo, which copes with folders
 * that no longer exist, while double clicks and drive changes call it directly. The outcome is
 * written through the two pointers from vSetup, so that call comes before the window is run.
 */
#include "SelectDirDialogWin.h"

#include "FormControls.h"
#include "Latin1.h"
#include "TiraxBase.h"
#include "UserInteraction.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kPathRole = Qt::UserRole;

// Without the trailing '/' or '\' that folder texts made on Windows may carry; "/" stays.
std::string Normalised(std::string folder)
{
    // The size test keeps a lone "/" from becoming empty.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// The root already ends in a slash, so "/" and "home" give "/home" rather than "//home".
std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool IsFolder(const std::string& path)
{
    // With an error code the test does not throw; a path that cannot be examined counts as no
    // folder.
    std::error_code error;
    return fs::is_directory(path, error);
}

// A mount point as /proc/mounts writes it: blanks and backslashes as octal escapes.
std::string Unescaped(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            // Three octal digits form one character: "\040" is 32, a blank, so "/media/my\040disk"
            // becomes "/media/my disk". The loop's own increment steps over the backslash, the
            // line below over the digits.
            plain += static_cast<char>(std::strtol(text.substr(i + 1, 3).c_str(), nullptr, 8));
            i += 3;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

// True for the base itself too. The character after the base must be a slash, so "/media/usb" is
// below "/media" but "/mediathek" is not.
bool IsBelow(const std::string& folder, const std::string& base)
{
    if (base == "/")
        return true;
    return folder == base || (folder.size() > base.size() && folder.compare(0, base.size(), base) == 0 &&
                              folder[base.size()] == '/');
}

QToolButton* ToolButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, const char* hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(21, 21);
    button->setIcon(parent->style()->standardIcon(picture));
    if (hint != nullptr)
        button->setToolTip(hint);
    return button;
}

} // namespace

// Offers "/", the home folder when HOME names one other than "/", and then each mount point at or
// below /media, /mnt or /run/media, in the order of the mount table and without duplicates.
std::vector<std::string> TSelectDirForm::Drives(const std::string& mounts)
{
    std::vector<std::string> drives{"/"};
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0' && Normalised(home) != "/")
        drives.push_back(Normalised(home));
    std::istringstream lines(mounts);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        // The first two blank-separated fields are device and mount point. A line without a second
        // field leaves the mount point empty, which matches none of the bases.
        fields >> device >> mountPoint;
        mountPoint = Unescaped(mountPoint);
        const bool volume = IsBelow(mountPoint, "/media") || IsBelow(mountPoint, "/mnt") ||
                            IsBelow(mountPoint, "/run/media");
        if (volume && std::find(drives.begin(), drives.end(), mountPoint) == drives.end())
            drives.push_back(mountPoint);
    }
    return drives;
}

TSelectDirForm::TSelectDirForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint)
{
    setObjectName("SelectDirForm");
    setWindowTitle("Select Directory");
    resize(545, 595);
    setMinimumSize(282, 460);

    auto* top = new QWidget(this);
    top->setFixedHeight(29);
    auto* tools = new QHBoxLayout(top);
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(0);
    DriveComboBox = NewDropDownList(top, "DriveComboBox");
    DriveComboBox->setFixedWidth(225);
    QFont driveFont = DriveComboBox->font();
    driveFont.setPixelSize(13);
    DriveComboBox->setFont(driveFont);
    BackButton = ToolButton(top, "BackButton", QStyle::SP_ArrowBack, nullptr);
    UpButton = ToolButton(top, "UpButton", QStyle::SP_FileDialogToParent, nullptr);
    NewFolderButton = ToolButton(top, "NewFolderButton", QStyle::SP_FileDialogNewFolder, "Create new folder");
    DeleteFolderButton = ToolButton(top, "DeleteFolderButton", QStyle::SP_TrashIcon, "Delete folder");
    tools->addWidget(DriveComboBox);
    for (QToolButton* button : {BackButton, UpButton, NewFolderButton, DeleteFolderButton}) {
        tools->addSpacing(8);
        tools->addWidget(button);
    }
    tools->addStretch();

    DirListBox = new QListWidget(this);
    DirListBox->setObjectName("DirListBox");

    auto* bottom = new QWidget(this);
    bottom->setFixedHeight(29);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(2, 2, 2, 2);
    OkButton = NewPushButton(bottom, "OkButton", "Ok");
    CancelButton = NewPushButton(bottom, "CancelButton", "Cancel");
    for (QPushButton* button : {OkButton, CancelButton}) {
        button->setFixedSize(75, 25);
        // Keeps Enter from pressing whichever of these buttons Qt would otherwise treat as the
        // default.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(DirListBox, 1);
    layout->addWidget(bottom);

    // If the table cannot be read the text stays empty, and Drives still returns "/" and the home
    // folder.
    std::ifstream mountsFile("/proc/self/mounts");
    std::stringstream mounts;
    mounts << mountsFile.rdbuf();
    for (const std::string& drive : Drives(mounts.str()))
        DriveComboBox->addItem(ToQString(drive), ToQString(drive));

    // Connected only after the combo box is filled: adding the first item changes the current
    // index, which would otherwise run vDriveChanged before any folder is set.
    connect(DriveComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) { vDriveChanged(i); });
    connect(BackButton, &QToolButton::clicked, this, [this] { vBack(); });
    connect(UpButton, &QToolButton::clicked, this, [this] { vUp(); });
    connect(NewFolderButton, &QToolButton::clicked, this, [this] { vCreateFolder(); });
    connect(DeleteFolderButton, &QToolButton::clicked, this, [this] { vDeleteFolder(); });
    connect(DirListBox, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { vEnter(item); });
    connect(OkButton, &QPushButton::clicked, this, [this] { vOk(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { vCancel(); });
}

// Both pointers stay the caller's and must remain valid while the window runs; vOk and vCancel
// skip a null one.
void TSelectDirForm::vSetup(bool* result, std::string* dir)
{
    result_ = result;
    dir_ = dir;
}

void TSelectDirForm::vGoTo(const std::string& folder)
{
    // Made absolute so that the climb below ends at "/", with "." and ".." resolved by text alone.
    // An empty folder means the process's current one.
    fs::path path = fs::absolute(fs::path(Normalised(folder.empty() ? "." : folder))).lexically_normal();
    // Climbs to the nearest existing folder: for "/tmp/a/b" with only "/tmp" present it tries
    // "/tmp/a" and then stops at "/tmp". The root is its own parent, which ends the loop.
    while (!IsFolder(path.string()) && path.has_parent_path() && path.parent_path() != path)
        path = path.parent_path();
    // Normalising the path can leave a trailing slash again, for instance after a final ".", so it
    // is stripped a second time.
    vShow(Normalised(path.string()));
}

void TSelectDirForm::vShow(const std::string& folder)
{
    // Nothing is recorded for the first folder shown, or when the same folder is shown again.
    if (!current_.empty() && current_ != folder)
        history_.push_back(current_);
    current_ = folder;
    vSelectDrive(folder);
    vFillList();
}

// Picks the longest drive that contains the folder: with "/" and "/home/user" on offer,
// "/home/user/docs" selects the second and "/etc" the first.
void TSelectDirForm::vSelectDrive(const std::string& folder)
{
    int best = 0;
    size_t bestLength = 0;
    for (int i = 0; i < DriveComboBox->count(); ++i) {
        const std::string drive = ToStdString(DriveComboBox->itemData(i).toString());
        if (IsBelow(folder, drive) && drive.size() >= bestLength) {
            best = i;
            bestLength = drive.size();
        }
    }
    // Without the blocker, setting the index would call vDriveChanged, which would jump from the
    // folder to the top of its drive.
    const QSignalBlocker quiet(DriveComboBox);
    DriveComboBox->setCurrentIndex(best);
    driveIndex_ = best;
}

void TSelectDirForm::vFillList()
{
    DirListBox->clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The path rows: "/" and each folder down to the current one.
    std::string path = "/";
    auto* root = new QListWidgetItem(open, "/", DirListBox);
    root->setData(kPathRole, QString("/"));
    // "/home/user" splits into an empty part, which is skipped, then "home" and "user"; with the
    // root row depth ends at 3.
    std::stringstream parts(current_);
    std::string part;
    int depth = 1;
    while (std::getline(parts, part, '/')) {
        if (part.empty())
            continue;
        path = Join(path, part);
        auto* row = new QListWidgetItem(open, ToQString(part), DirListBox);
        row->setData(kPathRole, ToQString(path));
        row->setData(Qt::ToolTipRole, ToQString(path));
        ++depth;
    }
    std::vector<std::string> subfolders;
    std::error_code error;
    // A folder that cannot be opened gives an empty range, so only the path rows appear. An error
    // from is_directory skips just that entry, since increment sets the code anew before the loop
    // tests it.
    for (fs::directory_iterator it(current_, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        if (it->is_directory(error))
            subfolders.push_back(it->path().filename().string());
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& name : subfolders) {
        auto* row = new QListWidgetItem(closed, ToQString(name), DirListBox);
        row->setData(kPathRole, ToQString(Join(current_, name)));
    }
    // The current folder is the last path row.
    DirListBox->setCurrentRow(depth - 1);
}

void TSelectDirForm::vEnter(QListWidgetItem* item)
{
    // Path rows and subfolder rows both carry a full path, so one call serves going up and down.
    // The path is copied out before vShow clears the list and deletes the item.
    vShow(ToStdString(item->data(kPathRole).toString()));
}

void TSelectDirForm::vDriveChanged(int index)
{
    const std::string drive = ToStdString(DriveComboBox->itemData(index).toString());
    // Listing a folder needs read permission and entering it needs execute permission, so both are
    // required.
    if (access(drive.c_str(), R_OK | X_OK) != 0 || !IsFolder(drive)) {
        TiraxBase::ShowErrorMessage("Cannot read drive " + drive + " !");
        // Puts back the last accepted drive without a signal, which would otherwise start this
        // method again. The current folder and the list have not been touched.
        const QSignalBlocker quiet(DriveComboBox);
        DriveComboBox->setCurrentIndex(driveIndex_);
        return;
    }
    driveIndex_ = index;
    vShow(drive);
}

void TSelectDirForm::vBack()
{
    if (history_.empty())
        return;
    const std::string previous = history_.back();
    history_.pop_back();
    current_.clear(); // going back is not itself a step to go back to
    // Through vGoTo, since the folder may have been removed in the meantime; its nearest existing
    // parent is shown then.
    vGoTo(previous);
}

// At the root there is nowhere higher to go; from "/home" the parent is "/".
void TSelectDirForm::vUp()
{
    if (current_ != "/")
        vGoTo(fs::path(current_).parent_path().string());
}

void TSelectDirForm::vCreateFolder()
{
    std::string name = "NewFolder";
    if (!GetUserInteraction().InputText("Create new folder", "Insert name", name))
        return;
    // A slash would place the folder somewhere other than directly inside the current one, and "."
    // and ".." already exist.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        TiraxBase::ShowErrorMessage("Invalid filename!");
        return;
    }
    const std::string path = Join(current_, name);
    // The process's umask reduces these permissions. On success the list is refilled, but the
    // current folder stays the same.
    if (mkdir(path.c_str(), 0777) == 0) {
        vFillList();
        return;
    }
    // A plain file of that name also makes mkdir fail, and then gets the second message.
    TiraxBase::ShowErrorMessage(IsFolder(path) ? "Directory already exists!" : "Cannot create new folder!");
}

void TSelectDirForm::vDeleteFolder()
{
    QListWidgetItem* row = DirListBox->currentItem();
    if (row == nullptr)
        return;
    const std::string name = ToStdString(row->text());
    if (!TiraxBase::AskYesNo("Are you sure you want to delete folder " + name + " ?", 0))
        return;
    // Only an empty folder directly inside the current one: the row "/" or a name leading
    // elsewhere never removes anything.
    const bool direct = !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
    if (direct && rmdir(Join(current_, name).c_str()) == 0) {
        // The refill moves the selection to the current folder's own row.
        vFillList();
        return;
    }
    TiraxBase::ShowErrorMessage("Cannot delete folder " + name + "!");
}

// Returns the folder being shown, not the selected row: a subfolder that is merely highlighted has
// to be entered first.
void TSelectDirForm::vOk()
{
    if (dir_ != nullptr)
        *dir_ = current_;
    if (result_ != nullptr)
        *result_ = true;
    accept();
}

// Clears the caller's folder, unlike closing by the title bar, which does not come through here
// and leaves both targets as they were.
void TSelectDirForm::vCancel()
{
    if (dir_ != nullptr)
        dir_->clear();
    if (result_ != nullptr)
        *result_ = false;
    reject();
}
