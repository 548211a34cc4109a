#pragma once
// The application object of the window programs. No exception ends the program from an event
// handler: each is caught here and shown in an error box, and the program goes on. Creating it
// also installs the Qt user-interaction hooks and the main thread's socket-wait hook (the previous
// ones come back when it is destroyed)
// and keeps '.' as the decimal separator of number texts whatever the user's locale.
#include <QApplication>

#include <exception>
#include <functional>
#include <memory>

class UserInteraction;

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the exception being handled; for the catch blocks around window creation and the
    // event loop of a program's main function.
    static void HandleException();
    // The error box captioned with the application's display name, from any thread. Its text is
    // the exception's message, with a '.' added when it ends in a character above '.'.
    static void ShowException(const std::exception_ptr& error);

private:
    std::shared_ptr<UserInteraction> previousHooks_;
    std::function<void()> previousWaitHook_;
};
