#include "ActionButton.h"

#include "FormSetupMain.h"
#include "Latin1.h"
#include "MMainWindowHost.h"

#include <QAction>
#include <QLayout>

TActionButton::TActionButton(const std::string& objectName, std::string actionName, QWidget* parent)
    : QToolButton(parent), FActionName(std::move(actionName))
{
    setObjectName(ToQString(objectName));
    setText(ToQString(FActionName));
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QToolButton::clicked, this, [this] {
        if (defaultAction() == nullptr)
            GetMainWindowHost().ExecuteAction(FActionName);
    });
}

bool TActionButton::BindAction()
{
    if (defaultAction() != nullptr)
        return true;
    QAction* action = SetupMainForm == nullptr ? nullptr : SetupMainForm->ActionList1->Find(FActionName);
    if (action == nullptr)
        return false;
    setDefaultAction(action);
    return true;
}

void TActionButton::showEvent(QShowEvent* event)
{
    const bool newlyBound = defaultAction() == nullptr && BindAction();
    QToolButton::showEvent(event);
    if (newlyBound)
        FitCaption();
}

void TActionButton::FitCaption()
{
    // The layout sized the button for the command's name before the command's caption came;
    // lay the row out again now rather than at the next turn of the event loop, so that the
    // first picture of the view already shows the whole caption.
    updateGeometry();
    if (QWidget* parent = parentWidget(); parent != nullptr && parent->layout() != nullptr)
        parent->layout()->activate();
}
