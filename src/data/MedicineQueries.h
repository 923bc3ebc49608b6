#pragma once

#include "db/Statement.h"

#include <QString>

// The statements of the medicines catalogue TB_DCI. Typed text always travels as a bound
// parameter.
namespace MedicineQueries {

// Every medicine.
db::Statement all();

// Medicines whose brand name begins with the text, letter case counting; "%" and "_" act as
// wildcards. Without a wildcard the match is a STARTING WITH, which the key's index serves;
// with one, the prefix before it narrows a LIKE the same way. An empty text gives every
// medicine.
db::Statement search(const QString& text);

} // namespace MedicineQueries
