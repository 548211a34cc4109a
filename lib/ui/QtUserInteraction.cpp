#include "QtUserInteraction.h"

#include "FormCustomButtonDialog.h"
#include "Latin1.h"
#include "MainThread.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon IconOf(UserInteraction::MessageKind kind)
{
    switch (kind) {
    case UserInteraction::MessageKind::Error: return QMessageBox::Critical;
    case UserInteraction::MessageKind::Warning: return QMessageBox::Warning;
    case UserInteraction::MessageKind::Confirmation: return QMessageBox::Question;
    case UserInteraction::MessageKind::Information: break;
    }
    return QMessageBox::Information;
}

QString CaptionOf(UserInteraction::MessageKind kind)
{
    switch (kind) {
    case UserInteraction::MessageKind::Error: return QStringLiteral("Error");
    case UserInteraction::MessageKind::Warning: return QStringLiteral("Warning");
    case UserInteraction::MessageKind::Confirmation: return QStringLiteral("Confirm");
    case UserInteraction::MessageKind::Information: break;
    }
    return QStringLiteral("Information");
}

// Runs on the main thread only.
QMessageBox::StandardButton RunMessageBox(UserInteraction::MessageKind kind, const std::string& text,
                                          QMessageBox::StandardButtons buttons)
{
    QMessageBox box(IconOf(kind), CaptionOf(kind), ToQString(text), buttons, QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void QtUserInteraction::ShowMessage(MessageKind kind, const std::string& text)
{
    Synchronize([&] { RunMessageBox(kind, text, QMessageBox::Ok); });
}

bool QtUserInteraction::AskYesNo(MessageKind kind, const std::string& text)
{
    bool yes = false;
    Synchronize([&] { yes = RunMessageBox(kind, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes; });
    return yes;
}

bool QtUserInteraction::InputText(const std::string& caption, const std::string& prompt, std::string& value)
{
    bool confirmed = false;
    Synchronize([&] {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(ToQString(caption));
        dialog.setLabelText(ToQString(prompt));
        dialog.setTextValue(ToQString(value));
        confirmed = dialog.exec() == QDialog::Accepted;
        if (confirmed)
            value = ToStdString(dialog.textValue());
    });
    return confirmed;
}

int QtUserInteraction::AskCustomButton(const std::string& caption, const std::string& text,
                                       const std::string& customCaption)
{
    int result = mrCancel;
    Synchronize([&] {
        TCustomButtonDlg dialog(QApplication::activeWindow());
        result = dialog.Execute(caption, text, customCaption);
    });
    return result;
}

void QtUserInteraction::EndApplication()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
}
