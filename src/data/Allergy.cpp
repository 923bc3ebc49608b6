#include "data/Allergy.h"

#include <QRegularExpression>
#include <QStringList>

namespace Allergy {

namespace {

// Capitals without accents: "Pénicilline" and "PENICILLINE" are one word to a pharmacist.
QString plain(const QString& text) {
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toUpper().simplified();
}

bool containsWord(const QString& text, const QString& word) {
    const QRegularExpression pattern(QStringLiteral("(^|[^\\w])") +
                                         QRegularExpression::escape(word) +
                                         QStringLiteral("($|[^\\w])"),
                                     QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

// Under three letters a word ("A", "ET", "DE") names nothing.
constexpr int kShortest = 3;

} // namespace

QString matching(const QString& allergies, const QString& medicine, const QString& substance) {
    const QString allergy = plain(allergies);
    if (allergy.isEmpty())
        return {};
    const QString name = plain(medicine);
    const QString active = plain(substance);

    // The medicine's substances and its brand (the name's first word) in the allergy text.
    QStringList candidates = active.split(QRegularExpression("\\s*[/+,;]\\s*"), Qt::SkipEmptyParts);
    const QString brand = name.section(' ', 0, 0);
    if (!brand.isEmpty())
        candidates << brand;
    for (const QString& candidate : candidates)
        if (candidate.size() >= kShortest && containsWord(allergy, candidate))
            return candidate;

    // A term of the allergy text in the medicine's name or substance.
    static const QRegularExpression separators("\\s*(?:[,;/+\\n.()]|\\bET\\b)\\s*");
    for (QString term : allergy.split(separators, Qt::SkipEmptyParts)) {
        term = term.trimmed();
        if (term.size() >= kShortest && (containsWord(name, term) || containsWord(active, term)))
            return term;
    }
    return {};
}

} // namespace Allergy
