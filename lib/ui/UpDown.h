#pragma once
// A pair of arrow buttons beside an edit that steps a whole-number position within a range, by
// the given increment, and shows it in the edit. Only the arrows move the position: text typed
// into the edit is not read. OnClick runs after each arrow click, with the new position. Main
// thread only.
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

class TUpDown : public QWidget {
public:
    TUpDown(QLineEdit* associate, int minimum, int maximum, QWidget* parent = nullptr, int increment = 1);

    int Position() const { return Pos; }
    // Clamped to the range; puts the position into the edit. OnClick does not run.
    void SetPosition(int position);
    // One arrow click, up (+1) or down (-1): one increment within the range, the edit updated,
    // then OnClick.
    void Click(int direction);

    std::function<void(int position)> OnClick;
    QToolButton* ButtonUp;
    QToolButton* ButtonDown;

private:
    QLineEdit* Associate;
    int Min;
    int Max;
    int Pos;
    int Increment;
};
