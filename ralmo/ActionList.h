#pragma once
// The main window's commands: QActions registered under their names, each with an update rule
// that enables it and a command that it runs. Menus, tool bar and buttons use the actions; the
// model's to-do items and the views run them by name. Main thread only.
#include <QObject>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;

struct TActionRow {
    std::string name;
    std::string category;
    std::string caption;
    std::string shortcut; // "Ctrl+O"; empty for none
    std::string hint;
    // False: its menu items are hidden (the action still runs by name).
    bool visible = true;
    // Enabled when it answers true; always enabled without one.
    std::function<bool()> update;
    // Nothing without one (the action only shows).
    std::function<void()> execute;
};

extern const char* const kHiddenProperty;
// Whether the command's menu items are hidden.
bool IsHiddenCommand(const QAction* action);

class TActionList : public QObject {
public:
    explicit TActionList(QObject* parent);

    // Registers the action under its name (a second registration of a name replaces the first's
    // rule and command); the action is parented to this list.
    QAction* Add(TActionRow row);
    // Null for a name that is not registered.
    QAction* Find(const std::string& name) const;
    // As its menu entry would: the update rule first, then the command when enabled. Nothing
    // for an unknown name.
    void Execute(const std::string& name);
    // Runs every update rule; a command without a handler stays disabled (the class library did this when the program was idle).
    void UpdateAll();
    void Update(QAction* action);
    const std::vector<QAction*>& Actions() const { return Ordered; }

private:
    struct Entry {
        QAction* action;
        std::function<bool()> update;
        std::function<void()> execute;
    };
    std::map<std::string, Entry> ByName;
    std::vector<QAction*> Ordered;
};
