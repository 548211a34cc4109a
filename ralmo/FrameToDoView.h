#pragma once
// The list of steps the user still has to take, below the tree: the to-do items of the network
// selected in the tree, then the system's own, as numbered buttons. A click runs the item and
// signals a change, so that the network check rebuilds the lists.
//
// An item's run may open a dialog, during which the checker rebuilds the lists and this view its
// buttons: the view holds the item for the whole call (items are shared), and old buttons go
// only once the event that clicked them has ended. Main thread only.
#include "FrameSystemView.h"

#include <memory>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TMNetwork;
class TMTodoItem;

class TMToDoView : public TMSystemView {
public:
    explicit TMToDoView(QWidget* parent = nullptr);

    // Rebuilds the buttons; returns at once while hidden or without a system.
    void ViewUpdate() override;
    void EventUpdate(TMObserverEvent) override { ViewUpdate(); }
    // Attaches to the process's system, then refreshes.
    void SetSubject(const std::string& subjectID) override;
    // Refreshes; the arguments are not used.
    void SelectSubject(const std::string& subjectID, const std::string& frameName) override;
    std::string GetSelectedID() override { return GetSubject(); }
    std::string GetSelectedNetworkID() override { return std::string(); }
    std::string GetSelectedModemID() override { return std::string(); }
    TMSystemView* CreateFrame(QWidget* owner) override;

    // Runs the item of that button index (network items first, then the system's) as the lists
    // stand now; an index beyond them runs nothing. Then signals the change.
    void ButtonGroup1Click(int index);

    // The buttons of the last refresh, in order.
    std::vector<QPushButton*> Buttons() const;

    QLabel* Label1;
    QWidget* ButtonGroup1;

private:
    using Items = std::vector<std::shared_ptr<TMTodoItem>>;
    // The selected network in the process's system; null when none is.
    static TMNetwork* SelectedNetwork();
    static Items NetworkItems(TMNetwork* network);
    QWidget* NewButtonPanel();
    void RemoveButtons();
    void AddButton(int number, const std::string& text, bool withHint);

    QScrollArea* ScrollBox;
    QVBoxLayout* ButtonLayout;
    QButtonGroup* Group;
};
