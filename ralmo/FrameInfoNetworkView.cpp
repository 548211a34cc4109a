/*
 * Shows a network's ID with its modem and link counts, and offers buttons for the design page and
 * the radio tests. The constructor builds the widgets with placeholder texts; SetSubject passes
 * the new ID to the base class and then runs ViewUpdate, which replaces those texts once the page
 * is not hidden and has a network. Nothing is cached between refreshes, so the labels show the
 * state of the last successful ViewUpdate.
 */
#include "FrameInfoNetworkView.h"

#include "ActionButton.h"
#include "FormControls.h"
#include "MMainWindowHost.h"
#include "MNetwork.h"
#include "Latin1.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TMInfoNetworkView::TMInfoNetworkView(QWidget* parent) : TMNetworkView(parent)
{
    auto* layout = new QVBoxLayout(this);

    auto* info = new QGroupBox("Network information", this);
    auto* infoLayout = new QFormLayout(info);
    LabelNetID = NewLabel(info, "LabelNetID", "Label1");
    LabelModemCount = NewLabel(info, "LabelModemCount", "Label1");
    LabelLinkCount = NewLabel(info, "LabelLinkCount", "Label1");
    infoLayout->addRow("Network ID", LabelNetID);
    infoLayout->addRow("Modem count", LabelModemCount);
    infoLayout->addRow("Link count", LabelLinkCount);
    layout->addWidget(info);

    auto* design = new QGroupBox("Design-time operations", this);
    auto* designLayout = new QVBoxLayout(design);
    Label2 = NewLabel(design, "Label2", "Please use the Design View to design your network");
    Button3 = NewPushButton(design, "Button3", "&Design View");
    designLayout->addWidget(Label2);
    designLayout->addWidget(Button3, 0, Qt::AlignLeft);
    layout->addWidget(design);
    // The only button wired to a method of this page. The TActionButtons are given an action name
    // instead.
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });

    auto* tests = new QGroupBox("Tests", this);
    auto* testsLayout = new QVBoxLayout(tests);
    Button1 = new TActionButton("Button1", "TestLocalStatus", tests);
    Button7 = new TActionButton("Button7", "ModemPing", tests);
    Button2 = new TActionButton("Button2", "TestPingAll", tests);
    Button8 = new TActionButton("Button8", "TestPingAllCustom", tests);
    for (TActionButton* button : {Button1, Button7, Button2, Button8})
        testsLayout->addWidget(button, 0, Qt::AlignLeft);
    layout->addWidget(tests);

    // Built in full but hidden, and nothing here shows it again. Its three buttons have no member
    // pointers; the group box owns them as their Qt parent.
    GroupBoxPostDeployment = NewGroupBox(this, "GroupBoxPostDeployment", "Post-deployment operations");
    auto* postLayout = new QVBoxLayout(GroupBoxPostDeployment);
    postLayout->addWidget(new TActionButton("Button4", "ModemAdd", GroupBoxPostDeployment));
    postLayout->addWidget(new TActionButton("Button5", "ModemReplace", GroupBoxPostDeployment));
    postLayout->addWidget(new TActionButton("Button6", "NetworkChangeSetting", GroupBoxPostDeployment));
    GroupBoxPostDeployment->setVisible(false);
    layout->addWidget(GroupBoxPostDeployment);
    layout->addStretch();
}

void TMInfoNetworkView::ViewUpdate()
{
    TMNetwork* network = GetNetwork();
    // Leaves before touching a label, so a network that is gone keeps its last figures on screen.
    if (isHidden() || network == nullptr)
        return;
    LabelNetID->setText(ToQString(network->GetNetID()));
    LabelLinkCount->setText(QString::number(network->GetLinkCount()));
    LabelModemCount->setText(QString::number(network->GetModemCount()));
}

std::string TMInfoNetworkView::GetSelectedID()
{
    return GetSubject();
}

TMNetworkView* TMInfoNetworkView::CreateFrame(QWidget* owner)
{
    return new TMInfoNetworkView(owner);
}

void TMInfoNetworkView::SetSubject(const std::string& subjectID)
{
    // The base class must take the ID first, because ViewUpdate reads the network through
    // GetNetwork.
    TMNetworkView::SetSubject(subjectID);
    ViewUpdate();
}

void TMInfoNetworkView::Button3Click()
{
    // The subject stays the same and only the page changes. The page is named by text, so renaming
    // it elsewhere would not be caught when compiling.
    GetMainWindowHost().SelectSubject(GetSubject(), "MGraphicalNetworkView1");
}
