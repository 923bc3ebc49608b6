/*
 * Connects Amount to Qt text and to stored values. parse also accepts a single comma as the
 * decimal point. show prints the general format and french prints grouped digits with a decimal
 * comma. stored and fromStored read database values through Amount::fromDouble.
 */
#include "common/AmountText.h"

namespace AmountText {

QString notAnAmount(const QString& text) {
    return QStringLiteral("'%1' n'est pas une valeur en virgule flottante correcte").arg(text);
}

bool parse(const QString& text, Amount* amount, QString* error) {
    // Anything beyond ASCII (a non-breaking space, an Arabic digit) is no part of an amount;
    // its UTF-8 bytes are refused as such.
    QString typed = text;
    // A comma becomes the point only when there is no point and exactly one comma: "12,5" reads as
    // 12.5, while "1,234,5" is refused.
    if (!typed.contains('.') && typed.count(',') == 1)
        typed.replace(',', '.');
    const std::optional<Amount> parsed = Amount::parse(typed.toStdString());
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

QString french(Amount amount) {
    const std::int64_t units = amount.units();
    const std::uint64_t magnitude =
        units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    // Groups of three digits are split by spaces from the right, and at least two decimals are
    // kept. Example: 12345.5 gives "12 345,50", and 0.0001 gives "0,0001".
    QString whole = QString::number(magnitude / Amount::kScale);
    for (int at = whole.size() - 3; at > 0; at -= 3)
        whole.insert(at, ' ');
    QString fraction = QStringLiteral("%1").arg(magnitude % Amount::kScale, 4, 10, QChar('0'));
    while (fraction.size() > 2 && fraction.endsWith('0'))
        fraction.chop(1);
    return (units < 0 ? QStringLiteral("-") : QString()) + whole + ',' + fraction;
}

QString stored(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return {};
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A value that is not a number is shown as its own text.
    if (!ok)
        return value.toString();
    if (const std::optional<Amount> amount = Amount::fromDouble(number))
        return show(*amount);
    // A number outside Amount's range is shown to 15 significant digits.
    return QString::number(number, 'g', 15);
}

bool fromStored(const QVariant& value, Amount* amount) {
    // Null counts as zero and succeeds. A non-number or an out-of-range value fails and leaves
    // *amount as it was.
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
