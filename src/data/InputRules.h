#pragma once

#include <QDate>
#include <QString>

// What a typed value must look like before it is stored, whichever window typed it. Each
// refusal is a French sentence naming the field as the practice knows it.
namespace InputRules {

// A telephone number as people write it: digits, blanks and + . - ( ), at least one digit.
// Empty passes: the number is not known.
QString phoneRefusal(const QString& label, const QString& text);
// name@domain.tld, without blanks. Empty passes.
QString emailRefusal(const QString& label, const QString& text);
// A date from 01/01/1900 to a year after `today`: a consultation, a prescription, an analysis
// is dated within the practice's life and its agenda.
QString dateRefusal(const QString& label, const QDate& date, const QDate& today);

} // namespace InputRules
