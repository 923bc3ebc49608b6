#pragma once

#include <QString>

// Whether a medicine, by its name or its substance, is one the patient's allergy text names.
// The allergy text is free, as the front desk typed it ("Pénicilline, aspirine",
// "allergie à l'Augmentin"): letters are compared without case or accents, on whole words.
namespace Allergy {

// The part of the allergy text that the medicine meets (a substance or a name, in capitals
// without accents); empty when none.
QString matching(const QString& allergies, const QString& medicine, const QString& substance);

} // namespace Allergy
