/*
 * Three checks, each returning an empty string when the value passes or is blank, and otherwise a
 * French sentence quoting the text as typed and the field's label.
 */
#include "data/InputRules.h"

#include <QRegularExpression>

namespace InputRules {

namespace {
const QDate kEarliest(1900, 1, 1);
} // namespace

QString phoneRefusal(const QString& label, const QString& text) {
    // The whole trimmed text must come from the allowed set and hold at least one digit: "+33
    // (0)1" passes, "abc" and "+-" do not.
    static const QRegularExpression phone(QStringLiteral("^[0-9 +.()\\-]*[0-9][0-9 +.()\\-]*$"));
    if (text.trimmed().isEmpty() || phone.match(text.trimmed()).hasMatch())
        return {};
    return QStringLiteral("« %1 » n'est pas un numéro de téléphone (%2) : des chiffres, des "
                          "espaces et + . - ( ) seulement")
        .arg(text, label);
}

QString emailRefusal(const QString& label, const QString& text) {
    static const QRegularExpression email(QStringLiteral("^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"));
    if (text.trimmed().isEmpty() || email.match(text.trimmed()).hasMatch())
        return {};
    return QStringLiteral("« %1 » n'est pas une adresse e-mail (%2) : nom@domaine.dz par exemple")
        .arg(text, label);
}

QString dateRefusal(const QString& label, const QDate& date, const QDate& today) {
    const QDate latest = today.addYears(1);
    // An invalid date is never refused; both bounds count as inside.
    if (!date.isValid() || (date >= kEarliest && date <= latest))
        return {};
    const QString shown = QStringLiteral("dd/MM/yyyy");
    return QStringLiteral("La date « %1 » (%2) n'est pas vraisemblable : elle doit être comprise "
                          "entre le %3 et le %4")
        .arg(date.toString(shown), label, kEarliest.toString(shown), latest.toString(shown));
}

} // namespace InputRules
