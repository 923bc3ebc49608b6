#pragma once

#include <QValidator>

namespace ui {

// Turns letters into capitals as they are typed ("é" becomes "É"); refuses nothing.
class UpperCaseValidator : public QValidator {
    Q_OBJECT
public:
    explicit UpperCaseValidator(QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
};

} // namespace ui
