#pragma once
// A modal question with OK, Cancel and a third button whose caption the caller chooses; one
// instance serves every use, each use setting all three texts.
#include "ModalResult.h"

#include <QDialog>

#include <string>

class QFrame;
class QLabel;
class QPushButton;

class TCustomButtonDlg : public QDialog {
    Q_OBJECT
public:
    explicit TCustomButtonDlg(QWidget* parent = nullptr);

    // mrOk for OK, mrYes for the third button, mrCancel for Cancel or when the window is closed.
    int Execute(const std::string& caption, const std::string& text, const std::string& customCaption);

    // Closing the window counts as Cancel.
    void reject() override;

    QPushButton* ButtonOK;
    QPushButton* ButtonCustom;
    QPushButton* ButtonCancel;
    QFrame* Panel1;
    QLabel* Label1;
};
