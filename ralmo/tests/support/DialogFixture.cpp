/*
 * Queues the steps with a modal driver before exec() blocks, and rejects a dialog still visible
 * after them so that exec() can return.
 */
#include "DialogFixture.h"

int RunDialog(QDialog* dialog, const std::function<void()>& steps, bool expectClosed)
{
    ModalDriver driver;
    driver.Then([dialog, steps, expectClosed](QWidget*) {
        steps();
        if (dialog->isVisible()) {
            if (expectClosed)
                ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
    return dialog->exec();
}
