#pragma once
// The folder chooser's window: a drive selector (the root, the home folder and mounted volumes),
// a folder list (the path from the drive down to the current folder, then its subfolders, each
// entered by a double click), Back and Up, creating and deleting folders, Ok and Cancel.
// Failures show an error box and leave the list as it was. Main thread only.
#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class QPushButton;

class TSelectDirForm : public QDialog {
public:
    explicit TSelectDirForm(QWidget* parent);

    // What one Execute gives the window: the caller's result and Dir.
    void vSetup(bool* result, std::string* dir);
    // Shows folder, or its nearest existing parent when it does not exist; the drive selector
    // follows. Folder texts ending in '/' or '\' are taken without it.
    void vGoTo(const std::string& folder);
    const std::string& CurrentFolder() const { return current_; }

    QComboBox* DriveComboBox;
    QToolButton* BackButton;
    QToolButton* UpButton;
    QToolButton* NewFolderButton;
    QToolButton* DeleteFolderButton;
    QListWidget* DirListBox;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    // The drives offered: "/", the home folder, then the mount points of removable and mounted
    // volumes (under /media, /mnt and /run/media) that mounts lists.
    static std::vector<std::string> Drives(const std::string& mounts);

private:
    void vShow(const std::string& folder);
    void vFillList();
    void vSelectDrive(const std::string& folder);
    void vDriveChanged(int index);
    void vBack();
    void vUp();
    void vCreateFolder();
    void vDeleteFolder();
    void vOk();
    void vCancel();
    void vEnter(QListWidgetItem* item);

    bool* result_ = nullptr;
    std::string* dir_ = nullptr;
    std::string current_;
    std::vector<std::string> history_;
    int driveIndex_ = 0;
};
