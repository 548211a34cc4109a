#include "FrameGraphicalNetworkView.h"

TMGraphicalNetworkView::TMGraphicalNetworkView(QWidget* parent) : TMNetworkView(parent) {}

void TMGraphicalNetworkView::ViewUpdate()
{
    if (isHidden())
        return;
}

std::string TMGraphicalNetworkView::GetSelectedID()
{
    return std::string();
}

TMNetworkView* TMGraphicalNetworkView::CreateFrame(QWidget* owner)
{
    return new TMGraphicalNetworkView(owner);
}

void TMGraphicalNetworkView::SetNetwork(TMNetwork* network)
{
    TMNetworkView::SetNetwork(network);
    ViewUpdate();
}
