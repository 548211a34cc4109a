/*
 * Lets the user create or edit one action in a tabbed dialog, with a tab for each kind. Action is
 * set before the dialog is shown: null means a new action, otherwise the given one is loaded into
 * the fields. OK takes the kind from the current tab, creates the object if there was none, and
 * writes the fields into it. NewAction owns an object made here while Action merely points to it,
 * so ReleaseNewAction lets go of both together.
 */
#include "ActionForm.h"

#include "FormControls.h"
#include "Latin1.h"
#include "MEmailAction.h"
#include "MShellAction.h"
#include "MWriteToFileAction.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

TActionForm* ActionForm = nullptr;

namespace {

// The lines are UTF-8. The literal before dBm is split because a hex escape takes in every hex
// digit that follows, so d and B would be read as part of \x9C. The text on $OtherModem$ spans
// four entries, each shown as a line of its own.
const char* const kVariableLines[] = {
    "$t$ -- Tab Character",
    "$n$ -- Newline (windows style)",
    "$ModemName$ -- Name of the modem",
    "$NetworkName$ -- Name of the network",
    "$KyvID$ -- ID of the KYV parameter",
    "$KyvName$ -- Name of the KYV parameter",
    "$KyvValue$ -- Value of the KYV parameter",
    "$NumValue$ -- Numeric value of a KYV Parameter",
    "$LogTime$ -- Time part of the time when the action was run (hh:mm:ss:nnn) (n=msecs)",
    "$LogDate$ -- Date part of the time, eg. 20080112 (yyyymmdd)",
    "$DashedDate$ -- Date with dashes, eg.2008-01-12 (yyyy-mm-dd)",
    "$TriggerName$ -- Name of the trigger",
    "$TriggerDescription$ -- Human-readable description of the trigger",
    "$ActionName$ -- Name of the action",
    "$ActionDescription$ -- Human-readable description of the action",
    "$Unit$ -- \xE2\x80\x9CV\xE2\x80\x9D for Volts, \"C\" fo rCelsius, \xE2\x80\x9C" "dBm\xE2\x80\x9D, etc. as applicable",
    "$OtherModem$ -- The modem which originated the transmission ",
    "whose signal strength was measured by $ModemName$. Applicable ",
    "only with the RSSI KYV Parameter, otherwise this will be an empty ",
    "string.",
};

// setLayout makes the page the parent of the widgets in the layout; the page itself has no parent
// until addTab takes it.
QWidget* Page(QLayout* layout)
{
    auto* page = new QWidget;
    page->setLayout(layout);
    return page;
}

} // namespace

TActionForm::TActionForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ActionForm");
    setWindowTitle("Action definition");
    resize(543, 535);
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QFormLayout;
    LabeledEditName = new QLineEdit;
    nameRow->addRow("Action name  ", LabeledEditName);
    layout->addLayout(nameRow);

    PageControl1 = new QTabWidget;
    EditCommand = new QLineEdit;
    EditParameters = new QLineEdit;
    auto* command = new QVBoxLayout;
    command->addWidget(new QLabel("Command"));
    command->addWidget(EditCommand);
    command->addWidget(new QLabel("Parameter list, variables allowed (see below)"));
    command->addWidget(EditParameters);
    command->addStretch();
    TabSheetCommand = Page(command);
    PageControl1->addTab(TabSheetCommand, "Execute a command");

    LabeledEditFilename = new QLineEdit;
    LabeledEditOutput = new QLineEdit;
    auto* file = new QVBoxLayout;
    file->addWidget(new QLabel(
        "Filename, including path, variables are allowed (see below) (Note some may cause errors, eg. $n$)"));
    file->addWidget(LabeledEditFilename);
    file->addWidget(new QLabel("Line to insert into file, variables are allowed (see below)"));
    file->addWidget(LabeledEditOutput);
    file->addStretch();
    TabSheetWriteToFile = Page(file);
    PageControl1->addTab(TabSheetWriteToFile, "Write to file");

    TabSheetPELKO = Page(new QVBoxLayout);
    PageControl1->addTab(TabSheetPELKO, "Pelko control message");

    EditEmailRecipient = new QLineEdit;
    EditEmailSubject = new QLineEdit;
    MemoEmailBody = new QPlainTextEdit;
    MemoEmailBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* email = new QVBoxLayout;
    email->addWidget(new QLabel("Recipient"));
    email->addWidget(EditEmailRecipient);
    email->addWidget(new QLabel("Subject"));
    email->addWidget(EditEmailSubject);
    email->addWidget(new QLabel("Message body"));
    email->addWidget(MemoEmailBody);
    TabSheetEmail = Page(email);
    PageControl1->addTab(TabSheetEmail, "Email");

    TabSheetKYVOperation = Page(new QVBoxLayout);
    PageControl1->addTab(TabSheetKYVOperation, "KYV Operation");
    layout->addWidget(PageControl1, 1);

    layout->addWidget(new QLabel("Available variables:"));
    Memo1 = new QPlainTextEdit;
    Memo1->setReadOnly(true);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (const char* line : kVariableLines)
        Memo1->appendPlainText(QString::fromUtf8(line));
    // Appending can leave the view at the end of the list; this brings the first variable back
    // into sight.
    Memo1->moveCursor(QTextCursor::Start);
    layout->addWidget(Memo1, 1);

    layout->addLayout(NewOkCancelRow(this, ButtonOK, ButtonCancel));

    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
}

