#include "FrameInfoNetworkView.h"

TMInfoNetworkView::TMInfoNetworkView(QWidget* parent) : TMNetworkView(parent) {}

void TMInfoNetworkView::ViewUpdate()
{
    if (isHidden())
        return;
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
    TMNetworkView::SetSubject(subjectID);
    ViewUpdate();
}
