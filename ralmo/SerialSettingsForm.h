#pragma once
// The serial port name, speed and character settings of a connection ("8N1"), edited for the
// connection dialog. Main thread only.
#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

class TSerialSettingsForm : public QDialog {
public:
    explicit TSerialSettingsForm(QWidget* parent = nullptr);
    ~TSerialSettingsForm() override;

    void SetSerialPort(const std::string& port);
    std::string GetSerialPort() const;
    // Chooses the listed speed of the text's number (9600 when the text is no number); none when
    // it is not listed, and then GetBPS gives back the text itself, so that a speed the list
    // lacks survives the dialog.
    void SetBPS(const std::string& bps);
    std::string GetBPS() const;
    // Only a text of exactly three characters (data bits, parity letter, stop bits) changes the
    // choices; a character that names no item chooses none.
    void SetSettings(const std::string& settings);
    std::string GetSettings() const;

    QLineEdit* EditSerialPort;
    QComboBox* cboSpeed;
    QComboBox* cboDatabits;
    QComboBox* cboParity;
    QComboBox* cboStopbits;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

private:
    std::string FGivenBPS;
};

extern TSerialSettingsForm* SerialSettingsForm;
