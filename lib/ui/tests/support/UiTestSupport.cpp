/*
 * Gives each widget test its own application object and answers modal windows without a person.
 * ModalDriver filters the events of the whole application; when a modal window is shown it records
 * the window, takes the next queued action and posts it, so that it runs in the window's own event
 * loop. The remaining functions measure labels, save pictures and stop a test program that hangs.
 */
#include "UiTestSupport.h"

#include "Latin1.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

int applicationArgc = 1;
char applicationName[] = "ui_test";
char* applicationArgv[] = {applicationName, nullptr};

} // namespace

std::unique_ptr<TApplication> CreateTestApplication()
{
    return std::make_unique<TApplication>(applicationArgc, applicationArgv);
}

void UiTest::SetUp()
{
    app_ = CreateTestApplication();
}

void UiTest::TearDown()
{
    app_.reset();
}

// The filter hangs on qApp, so a driver must be created after SetUp and be gone before TearDown.
ModalDriver::ModalDriver()
{
    qApp->installEventFilter(this);
}

ModalDriver::~ModalDriver()
{
    qApp->removeEventFilter(this);
}

ModalDriver& ModalDriver::Then(Action action)
{
    actions_.push_back(std::move(action));
    return *this;
}

bool ModalDriver::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Child widgets get Show events too; only a top-level modal window uses up an action.
        if (widget->isWindow() && widget->isModal())
            Handle(widget);
    }
    // The event is only watched; returning true would keep it from the window.
    return false;
}

void ModalDriver::Handle(QWidget* window)
{
    const auto* box = qobject_cast<QMessageBox*>(window);
    seen_.push_back({ToStdString(window->windowTitle()), box ? ToStdString(box->text()) : std::string(),
                     window->thread() == qApp->thread()});
    Action action;
    if (actions_.empty()) {
        ++unexpected_;
        action = CloseWindow();
    } else {
        action = std::move(actions_.front());
        actions_.pop_front();
    }
    // Runs once the window's own event loop is going.
    QPointer<QWidget> target(window);
    // Acting straight from the Show event would close the window before exec() had entered its
    // loop. The QPointer covers a window that is destroyed before the action runs.
    QTimer::singleShot(0, window, [target, action] {
        if (target)
            action(target);
    });
}

ModalDriver::Action ModalDriver::ClickMessageButton(QMessageBox::StandardButton button)
{
    return [button](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        QAbstractButton* target = box ? box->button(button) : nullptr;
        if (target == nullptr) {
            ADD_FAILURE() << "no such message box button";
            // Closing the window ends its modal loop, so the test goes on and reports the failure
            // instead of blocking.
            window->close();
            return;
        }
        target->click();
    };
}

ModalDriver::Action ModalDriver::ClickButton(const char* objectName)
{
    // Only the pointer is kept, so the name must live until the action has run; a string literal
    // does.
    return [objectName](QWidget* window) {
        auto* button = window->findChild<QPushButton*>(QString::fromLatin1(objectName));
        if (button == nullptr) {
            ADD_FAILURE() << "no button " << objectName;
            window->close();
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

ModalDriver::Action ModalDriver::CloseWindow()
{
    return [](QWidget* window) { window->close(); };
}

ModalDriver::Action ModalDriver::PressEscape()
{
    return [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); };
}

bool ShowsWholeText(const QLabel* label)
{
    return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
}

QRect ShownTextRect(const QLabel* label)
{
    // With this flag an '&' that marks a shortcut letter takes no width, as on the screen.
    const QSize text = label->fontMetrics().size(Qt::TextShowMnemonic, label->text());
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, label->contentsRect());
}

bool InsideParent(const QWidget* widget)
{
    // geometry() is given in the parent's coordinates, the same ones that the parent's rect()
    // uses. A widget without a parent gives false.
    return widget->parentWidget() != nullptr && widget->parentWidget()->rect().contains(widget->geometry());
}

void SaveWidgetPicture(QWidget* widget, const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(TIRAX_TEST_BIN_DIR).parent_path() / "screenshots" / "ui";
    std::filesystem::create_directories(folder);
    // Texts set since the last turn of the event loop are laid out before anything is painted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    widget->grab().save(QString::fromStdString((folder / (name + ".png")).string()));
}

void RunWithHangGuard(const std::string& what, const std::function<void()>& work)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // The watching is done by a second thread, because work keeps this one busy.
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // The condition is checked before the wait begins, so work that ends before the watchdog
        // gets going is not missed.
        if (!finished.wait_for(lock, std::chrono::minutes(1), [&] { return done; })) {
            std::fprintf(stderr, "%s did not finish\n", what.c_str());
            std::_Exit(1);
        }
    });
    work();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
}
