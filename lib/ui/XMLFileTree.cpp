/*
 * Turns a line XML document into tree items by walking its elements depth first. CreateNodeTree
 * makes a root item per top-level element, AddToTree hangs texts, value lines and child elements
 * below it and calls itself for each child, and the finished branch is then expanded. Each item is
 * created with its parent, so the tree owns it and nothing here has to delete one.
 */
#include "XMLFileTree.h"

#include "Latin1.h"

#include <QTreeWidget>

namespace {

QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const std::string& caption)
{
    return new QTreeWidgetItem(parent, QStringList(ToQString(caption)));
}

void ExpandWithDescendants(QTreeWidgetItem* item)
{
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        ExpandWithDescendants(item->child(i));
}

} // namespace

void CreateNodeTree(const TXMLFile& file, QTreeWidget* tree)
{
    tree->clear();
    for (uint32_t i = 0; i < file.Nodes.u32GetCount(); ++i) {
        const TXMLNode* node = file.Nodes.pGetAt(i);
        auto* root = new QTreeWidgetItem(tree, QStringList(ToQString(node->Name)));
        AddToTree(*node, root);
        // Comes after AddToTree because it reaches only the items that exist at the time of the
        // call.
        ExpandWithDescendants(root);
    }
}

void AddToTree(const TXMLNode& node, QTreeWidgetItem* parent)
{
    if (!node.Texts.empty()) {
        QTreeWidgetItem* texts = AddItem(parent, "[TEXTS]");
        for (const std::string& text : node.Texts)
            AddItem(texts, "\"" + text + "\"");
    }
    if (node.Attributes.u32GetCount() > 0) {
        QTreeWidgetItem* attributes = AddItem(parent, "[ATTRIBUTES]");
        for (uint32_t i = 0; i < node.Attributes.u32GetCount(); ++i) {
            const TXMLAttribute* attribute = node.Attributes.pGetAt(i);
            AddItem(attributes, attribute->Name + "=" + attribute->Value);
        }
    }
    for (uint32_t i = 0; i < node.Nodes.u32GetCount(); ++i) {
        const TXMLNode* child = node.Nodes.pGetAt(i);
        AddToTree(*child, AddItem(parent, child->Name));
    }
}
