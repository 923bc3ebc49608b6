#pragma once

#include "db/Statement.h"

#include <QMap>
#include <QSqlDatabase>
#include <QString>

namespace db {
class Connection;
class DataSet;
} // namespace db

// Every statement the front desk runs on TB_PATIENT. Typed text always travels as a bound
// parameter.
namespace PatientQueries {

// Every patient, counted and placed from the database's kept counts.
db::Statement all();

// Merges the rows the database added to its kept count of patients since the last merge, each
// block's into one. The count does not change; a merge run by another workstation at the same
// moment makes this one fail, harmlessly.
bool mergePatientTotals(db::Connection* connection, QString* error);
// The same in a transaction of its own on a bare handle: the generator's inserts of thousands
// of patients would otherwise leave a row each.
bool mergePatientTotals(QSqlDatabase db, QString* error);

// A name as the search compares it: capitals, accents folded (É -> E, Œ -> OE). The
// database keeps the same form of each last name in NOM_RECHERCHE by a trigger that folds the
// same letters; the two change together.
QString searchForm(const QString& name);

enum class SearchField { Name, SocialSecurity };
// Patients whose last name (or number) begins with the text; a name is compared in its search
// form, so accents and letter case do not count. "%" and "_" act as wildcards. The prefix
// before any wildcard is matched with STARTING WITH so that the column's index serves. An
// empty text gives every patient.
db::Statement search(SearchField field, const QString& text);

// Patients whose last name's search form begins with this letter (the letter list), read
// through the index of (initial, registration number).
db::Statement byInitial(QChar letter);

// Patients whose names equal these exactly, blanks around them ignored. Names longer than
// their columns match nobody (the server would refuse them as parameters).
db::Statement exactNames(const QString& nom, const QString& prenom);

// Codes of the patients whose names begin with these, letter case counting, in `order`
// (the patient table's; the registration number when empty).
db::Statement codesByNamePrefixes(const QString& nom, const QString& prenom, const QString& order);

// The rows of `patients`' own statement narrowed by the grid's filter cells (column ->
// typed text): names and texts by their beginning, letter case ignored; a birth date and
// an age by equality, a cell that is neither matching nobody.
db::Statement filtered(const db::DataSet& patients, const QMap<QString, QString>& cells);

} // namespace PatientQueries
