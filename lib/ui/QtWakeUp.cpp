/*
 * Hands RegisterMainThread a callback that posts ServeSynchronizeQueue to the application's event
 * loop, or does nothing once the application is gone.
 */
#include "QtWakeUp.h"

#include "MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

void RegisterQtMainThread(QCoreApplication& application)
{
    QPointer<QCoreApplication> target(&application);
    RegisterMainThread([target] {
        if (target)
            QMetaObject::invokeMethod(target.data(), &ServeSynchronizeQueue, Qt::QueuedConnection);
    });
}
