/*
 * Offers the packet filter sets of a folder's filter files in one drop-down list and copies the
 * picked one to the caller. ChooseSet stores the name to preselect before exec, because showEvent
 * reads it while it reloads the files and fills the list. GetSelectedSet then turns the list
 * position back into a set. Both walk files and sets in the same order, which is what ties a list
 * entry to its set.
 */
#include "ProtocolForm.h"

#include "FormControls.h"
#include "KYVFilterFile.h"
#include "KyvTools.h"
#include "Latin1.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TProtocolForm* ProtocolForm = nullptr;

TProtocolForm::TProtocolForm(QWidget* parent)
    : QDialog(parent), Folder(GetProgramDir()), FCollection(std::make_unique<TKYVFilterFileCollection>())
{
    setObjectName("ProtocolForm");
    setWindowTitle("Select Protocol");
    resize(378, 80);
    ComboBoxSets = NewDropDownList(this, "ComboBoxSets");
    Button1 = NewPushButton(this, "Button1", "&OK");
    Button2 = NewPushButton(this, "Button2", "&Cancel");
    QHBoxLayout* buttons = NewButtonRow({Button1, Button2});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ComboBoxSets);
    layout->addLayout(buttons);
    connect(ComboBoxSets, &QComboBox::currentIndexChanged, this, [this] { UpdateOK(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TProtocolForm::~TProtocolForm()
{
    if (ProtocolForm == this)
        ProtocolForm = nullptr;
}

void TProtocolForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ComboBoxSets->clear();
    FCollection->LoadDirectory(Folder);
    for (int f = 0; f < FCollection->GetFileCount(); ++f) {
        const TKYVFilterFile* file = FCollection->GetFile(f);
        for (int s = 0; s < file->GetSetCount(); ++s)
            ComboBoxSets->addItem(ToQString(file->GetSet(s)->Name));
    }
    // Of two sets with the same name findText takes the first. A name that is not listed gives -1,
    // which leaves nothing chosen and OK disabled.
    ComboBoxSets->setCurrentIndex(ComboBoxSets->findText(ToQString(SelectedSetName), Qt::MatchExactly));
    // Needed when the index did not change, as with an empty list at the first showing, where no
    // signal comes.
    UpdateOK();
}

void TProtocolForm::UpdateOK()
{
    Button1->setEnabled(ComboBoxSets->currentIndex() >= 0);
}

bool TProtocolForm::ChooseSet(const std::string& preselected, TKYVFilterSet& chosen)
{
    SelectedSetName = preselected;
    if (exec() != QDialog::Accepted)
        return false;
    const TKYVFilterSet* selected = GetSelectedSet();
    if (selected == nullptr)
        return false;
    chosen.Assign(selected);
    return true;
}

// The list is flat, so the position is counted down file by file: with files of 2 and 3 sets,
// position 3 passes the first file, becomes 1 and gives the second set of the second file.
TKYVFilterSet* TProtocolForm::GetSelectedSet() const
{
    int position = ComboBoxSets->currentIndex();
    if (position < 0)
        return nullptr;
    for (int f = 0; f < FCollection->GetFileCount(); ++f) {
        const TKYVFilterFile* file = FCollection->GetFile(f);
        if (position < file->GetSetCount())
            return file->GetSet(position);
        position -= file->GetSetCount();
    }
    return nullptr;
}
