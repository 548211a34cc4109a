#pragma once
// The line XML document as a component that belongs to an owner object and goes with it.
#include "XMLFile.h"

#include <QObject>

#include <cstdint>
#include <string>

class QTreeWidget;

class TXMLFileComponent : public QObject {
    Q_OBJECT
public:
    explicit TXMLFileComponent(QObject* owner);

    TXMLNode* operator[](unsigned index) const;
    // First top-level element of that name; children are not searched.
    TXMLNode* operator[](const std::string& name) const;
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path);
    void CreateNodeTree(QTreeWidget* tree) const;
    // An unnamed element below parent, or at the top level when parent is null.
    TXMLNode* AddNode(TXMLNode* parent);
    // As operator[](name).
    TXMLNode* GetNode(const std::string& name) const;
    uint32_t u32GetProgressStatus() const;
    TXMLLines* pGetFile();
    std::string strGetAsText();
    TXMLNodes* pGetNodes();
    uint32_t u32GetNodeCount() const;
    TXMLAttribute* AddAttribute(const std::string& elementName);

private:
    TXMLFile file_;
};
