/*
 * Runs the time window modally on copies of the minimum and the selected time, then stores the
 * window's time back whichever button closed it.
 */
#include "SelectTimeDialog.h"

#include "Latin1.h"

#include <QApplication>
#include <QScreen>

bool TSelectTimeDialog::Execute()
{
    bool result = false;
    TSelectTimeDialogForm form(QApplication::activeWindow());
    form.vSetup(TimeSelectionItems, &result, Selected, MinTime);
    form.setWindowTitle(ToQString(Caption));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->geometry().center() - form.rect().center());
    form.exec();
    Selected = form.Time;
    return result;
}
