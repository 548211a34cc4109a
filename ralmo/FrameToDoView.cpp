#include "FrameToDoView.h"

TMToDoView::TMToDoView(QWidget* parent) : TMSystemView(parent) {}

void TMToDoView::ViewUpdate()
{
    if (isHidden())
        return;
}

void TMToDoView::SetSubject(const std::string& subjectID)
{
    TMSystemView::SetSubject(subjectID);
    ViewUpdate();
}

void TMToDoView::SelectSubject(const std::string&, const std::string&)
{
    ViewUpdate();
}

TMSystemView* TMToDoView::CreateFrame(QWidget* owner)
{
    return new TMToDoView(owner);
}
