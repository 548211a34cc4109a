#include "FramePropertyNetworkView.h"

TMPropertyNetworkView::TMPropertyNetworkView(QWidget* parent) : TMNetworkView(parent) {}

void TMPropertyNetworkView::ViewUpdate()
{
    if (isHidden())
        return;
}

std::string TMPropertyNetworkView::GetSelectedID()
{
    return NetworkID;
}

TMNetworkView* TMPropertyNetworkView::CreateFrame(QWidget* owner)
{
    return new TMPropertyNetworkView(owner);
}

void TMPropertyNetworkView::SetNetwork(TMNetwork* network)
{
    TMNetworkView::SetNetwork(network);
    ViewUpdate();
}
