#pragma once
// The modem settings page: one modem, kept by its ID; its grid and pages come with their own
// work. Main thread only.
#include "FrameObserver.h"

#include <QFrame>

class QTabWidget;

class TMModemView : public QFrame, public TMObserverFrame {
public:
    explicit TMModemView(QWidget* parent = nullptr);

    void ViewUpdate() override;
    // The modem shown.
    std::string GetSelectedID() override { return GetSubject(); }
    // Stores the modem ID, then refreshes.
    void SetSubject(const std::string& subjectID) override;
    TMModemView* CreateFrame(QWidget* owner);

    QTabWidget* PageControl1;
};
