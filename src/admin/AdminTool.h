#pragma once

#include "db/Connection.h"

#include <QDate>
#include <QStringList>
#include <QTextStream>

#include <functional>

// vireon-admin: creates practice databases, loads the demo practice, generates patients,
// upgrades, backs up and restores. Lives in the core library so that the tests drive it like
// the command line does.
class AdminTool {
public:
    enum ExitCode { Ok = 0, Failed = 1, Usage = 2 };

    // Reads one line of standard input for an option given "-" (its name in option); false
    // when there is none.
    using LineReader = std::function<bool(const QString& option, QString* line)>;

    // Where each backup's outcome is noted for whoever watches the machine (the system log
    // under vireon-backup for the command line): failed, and one line of text.
    using Journal = std::function<void(bool failed, const QString& line)>;

    AdminTool(QTextStream& out, QTextStream& err, LineReader readLine = {}, Journal journal = {});

    // args without the program name, e.g. {"create", "/tmp/a.fdb", "--admin-password", "-"}.
    int run(const QStringList& args);

    // "host:path-or-alias" goes through that server; anything else is a file, embedded.
    static db::ConnectionParams parseDatabase(const QString& target, const QString& password);

    // The steps themselves, for the tests and the fixture.
    // guarded: params are the server's administrator, who owns the new database; it guards
    // itself, ADMINISTRATEUR being an account of the server.
    static bool create(const db::ConnectionParams& params, const QString& adminPassword,
                       QString* error, bool guarded = false);
    // Opens the database as the server's administrator, able to manage the server's accounts:
    // SYSDBA as such, the database's owner through the RDB$ADMIN role he grants himself.
    static bool openAsServerAdministrator(db::Connection& connection,
                                          const db::ConnectionParams& admin, QString* error);
    // Whether the workstations' shared login owns the practice's tables, and what to do then.
    static bool sharedLoginOwns(db::Connection& connection, bool* owns, QString* error);
    static QString sharedLoginOwnsMessage();
    // The objects' rights, the roles, and an account for every user (DatabaseAccounts).
    static bool guard(db::Connection& connection, const QMap<QString, QString>& passwords,
                      QStringList* issued, QStringList* skipped, QString* error);
    static bool addUser(const QSqlDatabase& db, const QString& name, const QString& password,
                        const QString& profile, QString* error);
    // Moves the access journal's events dated before `before` out of the live database: a
    // proved backup into file first (it holds them, with the rest), then they are deleted,
    // and the archive is itself an event. login: the database's owner or the server's
    // administrator, the only ones the journal lets delete, and only what is that old.
    static bool archiveJournal(const db::ConnectionParams& login, bool asServerAdministrator,
                               const QDate& before, const QString& file, qint64* moved,
                               QString* error);

private:
    int usage(const QString& problem);
    // admin: the server's administrator, for a served database that is to guard itself.
    bool upgrade(const db::ConnectionParams& params, const db::ConnectionParams* admin,
                 const QString& backupFile, QString* error);

    QTextStream& out_;
    QTextStream& err_;
    LineReader readLine_;
    Journal journal_;
};
