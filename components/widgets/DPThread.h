#pragma once
// The drawing panel's auto-scroll: while the left button is held or a free line is drawn, a step
// every 10 ms scrolls the view near its edges and pushes a dragged icon along. Steps run on the
// GUI thread from a timer that the panel starts and stops; nothing runs at rest or while the
// panel shows no icon. Main thread only.
#include <QObject>
#include <QTimer>

#include <cstdint>

class TDrawPanel;

class TDPThread : public QObject {
public:
    explicit TDPThread(TDrawPanel* panel);

    // The panel shows icons (Resume) or none (Suspend).
    void Resume();
    void Suspend();
    bool bSuspended() const { return suspended_; }
    // Starts or stops the steps by the panel's state; the panel calls it after each mouse event.
    void vWatch();
    bool bStepping() const { return timer_.isActive(); }
    // One step: scroll and push the dragged icon; a changed scroll position repaints.
    void vScrollStep();

    TDrawPanel* Panel;
    // Pixels per step: the panel's PanelScrollSpeed.
    uint16_t ScrollStep;

    static constexpr int kStepMs = 10;

private:
    bool bWanted() const;

    QTimer timer_;
    bool suspended_ = true;
};
