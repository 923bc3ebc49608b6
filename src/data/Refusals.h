#pragma once

#include <QString>

// The database's common refusals told in the practice's words: a record another one needs, a
// value that already exists, a field left empty, a text too long, a right the profile lacks, a
// connection gone. One table of the practice's tables, columns and constraints; whatever it does
// not know keeps Firebird's text.
namespace Refusals {

// Makes every failed statement of this process go through translate() (db::errorText).
void install();

// One French sentence without its full stop, or an empty text when the refusal is not one of
// the common ones. `sqlCode` is Firebird's SQLCODE as the driver gives it ("-530").
QString translate(const QString& sqlCode, const QString& message);

} // namespace Refusals
