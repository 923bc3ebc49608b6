#pragma once

#include <QString>

namespace Text {

// Without the spaces and control characters around it: what counts of a typed name.
QString trimmed(const QString& text);

} // namespace Text
