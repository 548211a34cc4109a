#pragma once
// Lets the user edit the six main settings of a serial port (port, rate, data bits, stop bits,
// parity, flow control) in a modal form. The port hands over its working copy of the settings and
// the sets that say which items may be changed, which rates are valid and which ports exist;
// they must outlive Execute. A component of its owner (a QObject, so that ports referring to it
// see it go). Main thread only.
#include "Commporttools.h"

#include <QObject>

class TCommPortSetupDialog : public QObject {
    Q_OBJECT
public:
    explicit TCommPortSetupDialog(QObject* owner = nullptr) : QObject(owner) {}

    Commporttools::TCommPortSetupSettings* Settings = nullptr;
    const Commporttools::TdSetupDialogItems* SetupDialogItems = nullptr;
    const Commporttools::TdBaudRates* ValidBaudRates = nullptr;
    const Commporttools::TdComPorts* AvailablePorts = nullptr;

    // True only when the user confirmed with OK; Settings then holds the chosen values and is
    // otherwise unchanged. False, without a form, while any reference is missing.
    bool Execute();
};
