#include "DialogRows.h"

#include "Latin1.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    auto* row = new QHBoxLayout;
    ok = new QPushButton("&OK");
    ok->setObjectName("ButtonOK");
    cancel = new QPushButton("&Cancel");
    cancel->setObjectName("ButtonCancel");
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

QHBoxLayout* ParameterRow(QLineEdit*& edit, QPushButton*& select)
{
    edit = new QLineEdit;
    edit->setReadOnly(true);
    edit->setStyleSheet("background: #d4d0c8");
    select = new QPushButton("Select...");
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(select);
    return row;
}

void FillNamedList(QComboBox* list, const std::vector<std::pair<std::string, std::string>>& namesAndIDs,
                   const std::string& selectedID)
{
    list->clear();
    int selected = 0;
    for (size_t i = 0; i < namesAndIDs.size(); ++i) {
        list->addItem(ToQString(namesAndIDs[i].first));
        if (namesAndIDs[i].second == selectedID)
            selected = static_cast<int>(i);
    }
    list->setCurrentIndex(list->count() > 0 ? selected : -1);
}
