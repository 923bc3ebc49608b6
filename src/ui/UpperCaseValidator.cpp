#include "ui/UpperCaseValidator.h"

namespace ui {

UpperCaseValidator::UpperCaseValidator(QObject* parent)
    : QValidator(parent) {}

QValidator::State UpperCaseValidator::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    // Same length in and out for the letters of French names, so the caret stays put.
    fixup(input);
    return Acceptable;
}

void UpperCaseValidator::fixup(QString& input) const {
    const QString upper = input.toUpper();
    // "ß" would grow into "SS" and move the caret: keep such letters as typed.
    if (upper.size() == input.size())
        input = upper;
    else
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QString one = QString(input.at(i)).toUpper();
            if (one.size() == 1)
                input[i] = one.at(0);
        }
}

} // namespace ui
