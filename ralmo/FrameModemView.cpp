#include "FrameModemView.h"

#include <QTabWidget>
#include <QVBoxLayout>

TMModemView::TMModemView(QWidget* parent) : QFrame(parent), PageControl1(new QTabWidget(this))
{
    PageControl1->setObjectName("PageControl1");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
}

void TMModemView::ViewUpdate()
{
    if (isHidden())
        return;
}

void TMModemView::SetSubject(const std::string& subjectID)
{
    TMObserverFrame::SetSubject(subjectID);
    ViewUpdate();
}

TMModemView* TMModemView::CreateFrame(QWidget* owner)
{
    return new TMModemView(owner);
}
