#include "Application.h"

#include "Exception.h"
#include "Latin1.h"
#include "MainThread.h"
#include "MainThreadWait.h"
#include "QtUserInteraction.h"
#include "QtWakeUp.h"

#include <QMessageBox>

#include <clocale>
#include <string>

namespace {

std::string MessageOf(const std::exception_ptr& error)
{
    if (!error)
        return std::string();
    try {
        std::rethrow_exception(error);
    } catch (const Exception& exception) {
        return exception.Message;
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "Unknown exception";
    }
}

std::string ExceptionText(const std::exception_ptr& error)
{
    std::string text = MessageOf(error);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt has taken the user's locale for every category; number texts are read and written
    // with '.' throughout the suite.
    std::setlocale(LC_NUMERIC, "C");
    previousHooks_ = SetUserInteraction(std::make_shared<QtUserInteraction>());
    RegisterQtMainThread(*this);
    // A socket wait on the main thread keeps timers, painting and the hand-off going; input
    // waits until it is over.
    previousWaitHook_ =
        SetMainThreadWaitHook([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

TApplication::~TApplication()
{
    SetMainThreadWaitHook(previousWaitHook_);
    SetUserInteraction(previousHooks_);
    // A thread still waiting on the main thread would wait for ever once the object is gone;
    // unregistering serves it, and later calls run in their caller.
    UnregisterMainThread();
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
    }
    return false;
}

void TApplication::HandleException()
{
    if (const std::exception_ptr error = std::current_exception())
        ShowException(error);
}

void TApplication::ShowException(const std::exception_ptr& error)
{
    const QString text = ToQString(ExceptionText(error));
    try {
        Synchronize([&text] {
            QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                            QApplication::activeWindow());
            box.exec();
        });
    } catch (...) {
        // Nothing is left to show a failure of the error box itself.
    }
}

