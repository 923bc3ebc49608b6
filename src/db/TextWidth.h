#pragma once

#include <QString>

namespace db {

// How much text a CHAR or VARCHAR column holds, counted as the server checks it: characters
// for a character set such as UTF8, bytes for NONE and OCTETS, which take the UTF-8 that the
// connection sends as it comes.
struct TextWidth {
    static constexpr int kNone = 0;
    static constexpr int kOctets = 1;
    static constexpr int kUtf8 = 4;

    int length = 0; // 0: not a text column, or nothing to check
    int characterSet = kUtf8;

    bool isLimited() const { return length > 0; }
    qsizetype count(const QString& text) const;
    bool fits(const QString& text) const { return !isLimited() || count(text) <= length; }
};

} // namespace db
