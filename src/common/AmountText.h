#pragma once

#include "common/Amount.h"

#include <QString>
#include <QVariant>

// Amounts as the windows show and read them: "." as the decimal separator whatever the
// regional settings, the general format, and the conversion's own refusal.
namespace AmountText {

// A figure that is not stored yet.
inline const QString kNotStored = QStringLiteral("0.00");

// "'%s' n'est pas une valeur en virgule flottante correcte", the text in place of %s.
QString notAnAmount(const QString& text);

// The typed text as an amount; otherwise false, with the refusal in *error. A French
// user's "," is taken as the decimal mark, like ".".
bool parse(const QString& text, Amount* amount, QString* error);

QString show(Amount amount);

// An amount as it is written on paper in French: blanks between thousands, "," before at
// least two decimals ("1 500,25", "-12 000,00", "0,0015").
QString french(Amount amount);

// A stored value as it prints: empty for an empty value, the general format otherwise (a
// value no amount holds as it stands, in fifteen significant digits).
QString stored(const QVariant& value);

// A stored value as an amount: empty counts as zero. False for a value out of range.
bool fromStored(const QVariant& value, Amount* amount);

} // namespace AmountText
