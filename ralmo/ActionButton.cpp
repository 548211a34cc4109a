#include "ActionButton.h"

#include "FormSetupMain.h"
#include "Latin1.h"
#include "MMainWindowHost.h"

#include <QAction>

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
    BindAction();
    QToolButton::showEvent(event);
}
