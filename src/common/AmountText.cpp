#include "common/AmountText.h"

namespace AmountText {

QString notAnAmount(const QString& text) {
    return QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(text);
}

bool parse(const QString& text, Amount* amount, QString* error) {
    // Anything beyond ASCII (a non-breaking space, an Arabic digit) is no part of an amount;
    // its UTF-8 bytes are refused as such.
    const std::optional<Amount> parsed = Amount::parse(text.toStdString());
    if (!parsed) {
        if (error)
            *error = notAnAmount(text);
        return false;
    }
    *amount = *parsed;
    return true;
}

QString show(Amount amount) {
    return QString::fromStdString(amount.toString());
}

QString stored(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    if (const std::optional<Amount> amount = Amount::fromDouble(number))
        return show(*amount);
    return QString::number(number, 'g', 15);
}

bool fromStored(const QVariant& value, Amount* amount) {
    if (value.isNull() || !value.isValid()) {
        *amount = Amount();
        return true;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    const std::optional<Amount> converted = ok ? Amount::fromDouble(number) : std::nullopt;
    if (!converted)
        return false;
    *amount = *converted;
    return true;
}

} // namespace AmountText
