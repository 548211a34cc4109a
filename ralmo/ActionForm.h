#pragma once
// The action dialog: names one action and, by the tab chosen, its kind and texts. With Action
// set, the dialog shows only that kind's tab and OK changes the action in place; with none, it
// offers "Execute a command" and "Write to file", and OK leaves a new action in Action (owned by
// the dialog until ReleaseNewAction). OK on a tab without fields of its own (the Pelko message)
// closes as cancelled. Texts are taken as typed. Main thread only.
#include "MAction.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class TActionForm : public QDialog {
public:
    explicit TActionForm(QWidget* parent = nullptr);

    // Destroys a new action left by OK and sets Action to none.
    void ReleaseNewAction();

    TMAction* Action = nullptr;

    QLineEdit* LabeledEditName;
    QTabWidget* PageControl1;
    QWidget* TabSheetCommand;
    QWidget* TabSheetWriteToFile;
    QWidget* TabSheetPELKO;
    QWidget* TabSheetEmail;
    QWidget* TabSheetKYVOperation;
    QLineEdit* EditCommand;
    QLineEdit* EditParameters;
    QLineEdit* LabeledEditFilename;
    QLineEdit* LabeledEditOutput;
    QLineEdit* EditEmailRecipient;
    QLineEdit* EditEmailSubject;
    QPlainTextEdit* MemoEmailBody;
    QPlainTextEdit* Memo1;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void ButtonOKClick();
    void ShowOnlyTab(QWidget* tab);
    void SetTabShown(QWidget* tab, bool shown);

    std::unique_ptr<TMAction> NewAction;
};

extern TActionForm* ActionForm;
