#pragma once
// A button that runs one of the main window's commands by its name and shows that command's
// caption, hint and enabled state. The views are built before the main window registers its
// commands, so the button finds its command when it is first shown; until then, and when the
// command is not registered, a click still asks the main window to run it by name (which does
// nothing for an unknown name). Main thread only.
#include <QToolButton>

#include <string>

class TActionButton : public QToolButton {
public:
    TActionButton(const std::string& objectName, std::string actionName, QWidget* parent);

    const std::string& ActionName() const { return FActionName; }
    // Looks the command up in the main window's list; true when it is bound.
    bool BindAction();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FitCaption();

    std::string FActionName;
};
