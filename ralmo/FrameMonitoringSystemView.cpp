#include "FrameMonitoringSystemView.h"

TMMonitoringSystemView::TMMonitoringSystemView(QWidget* parent) : TMSystemView(parent) {}
