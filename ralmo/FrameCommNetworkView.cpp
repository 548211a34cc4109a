#include "FrameCommNetworkView.h"

TMCommNetworkView::TMCommNetworkView(QWidget* parent) : TMNetworkView(parent) {}

void TMCommNetworkView::ViewUpdate()
{
    if (isHidden())
        return;
}

std::string TMCommNetworkView::GetSelectedID()
{
    return NetworkID;
}

TMNetworkView* TMCommNetworkView::CreateFrame(QWidget* owner)
{
    return new TMCommNetworkView(owner);
}

void TMCommNetworkView::SetSubject(const std::string& subjectID)
{
    TMNetworkView::SetSubject(subjectID);
    ViewUpdate();
}
