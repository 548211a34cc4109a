#pragma once
// A small looping picture (a magnifier circling over a computer) for a wait whose length is not
// known; it plays from a timer, so it moves while the main thread serves timers. Main thread only.
#include <QTimer>
#include <QWidget>

class TAnimate : public QWidget {
public:
    TAnimate(QWidget* parent, const char* objectName);

    void Play();
    void Stop();
    bool Active() const { return Timer.isActive(); }
    int Frame() const { return FFrame; }

    // The last frame of the loop (frames 0 .. StopFrame).
    int StopFrame = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer Timer;
    int FFrame = 0;
};
