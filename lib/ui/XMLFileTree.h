#pragma once
// Shows a line XML document in a tree view, for looking at a file's content.
#include "XMLFile.h"

class QTreeWidget;
class QTreeWidgetItem;

// Replaces the tree's content: one top-level item per top-level element, captioned with its name,
// filled by AddToTree and shown fully expanded.
void CreateNodeTree(const TXMLFile& file, QTreeWidget* tree);
// Below parent: "[TEXTS]" with each text in double quotes (when the element has texts),
// "[ATTRIBUTES]" with name=value per value line (when it has value lines), then one item per
// child element, filled the same way.
void AddToTree(const TXMLNode& node, QTreeWidgetItem* parent);
