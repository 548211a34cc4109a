/*
 * Wraps an XML file object in a QObject, so that a parent object can own it. The methods pass
 * their calls on to file_, which holds all the state.
 */
#include "XMLFileComponent.h"

#include "XMLFileTree.h"

TXMLFileComponent::TXMLFileComponent(QObject* owner) : QObject(owner)
{
}

TXMLNode* TXMLFileComponent::operator[](unsigned index) const
{
    return file_[index];
}

TXMLNode* TXMLFileComponent::operator[](const std::string& name) const
{
    return file_[name];
}

void TXMLFileComponent::LoadFromFile(const std::string& path)
{
    file_.LoadFromFile(path);
}

void TXMLFileComponent::SaveToFile(const std::string& path)
{
    file_.SaveToFile(path);
}

// The leading :: picks the global function; without it the name would find this member.
void TXMLFileComponent::CreateNodeTree(QTreeWidget* tree) const
{
    ::CreateNodeTree(file_, tree);
}

TXMLNode* TXMLFileComponent::AddNode(TXMLNode* parent)
{
    return file_.AddNode(parent);
}

TXMLNode* TXMLFileComponent::GetNode(const std::string& name) const
{
    return file_[name];
}

uint32_t TXMLFileComponent::u32GetProgressStatus() const
{
    return file_.u32GetProgressStatus();
}

// The pointer leads into file_, so it is valid only while this component lives; the same goes for
// pGetNodes.
TXMLLines* TXMLFileComponent::pGetFile()
{
    return &file_.Lines;
}

std::string TXMLFileComponent::strGetAsText()
{
    return file_.strGetAsText();
}

TXMLNodes* TXMLFileComponent::pGetNodes()
{
    return &file_.Nodes;
}

uint32_t TXMLFileComponent::u32GetNodeCount() const
{
    return file_.Nodes.u32GetCount();
}

TXMLAttribute* TXMLFileComponent::AddAttribute(const std::string& elementName)
{
    return file_.AddAttribute(elementName);
}
