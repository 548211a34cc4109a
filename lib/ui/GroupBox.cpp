/*
 * Overwrites each direct child's own enabled flag, so earlier individual settings are lost.
 */
#include "GroupBox.h"

#include <QGroupBox>

void EnableGroupBox(QGroupBox* groupBox, bool enabled)
{
    groupBox->setEnabled(enabled);
    for (QWidget* child : groupBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
}
