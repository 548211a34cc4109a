#pragma once
// The Qt side of the main-thread hand-off: makes the application's thread the main thread and
// has its event loop serve the calls that other threads queue.
class QCoreApplication;

// Call on the application's thread, once the application object exists.
void RegisterQtMainThread(QCoreApplication& application);
