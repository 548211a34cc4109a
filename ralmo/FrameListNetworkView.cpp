#include "FrameListNetworkView.h"

TMListNetworkView::TMListNetworkView(QWidget* parent) : TMNetworkView(parent) {}

void TMListNetworkView::ViewUpdate()
{
    if (isHidden())
        return;
}

std::string TMListNetworkView::GetSelectedID()
{
    return std::string();
}

TMNetworkView* TMListNetworkView::CreateFrame(QWidget* owner)
{
    return new TMListNetworkView(owner);
}

void TMListNetworkView::SetSubject(const std::string& subjectID)
{
    TMNetworkView::SetSubject(subjectID);
    ViewUpdate();
}
