#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace ui {

// The reason a control may not be used in this session, by its objectName; empty when it may.
using Refusal = std::function<QString(const QString& objectName)>;

// Disables every action and widget under root (root included) that `refusal` names, with the
// reason as its tooltip, and keeps it disabled whatever its window's own rules enable later.
// A page of a tab widget loses its tab. A later call lifts the earlier call's locks first.
void applyAccess(QWidget* root, const Refusal& refusal);

bool isAccessLocked(const QObject* object);

} // namespace ui
