/*
 * Shows the pending to-do items as numbered buttons in a scroll area and runs the one clicked.
 * ViewUpdate drops the old buttons, fills a new panel with the selected network's items followed
 * by the system's, and puts that panel into the scroll area last. A button's group id is its
 * position in this joined order, and ButtonGroup1Click reads both lists again to turn the id back
 * into an item. The selection comes from the main form; without a selected network just the
 * system's items are listed.
 */
#include "FrameToDoView.h"

#include "FormControls.h"
#include "FormSetupMain.h"
#include "Latin1.h"
#include "MMainWindowHost.h"
#include "MNetwork.h"
#include "MNetworkTopology.h"
#include "MSystem.h"

#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

constexpr int kButtonHeight = 20;

} // namespace

TMToDoView::TMToDoView(QWidget* parent) : TMSystemView(parent)
{
    Label1 = NewLabel(this, "Label1", "TODO List - network");
    ScrollBox = new QScrollArea(this);
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setWidget(NewButtonPanel());
    Group = new QButtonGroup(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1);
    layout->addWidget(ScrollBox, 1);
    connect(Group, &QButtonGroup::idClicked, this, [this](int index) { ButtonGroup1Click(index); });
}

TMSystemView* TMToDoView::CreateFrame(QWidget* owner)
{
    return new TMToDoView(owner);
}

void TMToDoView::SetSubject(const std::string& subjectID)
{
    TMSystemView::SetSubject(subjectID);
    ViewUpdate();
}

void TMToDoView::SelectSubject(const std::string&, const std::string&)
{
    ViewUpdate();
}

TMNetwork* TMToDoView::SelectedNetwork()
{
    TMSystem* system = GetSystem();
    if (system == nullptr || SetupMainForm == nullptr)
        return nullptr;
    const std::string id = SetupMainForm->GetSelectedNetworkID();
    return id.empty() ? nullptr : system->GetNetworkByID(id);
}

TMToDoView::Items TMToDoView::NetworkItems(TMNetwork* network)
{
    TMNetworkTopology* topology = network == nullptr ? nullptr : network->GetTopology();
    if (topology == nullptr)
        return {};
    // The returned vector is complete before the guard lets go, so callers walk it and run items
    // without holding the topology's lock.
    std::lock_guard<TCriticalSection> lock(topology->Lock);
    return topology->TodoList.Items();
}

// Sorts by group id, which AddButton derives from the item's position. The cast holds because
// AddButton puts nothing but QPushButton objects into the group.
std::vector<QPushButton*> TMToDoView::Buttons() const
{
    std::vector<QPushButton*> buttons;
    for (QAbstractButton* button : Group->buttons())
        buttons.push_back(static_cast<QPushButton*>(button));
    std::sort(buttons.begin(), buttons.end(),
              [this](QPushButton* a, QPushButton* b) { return Group->id(a) < Group->id(b); });
    return buttons;
}

QWidget* TMToDoView::NewButtonPanel()
{
    ButtonGroup1 = new QWidget;
    ButtonGroup1->setObjectName("ButtonGroup1");
    ButtonLayout = new QVBoxLayout(ButtonGroup1);
    ButtonLayout->setContentsMargins(2, 2, 2, 2);
    ButtonLayout->setSpacing(1);
    // The stretch has to stay the last layout entry: it keeps a short list at the top, and
    // AddButton inserts in front of it.
    ButtonLayout->addStretch();
    return ButtonGroup1;
}

void TMToDoView::RemoveButtons()
{
    // The old buttons live on until their panel is deleted; out of the group, their ids cannot
    // clash with those of the new ones.
    for (QAbstractButton* button : Group->buttons())
        Group->removeButton(button);
    // The buttons are laid out on a new panel while it is not shown (one layout pass, not one per
    // button); the old panel goes once the event that clicked one of its buttons has ended.
    QWidget* old = ScrollBox->takeWidget();
    // Redirects ButtonGroup1 and ButtonLayout to a fresh panel without a parent; ViewUpdate hands
    // it to the scroll area once it is filled.
    NewButtonPanel();
    old->setParent(this); // hidden; goes with the view at the latest
    old->deleteLater();
}

void TMToDoView::AddButton(int number, const std::string& text, bool withHint)
{
    auto* button = new QPushButton(ToQString(std::to_string(number) + " " + text), ButtonGroup1);
    button->setFixedHeight(kButtonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet("text-align: left; padding-left: 4px;");
    if (withHint)
        button->setToolTip(ToQString(text));
    // With two buttons and the stretch the count is 3, so the third button goes in at 2, just
    // before the stretch.
    ButtonLayout->insertWidget(ButtonLayout->count() - 1, button);
    Group->addButton(button, number - 1);
}

void TMToDoView::ViewUpdate()
{
    TMSystem* system = GetSystem();
    TMNetwork* network = SelectedNetwork();
    // isHidden is also false when merely a parent is invisible, so the list is still kept current
    // then.
    if (system == nullptr || isHidden())
        return;
    RemoveButtons();
    int number = 0;
    if (network != nullptr) {
        Label1->setText(ToQString("TODO - " + network->GetName()));
        for (const auto& item : NetworkItems(network))
            AddButton(++number, item->GetText(), true);
    }
    for (const auto& item : system->GetTodoList())
        AddButton(++number, item->GetText(), false);
    ScrollBox->setWidget(ButtonGroup1);
    ScrollBox->horizontalScrollBar()->setValue(0);
}

void TMToDoView::ButtonGroup1Click(int index)
{
    TMSystem* system = GetSystem();
    if (system == nullptr)
        return;
    const Items networkItems = NetworkItems(SelectedNetwork());
    const Items systemItems = system->GetTodoList();
    // With 3 network items and 2 system items, index 4 is the system's second item (4 - 3 = 1),
    // and index 5 runs nothing.
    const int networkCount = static_cast<int>(networkItems.size());
    if (index < 0 || index >= networkCount + static_cast<int>(systemItems.size()))
        return;
    // Held here: a rebuild while the item runs drops only the lists' references.
    const std::shared_ptr<TMTodoItem> item =
        index < networkCount ? networkItems[static_cast<size_t>(index)]
                             : systemItems[static_cast<size_t>(index - networkCount)];
    item->Execute();
    system->NetworkChanged();
}
