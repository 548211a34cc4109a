/*
 * Builds a tree widget from an XML document with CreateNodeTree and compares it with the expected
 * rows as text. DumpTree walks the top-level items and DumpItem goes down through their children,
 * so one string comparison covers captions, nesting, order and expansion.
 */
#include "support/UiTestSupport.h"
#include "XMLFileTree.h"

#include "Latin1.h"

#include <QTreeWidget>

namespace {

using XMLFileTreeTest = UiTest;

// The tree as indented captions; a '+' marks an expanded item that has children.
void DumpItem(const QTreeWidgetItem* item, int depth, std::string& out)
{
    // Two spaces for each level come before the mark: an expanded Modem at depth 2 gives four
    // spaces and "+Modem". An item without children gets no '+', whatever its expanded state.
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + (item->childCount() > 0 && item->isExpanded() ? "+" : "") +
           ToStdString(item->text(0)) + "\n";
    for (int i = 0; i < item->childCount(); ++i)
        DumpItem(item->child(i), depth + 1, out);
}

std::string DumpTree(const QTreeWidget& tree)
{
    std::string out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        DumpItem(tree.topLevelItem(i), 0, out);
    return out;
}

TEST_F(XMLFileTreeTest, DocumentShowsAsAFullyExpandedTree)
{
    TXMLFile file;
    // Elements that hold just a value, such as Port, are expected as attributes of the node around
    // them; Empty and Settings hold no value and are expected as nodes.
    file.LoadFromText("<System>\r\n\t<Name>Harbour \xE5</Name>\r\n\t<Network>\r\n\t\t<Port>COM1</Port>\r\n"
                      "\t\t<Modem>\r\n\t\t\t<Address>12</Address>\r\n\t\t</Modem>\r\n\t\t<Empty>\r\n\t\t</Empty>\r\n"
                      "\t</Network>\r\n</System>\r\n<Settings>\r\n</Settings>\r\n");
    // The second text is empty on purpose: it must still get a row of its own, shown as a pair of
    // quotes.
    file[0u]->Texts = {"first note", ""};

    QTreeWidget tree;
    // A row from earlier use, which building the tree must remove.
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList(QStringLiteral("left over"))));
    CreateNodeTree(file, &tree);

    // Under a node come its texts, then its attributes, then its child nodes; a group with nothing
    // in it gets no heading, as Network shows for texts.
    EXPECT_EQ(DumpTree(tree), "+System\n"
                              "  +[TEXTS]\n"
                              "    \"first note\"\n"
                              "    \"\"\n"
                              "  +[ATTRIBUTES]\n"
                              "    Name=Harbour \xE5\n"
                              "  +Network\n"
                              "    +[ATTRIBUTES]\n"
                              "      Port=COM1\n"
                              "    +Modem\n"
                              "      +[ATTRIBUTES]\n"
                              "        Address=12\n"
                              "    Empty\n"
                              "Settings\n");
    tree.setHeaderHidden(true);
    tree.resize(320, 330);
    SaveWidgetPicture(&tree, "XMLFileTree");
}

TEST_F(XMLFileTreeTest, EmptyDocumentEmptiesTheTree)
{
    TXMLFile file;
    QTreeWidget tree;
    tree.addTopLevelItem(new QTreeWidgetItem(QStringList(QStringLiteral("left over"))));
    CreateNodeTree(file, &tree);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

} // namespace
