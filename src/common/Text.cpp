#include "common/Text.h"

namespace Text {

QString trimmed(const QString& text) {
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

} // namespace Text
