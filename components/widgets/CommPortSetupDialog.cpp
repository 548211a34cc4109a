/*
 * Runs the settings form modally, centred on the active window if there is one; the form reports
 * its outcome through a reference to a local that starts out false.
 */
#include "CommPortSetupDialog.h"

#include "CommPortSetupDialogWin.h"

#include <QApplication>

bool TCommPortSetupDialog::Execute()
{
    if (Settings == nullptr || SetupDialogItems == nullptr || ValidBaudRates == nullptr || AvailablePorts == nullptr)
        return false;
    bool result = false;
    TCommPortSetupDialogForm form(*Settings, *SetupDialogItems, *ValidBaudRates, *AvailablePorts, result);
    if (const QWidget* mainWindow = QApplication::activeWindow())
        form.move(mainWindow->geometry().center() - form.rect().center());
    form.exec();
    return result;
}
