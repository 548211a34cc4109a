#pragma once
// The about box: the program's picture, name, version and maker from the program's version
// entries, and the identifier file's information text. It has no web address: its label stays
// empty and nothing is a link. Shown without blocking the main window. Main thread only.
#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

    void ShowVersionInfo();

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* CompanyName;
    QLabel* LabelWebsite;
    QLabel* Label2;
    QLabel* LabelKYVVersion;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
};

extern TAboutBox* AboutBox;
