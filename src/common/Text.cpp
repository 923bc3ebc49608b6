/*
 * Strips blanks and control characters from typed text, and packs a user-facing message with its
 * technical details into one string split on the record separator.
 */
#include "common/Text.h"

namespace Text {

QString trimmed(const QString& text) {
    // A control character counts as blank even where isSpace does not, so a stray escape at either
    // end is cut as well.
    const auto blank = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QString withoutControls(const QString& text, bool keepLineBreaks) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const bool lineBreak = c == '\n' || c == '\r';
        if (c.category() != QChar::Other_Control || (keepLineBreaks && lineBreak))
            kept += c;
    }
    return kept;
}

namespace {
// The record separator: no keyboard types it and no database message holds it.
constexpr QChar kDetails(0x1E);
} // namespace

QString withDetails(const QString& message, const QString& details) {
    // Empty details, or details equal to the message, add nothing: the text stays the bare message
    // and detailsOf returns empty.
    return details.isEmpty() || details == message ? message : message + kDetails + details;
}

QString messageOf(const QString& text) {
    return text.section(kDetails, 0, 0);
}

QString detailsOf(const QString& text) {
    // With no end index, section keeps everything after the first separator, including any later
    // separator.
    return text.section(kDetails, 1);
}

} // namespace Text
