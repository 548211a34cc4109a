/*
 * Takes TXMLFileComponent through its life as a QObject, its node lookups, and a round trip
 * through a file into a tree widget. One component builds and saves a document, and a second one
 * loads the same path, so the values checked there come from the file and not from memory.
 */
#include "Exception.h"
#include "TestFolders.h"
#include "support/UiTestSupport.h"
#include "XMLFileComponent.h"

#include <QPointer>
#include <QTreeWidget>

namespace {

using XMLFileComponentTest = UiTest;

TEST_F(XMLFileComponentTest, NewComponentIsEmptyAndGoesWithItsOwner)
{
    auto* owner = new QObject;
    // QPointer becomes null when its object is destroyed, which shows that deleting the owner
    // deleted the component too.
    QPointer<TXMLFileComponent> component = new TXMLFileComponent(owner);
    EXPECT_EQ(component->u32GetNodeCount(), 0u);
    EXPECT_EQ(component->u32GetProgressStatus(), 0u);
    EXPECT_EQ((*component)[0u], nullptr);
    delete owner;
    EXPECT_TRUE(component.isNull());
}

TEST_F(XMLFileComponentTest, LookupsStayAtTheTopLevel)
{
    TXMLFileComponent component(nullptr);
    TXMLNode* network = component.AddNode(nullptr);
    network->Name = "Network";
    // This node lies one level down, so the lookups by its name on the component below must find
    // nothing.
    network->AddNode("Modem");

    EXPECT_EQ(component.u32GetNodeCount(), 1u);
    EXPECT_EQ(component.pGetNodes()->pGetAt(0), network);
    EXPECT_EQ(component.GetNode("Network"), network);
    EXPECT_EQ(component["Network"], network);
    EXPECT_EQ(component.GetNode("Modem"), nullptr);
    EXPECT_EQ(component["Modem"], nullptr);

    // A null parent puts the node at the top level, at index 1 behind Network.
    TXMLNode* unnamed = component.AddNode(nullptr);
    EXPECT_EQ(component.u32GetNodeCount(), 2u);
    EXPECT_EQ(component[1u], unnamed);
    EXPECT_EQ(unnamed->Name, "");
    TXMLNode* child = component.AddNode(network);
    // Index 1, because the child named Modem already holds index 0.
    EXPECT_EQ(network->Nodes.pGetAt(1), child);

    EXPECT_NE(component.AddAttribute("Network"), nullptr);
    EXPECT_EQ(network->u32GetAttributeCount(), 1u);
    // A name that matches no top-level node gives null.
    EXPECT_EQ(component.AddAttribute("Nowhere"), nullptr);
}

TEST_F(XMLFileComponentTest, SavesLoadsAndShowsTheDocument)
{
    const TTempFolder folder;
    const std::string path = folder.File("component.xml");
    TXMLFileComponent saved(nullptr);
    TXMLNode* modem = saved.AddNode(nullptr);
    modem->Name = "Modem";
    modem->AddAttribute("Address", "7");
    saved.SaveToFile(path);
    // An attribute is written as a child element that holds its value. The text ends each line
    // with CR LF, while pGetFile keeps the same lines without their endings.
    EXPECT_EQ(saved.strGetAsText(), "<Modem>\r\n\t<Address>7</Address>\r\n</Modem>\r\n");
    EXPECT_EQ(*saved.pGetFile(), (TXMLLines{"<Modem>", "\t<Address>7</Address>", "</Modem>"}));

    TXMLFileComponent loaded(nullptr);
    loaded.LoadFromFile(path);
    ASSERT_NE(loaded["Modem"], nullptr);
    EXPECT_EQ(loaded["Modem"]->strGetAttribute("Address", ""), "7");
    // The status is 0 in a new component and 100 once a load has ended.
    EXPECT_EQ(loaded.u32GetProgressStatus(), 100u);

    QTreeWidget tree;
    loaded.CreateNodeTree(&tree);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("Modem"));

    EXPECT_THROW(loaded.LoadFromFile(folder.File("missing.xml")), Exception);
}

} // namespace
