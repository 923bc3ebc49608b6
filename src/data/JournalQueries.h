#pragma once

#include "db/Statement.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Connection;
}

// The access journal, TB_JOURNAL. Changes are the database's to write (a trigger on every
// practice table); what only the program sees, a patient's file read, printed or exported,
// a login or a failed one, it reports here through P_JOURNAL_LECTURE, under the connected
// user's name. A report that cannot be written now never stops the work: it waits in this
// process and goes in, with the time it happened, at the next report that can.
namespace JournalQueries {

// The kinds of event, as NATURE holds them.
QStringList natures();
// "Création", "Consultation du dossier"...; the code itself when unknown.
QString natureLabel(const QString& nature);

struct Report {
    QString nature; // CONSULTATION, IMPRESSION, EXPORT_PDF, CONNEXION, ECHEC_CONNEXION
    QString table;
    QString key;
    QString patient; // CODE_PATIENT, empty when none
    QString detail;
    QDateTime when; // the workstation's time, kept for a report written late
};

// Writes the reports still waiting, then this one. false (with the reason) when the server
// would not take it: it is kept, and tried again with the next one.
bool record(db::Connection* connection, const Report& report, QString* error = nullptr);
// The reports kept since a failure, oldest first.
std::vector<Report> waiting();
// Only for tests: forgets the reports kept.
void forgetWaiting();

// What the windows report, in one line each.
bool patientRead(db::Connection* connection, const QString& patient, const QString& what);
bool patientPrinted(db::Connection* connection, const QString& patient, const QString& what,
                    bool pdf);
bool paymentsShown(db::Connection* connection, const QString& what);
bool loggedIn(db::Connection* connection);
// Cannot be written at the time on a guarded database (the shared login may not): it
// waits for the next login.
bool loginFailed(db::Connection* connection, const QString& user);

// What the journal window filters on; an empty field or an invalid date does not filter.
struct Filter {
    QString patient;
    QString user;
    QString nature;
    QDate from;
    QDate to;
};

// The events of the filter, newest first: each filter, with the period, is a range of one
// of the journal's indexes, so the first screen comes without reading the rest.
db::Statement entries(const Filter& filter);

struct Entry {
    QDateTime when;
    QDateTime happened; // null unless reported late
    QString user;
    QString profile;
    QString workstation;
    QString nature;
    QString table;
    QString key;
    QString detail;
};

// Everything recorded about one patient, oldest first, for the printed trail.
bool patientTrail(db::Connection* connection, const QString& patient, std::vector<Entry>* rows,
                  QString* error);
// "NOM Prénom" of a patient, empty when no file has that code (any longer).
bool patientName(db::Connection* connection, const QString& patient, QString* name, QString* error);
// The users the filter offers: every user the practice has.
bool userNames(db::Connection* connection, QStringList* names, QString* error);

// --- archiving -------------------------------------------------------------------------
// How many events came before `limit`, and the last of them: what the archive must hold.
bool eventsBefore(db::Connection* connection, const QDateTime& limit, qint64* count, qint64* last,
                  QString* error);
// In one transaction: the journal's trigger lets it alone delete the events before `limit`
// (up to `last`, so that none added meanwhile goes), then the archive is itself an event.
bool removeArchived(db::Connection* connection, const QDateTime& limit, qint64 last,
                    const QString& detail, QString* error);

} // namespace JournalQueries
