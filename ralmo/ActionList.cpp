/*
 * Keeps one QAction per name and runs commands through a map, so that a menu click and a call by
 * name end at the same entry. Add fills the map and a list in order of first registration, and
 * Update turns the stored rule into the enabled state. Execute refreshes that state and triggers
 * the action only if it came out enabled.
 */
#include "ActionList.h"

#include "Latin1.h"

#include <QAction>
#include <QKeySequence>

const char* const kHiddenProperty = "hiddenCommand";

TActionList::TActionList(QObject* parent) : QObject(parent)
{
    setObjectName("ActionList1");
}

QAction* TActionList::Add(TActionRow row)
{
    // A known name reuses its QAction, so pointers already held by menus stay valid and the signal
    // is not connected twice.
    QAction* action = Find(row.name);
    if (action == nullptr) {
        action = new QAction(this);
        action->setObjectName(ToQString(row.name));
        Ordered.push_back(action);
        const std::string name = row.name;
        // The entry is looked up when the action fires, not when it is connected, so a later
        // registration of the name takes effect without a new connection.
        connect(action, &QAction::triggered, this, [this, name] {
            const auto entry = ByName.find(name);
            if (entry != ByName.end() && entry->second.execute)
                entry->second.execute();
        });
    }
    action->setText(ToQString(row.caption));
    action->setProperty("category", ToQString(row.category));
    action->setShortcut(QKeySequence(ToQString(row.shortcut)));
    action->setToolTip(ToQString(row.hint.empty() ? row.caption : row.hint));
    action->setStatusTip(ToQString(row.hint));
    // A hidden QAction is also disabled and could not be run by name: hidden commands keep
    // their action and only their menu items are hidden.
    action->setProperty(kHiddenProperty, !row.visible);
    ByName[row.name] = Entry{action, std::move(row.update), std::move(row.execute)};
    // Must follow the map assignment, because Update finds the rule by name there.
    Update(action);
    return action;
}

QAction* TActionList::Find(const std::string& name) const
{
    const auto entry = ByName.find(name);
    return entry == ByName.end() ? nullptr : entry->second.action;
}

void TActionList::Update(QAction* action)
{
    const auto entry = ByName.find(ToStdString(action->objectName()));
    if (entry == ByName.end())
        return;
    // A command without a handler stays disabled, as in the class library.
    action->setEnabled(entry->second.execute && (!entry->second.update || entry->second.update()));
}

bool IsHiddenCommand(const QAction* action)
{
    return action->property(kHiddenProperty).toBool();
}

void TActionList::UpdateAll()
{
    for (QAction* action : Ordered)
        Update(action);
}

void TActionList::Execute(const std::string& name)
{
    QAction* action = Find(name);
    if (action == nullptr)
        return;
    Update(action);
    if (action->isEnabled())
        action->trigger();
}
