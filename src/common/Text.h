#pragma once

#include <QString>

namespace Text {

// Without the spaces and control characters around it: what counts of a typed name.
QString trimmed(const QString& text);

// Without control characters (a pasted tab, a stray escape), line breaks kept where the text
// may hold several lines.
QString withoutControls(const QString& text, bool keepLineBreaks);

} // namespace Text