void TActionForm::ReleaseNewAction()
{
    // Action may point at the object NewAction owns, so it is cleared as well. If it stayed set,
    // the next show would load it as an existing action instead of offering an empty form.
    NewAction.reset();
    Action = nullptr;
}

void TActionForm::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TActionForm::SetTabShown(QWidget* tab, bool shown)
{
    PageControl1->setTabVisible(PageControl1->indexOf(tab), shown);
}

void TActionForm::ShowOnlyTab(QWidget* tab)
{
    for (QWidget* each : {TabSheetCommand, TabSheetWriteToFile, TabSheetPELKO, TabSheetEmail, TabSheetKYVOperation})
        SetTabShown(each, each == tab);
    // Hiding the current tab makes the tab widget pick another one, so the wanted page is made
    // current only after the loop.
    PageControl1->setCurrentWidget(tab);
}

void TActionForm::FormShow()
{
    if (Action == nullptr) {
        for (QLineEdit* edit : {LabeledEditName, EditEmailRecipient, EditEmailSubject, EditCommand, EditParameters,
                                LabeledEditFilename, LabeledEditOutput})
            edit->clear();
        MemoEmailBody->clear();
        // Shown before the others are hidden, so that a visible tab is there to take over if the
        // current one goes.
        for (QWidget* tab : {TabSheetCommand, TabSheetWriteToFile})
            SetTabShown(tab, true);
        for (QWidget* tab : {TabSheetPELKO, TabSheetKYVOperation, TabSheetEmail})
            SetTabShown(tab, false);
        // The tab active before stays, unless it is one that a new action cannot be.
        if (PageControl1->currentWidget() != TabSheetWriteToFile)
            PageControl1->setCurrentWidget(TabSheetCommand);
        return;
    }
    LabeledEditName->setText(ToQString(Action->GetName()));
    // The casts below are unchecked, so GetType must tell the object's true class. Only the fields
    // of that kind are loaded; the others may keep older text on hidden tabs, which OK does not
    // read.
    switch (Action->GetType()) {
    case atShell: {
        auto* shell = static_cast<TMShellAction*>(Action);
        ShowOnlyTab(TabSheetCommand);
        EditCommand->setText(ToQString(shell->GetCommand()));
        EditParameters->setText(ToQString(shell->GetParameters()));
        break;
    }
    case atWriteToFile: {
        auto* write = static_cast<TMWriteToFileAction*>(Action);
        ShowOnlyTab(TabSheetWriteToFile);
        LabeledEditFilename->setText(ToQString(write->GetFilename()));
        LabeledEditOutput->setText(ToQString(write->GetOutput()));
        break;
    }
    case atEmail: {
        auto* email = static_cast<TMEmailAction*>(Action);
        ShowOnlyTab(TabSheetEmail);
        EditEmailRecipient->setText(ToQString(email->GetRecipient()));
        EditEmailSubject->setText(ToQString(email->GetSubject()));
        MemoEmailBody->setPlainText(ToQString(email->GetBody()));
        break;
    }
    case atOperation: ShowOnlyTab(TabSheetKYVOperation); break;
    // Any other type, atNone included, lands on the page for which ButtonOKClick finds no kind, so
    // OK there leaves the action unchanged.
    default: ShowOnlyTab(TabSheetPELKO); break;
    }
}

void TActionForm::ButtonOKClick()
{
    // The current tab decides the kind. For an existing action ShowOnlyTab left a single tab on
    // view, so the kind matches the object's type and the casts below hold.
    QWidget* tab = PageControl1->currentWidget();
    TMActionType kind = atNone;
    if (tab == TabSheetCommand)
        kind = atShell;
    else if (tab == TabSheetWriteToFile)
        kind = atWriteToFile;
    else if (tab == TabSheetEmail)
        kind = atEmail;
    else if (tab == TabSheetKYVOperation)
        kind = atOperation;
    // Leaves before anything is created or written, and the dialog ends as rejected.
    if (kind == atNone) {
        reject();
        return;
    }
    // FormShow offers a new action the command and file tabs, so it becomes one of those two
    // kinds. From here it is reached through Action like an existing one, while NewAction keeps it
    // alive.
    if (Action == nullptr) {
        NewAction = CreateAction(kind);
        Action = NewAction.get();
    }
    // An existing action is changed in place from here on, so its owner sees the new values
    // without copying anything back.
    Action->SetName(ToStdString(LabeledEditName->text()));
    if (kind == atShell) {
        auto* shell = static_cast<TMShellAction*>(Action);
        shell->SetCommand(ToStdString(EditCommand->text()));
        shell->SetParameters(ToStdString(EditParameters->text()));
    } else if (kind == atWriteToFile) {
        auto* write = static_cast<TMWriteToFileAction*>(Action);
        write->SetFilename(ToStdString(LabeledEditFilename->text()));
        write->SetOutput(ToStdString(LabeledEditOutput->text()));
    } else if (kind == atEmail) {
        auto* email = static_cast<TMEmailAction*>(Action);
        email->SetRecipient(ToStdString(EditEmailRecipient->text()));
        email->SetSubject(ToStdString(EditEmailSubject->text()));
        email->SetBody(ToStdString(MemoEmailBody->toPlainText()));
    }
    accept();
}
