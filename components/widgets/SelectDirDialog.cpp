/*
 * Runs the modal folder window; result starts as false and only the form sets it, through the
 * pointers given to vSetup.
 */
#include "SelectDirDialog.h"

#include "Latin1.h"
#include "SelectDirDialogWin.h"

#include <QApplication>

#include <filesystem>

bool TSelectDirDialog::Execute()
{
    bool result = false;
    TSelectDirForm form(QApplication::activeWindow());
    form.vSetup(&result, &Dir);
    form.vGoTo(InitialDir.empty() ? std::filesystem::current_path().string() : InitialDir);
    form.setWindowTitle(ToQString(Caption));
    form.exec();
    return result;
}
