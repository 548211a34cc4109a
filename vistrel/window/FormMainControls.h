/*
 * Makes named widgets without a parent: each factory builds its control and hands it to Named,
 * which sets the object name and returns the same pointer, so creation, naming and further
 * settings can be chained.
 */
#pragma once
// Controls of the main window's pages, made with their object names and settings.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <QStringList>

template <class T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

inline QPushButton* Button(const char* name, const char* caption)
{
    return Named(new QPushButton(QString::fromLatin1(caption)), name);
}

inline QCheckBox* CheckBox(const char* name, const char* caption, bool checked)
{
    auto* box = Named(new QCheckBox(QString::fromLatin1(caption)), name);
    box->setChecked(checked);
    return box;
}

inline QComboBox* DropDownList(const char* name, const QStringList& items, int selected)
{
    auto* box = Named(new QComboBox, name);
    box->addItems(items);
    // Selecting comes after filling, because an empty list has no valid index.
    box->setCurrentIndex(selected);
    return box;
}
