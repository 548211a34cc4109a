/*
 * Shows message boxes, input boxes and file dialogs for whichever thread asks. Each question wraps
 * its dialog in a lambda that Synchronize runs on the main thread. The lambda captures the
 * caller's locals by reference, which works because Synchronize returns only after the lambda has
 * run. Answers come back through those locals, which start out as the negative answer. Texts cross
 * to Qt and back as Latin-1.
 */
#include "QtUserInteraction.h"

#include "FormCustomButtonDialog.h"
#include "Latin1.h"
#include "MainThread.h"
#include "ModalResult.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

QMessageBox::Icon IconOf(UserInteraction::MessageKind kind)
{
    // Information leaves the switch, so it shares the final return with any value outside the
    // enumeration.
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
    // With no active window the parent is null and the box stands on its own.
    QMessageBox box(IconOf(kind), CaptionOf(kind), ToQString(text), buttons, QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// The value is both the first text shown and the result. It is written only on confirmation, so a
// cancelled dialog leaves the caller's text as it was.
bool RunInputDialog(const std::string& caption, const std::string& prompt, std::string& value, QLineEdit::EchoMode echo)
{
    bool confirmed = false;
    Synchronize([&] {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(ToQString(caption));
        dialog.setLabelText(ToQString(prompt));
        dialog.setTextEchoMode(echo);
        dialog.setTextValue(ToQString(value));
        confirmed = dialog.exec() == QDialog::Accepted;
        if (confirmed)
            value = ToStdString(dialog.textValue());
    });
    return confirmed;
}

// A filter's patterns as a set: their order, case and separators (blank or ';') do not count.
QStringList PatternSet(const QString& patterns)
{
    // A run of separators counts as one, so "*.B; *.a" and "*.a *.b" both become the list *.a,
    // *.b. Sorting lets a plain list comparison ignore the order.
    QStringList set = patterns.toLower().split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts);
    set.sort();
    set.removeDuplicates();
    return set;
}

} // namespace

// Cuts a closing bracket only when it holds the same pattern set. For the pattern *.a, "Text
// (*.A)" becomes "Text (*.a)", while "Text (old)" keeps its bracket and becomes "Text (old)
// (*.a)". A blank description gives "(*.a)" alone.
QString QtFileFilter(const QString& description, const QString& patterns)
{
    QString text = description.trimmed();
    const qsizetype open = text.lastIndexOf(QLatin1Char('('));
    // The 2 stands for both brackets: in "Text (*.a)" the size is 10 and open is 5, so 3
    // characters are taken from position 6.
    if (open >= 0 && text.endsWith(QLatin1Char(')')) &&
        PatternSet(text.mid(open + 1, text.size() - open - 2)) == PatternSet(patterns))
        text = text.left(open).trimmed();
    return (text.isEmpty() ? QString() : text + QLatin1Char(' ')) + QLatin1Char('(') + patterns + QLatin1Char(')');
}

QStringList QtFileFilters(const std::string& filter)
{
    QStringList filters;
    const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
    // Parts pair up as description and patterns; the bound drops a last part that has no partner,
    // such as the one after a trailing bar.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QtFileFilter(parts[i], patterns);
    }
    return filters;
}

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
    return RunInputDialog(caption, prompt, value, QLineEdit::Normal);
}

bool QtUserInteraction::InputPassword(const std::string& caption, const std::string& prompt, std::string& value)
{
    return RunInputDialog(caption, prompt, value, QLineEdit::Password);
}

int QtUserInteraction::AskYesNoCancel(MessageKind kind, const std::string& text)
{
    QMessageBox::StandardButton button = QMessageBox::Cancel;
    Synchronize([&] { button = RunMessageBox(kind, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); });
    // Only Yes and No have results of their own; whatever else the box returns counts as mrCancel.
    if (button == QMessageBox::Yes)
        return mrYes;
    return button == QMessageBox::No ? mrNo : mrCancel;
}

bool QtUserInteraction::AskOkCancel(MessageKind kind, const std::string& text)
{
    bool ok = false;
    Synchronize([&] { ok = RunMessageBox(kind, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok; });
    return ok;
}

// The choice is input and output: its fields set up the dialog, and fileName alone is overwritten,
// only when a file was chosen.
bool QtUserInteraction::ChooseFile(TFileChoice& choice)
{
    bool chosen = false;
    Synchronize([&] {
        QFileDialog dialog(QApplication::activeWindow(), ToQString(choice.caption), ToQString(choice.folder));
        const bool save = choice.kind == TFileChoice::Kind::Save;
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A save may name a file that does not exist yet; an open must pick an existing one.
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        const QStringList filters = QtFileFilters(choice.filter);
        dialog.setNameFilters(filters);
        // The filter index counts from 1, so 2 selects filters[1]. An index outside the list
        // selects nothing here.
        if (choice.filterIndex >= 1 && choice.filterIndex <= filters.size())
            dialog.selectNameFilter(filters[choice.filterIndex - 1]);
        if (!choice.fileName.empty())
            dialog.selectFile(ToQString(choice.fileName));
        chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
        if (chosen)
            choice.fileName = ToStdString(dialog.selectedFiles().first());
    });
    return chosen;
}

int QtUserInteraction::AskCustomButton(const std::string& caption, const std::string& text,
                                       const std::string& customCaption)
{
    int result = mrCancel;
    Synchronize([&] {
        // Built inside the lambda because widgets may be created and used only on the main thread.
        TCustomButtonDlg dialog(QApplication::activeWindow());
        result = dialog.Execute(caption, text, customCaption);
    });
    return result;
}

// Queues the quit on the application's own thread, so other threads may call this and a running
// handler finishes first. Without an application object it does nothing.
void QtUserInteraction::EndApplication()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, &QCoreApplication::quit, Qt::QueuedConnection);
}
