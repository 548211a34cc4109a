#pragma once
class QGroupBox;

// Enables or disables the group box and each of its direct child widgets; widgets inside nested
// containers keep their own state.
void EnableGroupBox(QGroupBox* groupBox, bool enabled);
