#pragma once

#include <QString>

namespace Text {

// Without the spaces and control characters around it: what counts of a typed name.
QString trimmed(const QString& text);

// Without control characters (a pasted tab, a stray escape), line breaks kept where the text
// may hold several lines.
QString withoutControls(const QString& text, bool keepLineBreaks);

// A failure told in the user's words, with the text it came from kept for support: one string,
// so that it travels through every lastError() and error out-parameter unchanged. The error
// box shows the message and offers the details on demand.
QString withDetails(const QString& message, const QString& details);
QString messageOf(const QString& text);
QString detailsOf(const QString& text);

} // namespace Text
