#pragma once

#include <QString>

class QWidget;

namespace ui {

// Asks for a new password, masked, twice: the second entry stands for the confirmation, since
// a password is never shown back. False when either entry is cancelled or they differ (then
// the user has been told that nothing was stored).
bool askNewPassword(QWidget* parent, QString* password);

} // namespace ui
