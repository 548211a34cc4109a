#pragma once
// The settings page of a network ("Settings"): what all its modems share (frequency, network ID
// and its level, forward error correction, routing mode, user protocol, message transfer mode),
// its default modem, its primary network, and the filter editor. Every refresh refills every
// control from the network; the updating flag keeps those fills from writing back.
// Main thread only.
#include "FrameNetworkView.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TActionButton;
class TLed;

class TMPropertyNetworkView : public TMNetworkView {
public:
    explicit TMPropertyNetworkView(QWidget* parent = nullptr);

    // Returns at once while hidden; without a network only the network ID is emptied.
    void ViewUpdate() override;
    // The network ID.
    std::string GetSelectedID() override { return GetSubject(); }
    TMNetworkView* CreateFrame(QWidget* owner) override;
    void EventUpdate(TMObserverEvent) override { ViewUpdate(); }
    // Moves to the new network, then refreshes.
    void SetNetwork(TMNetwork* network) override;

    QLineEdit* LabeledEditName;
    TActionButton* Button2;
    QLineEdit* EditConnection;
    TActionButton* Button1;
    QLabel* LabelFrequency;
    QPushButton* ButtonFrequency;
    QLabel* LabelNetID;
    TActionButton* ButtonNetID;
    QGroupBox* RadioGroupNetIDLevel;
    QRadioButton* RadioLevel0;
    QRadioButton* RadioLevel1;
    QCheckBox* CheckBoxFEC;
    QPushButton* ButtonEditDefaults;
    QComboBox* ComboBoxRouting;
    TActionButton* SpeedButtonChangeProtocol;
    QLabel* LabelFilter;
    QLabel* LabelEntry;
    QLabel* LabelFormat;
    QLabel* LabelAddressLength;
    QPushButton* ButtonSivlet;
    TLed* LedOnline;
    TLed* LedOffline;
    QComboBox* ComboBoxRedundancy;

private:
    QWidget* BuildNameAndConnection();
    QWidget* BuildCommonSettings();
    QWidget* BuildRouting();
    QWidget* BuildProtocol();
    QWidget* BuildTransferMode();
    QWidget* BuildAdditional();
    void ShowOnlineState(TMNetwork& network);
    void FillFilterLabels(TMNetwork& network);
    void FillRouting(TMNetwork& network);
    void FillRedundancy(TMNetwork& network);

    void CheckBoxFECClick();
    void CheckBoxNetIDImprovedClick();
    void ComboBoxRoutingChange();
    void ComboBoxRedundancyChange();
    void CheckBoxOnlineClick(TLed* led);
    void ButtonEditDefaultsClick();
    void ButtonFrequencyClick();
    void ButtonSivletClick();

    bool Updating = false;
};
