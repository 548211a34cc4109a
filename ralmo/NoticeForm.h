#pragma once
// A notice above a longer text, for example the values a modem did not take. Callers set the
// notice, the details and, if they like, the caption, then show it modally. Main thread only.
#include <QDialog>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TNoticeForm : public QDialog {
public:
    explicit TNoticeForm(QWidget* parent = nullptr);
    ~TNoticeForm() override;

    void SetNotice(const std::string& text);
    void SetDetails(const std::string& text);
    // Sets the caption, the notice and the details, then shows the dialog modally.
    void ShowNotice(const std::string& caption, const std::string& notice, const std::string& details);

    QLabel* LabelNotice;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
};

extern TNoticeForm* NoticeForm;
