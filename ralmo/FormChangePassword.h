#pragma once
// The dialog that takes a new setup-mode password twice. OK closes it only when both texts are
// the same; otherwise it says so and stays open. It starts empty at every show, and the caller
// empties it once it has taken the password, so no password stays in it. Main thread only.
#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

class TChangePasswordForm : public QDialog {
public:
    explicit TChangePasswordForm(QWidget* parent = nullptr);
    ~TChangePasswordForm() override;

    // The text of "New password".
    std::string GetNewPassword() const;
    void ClearTexts();

    QLineEdit* LabeledEdit1;
    QLineEdit* LabeledEdit2;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ButtonOKClick();
};

extern TChangePasswordForm* ChangePasswordForm;
