#pragma once

#include "db/Connection.h"

#include <QStringList>
#include <QTextStream>

// vireon-admin: creates practice databases, loads the demo practice, generates patients.
// Lives in the core library so that the tests drive it like the command line does.
class AdminTool {
public:
    enum ExitCode { Ok = 0, Failed = 1, Usage = 2 };

    AdminTool(QTextStream& out, QTextStream& err);

    // args without the program name, e.g. {"create", "/tmp/a.fdb", "--admin-password", "x"}.
    int run(const QStringList& args);

    // "host:path-or-alias" goes through that server; anything else is a file, embedded.
    static db::ConnectionParams parseDatabase(const QString& target, const QString& password);

    // The steps themselves, for the tests and the fixture.
    static bool create(const db::ConnectionParams& params, const QString& adminPassword,
                       QString* error);
    static bool addUser(const QSqlDatabase& db, const QString& name, const QString& password,
                        const QString& profile, QString* error);

private:
    int usage(const QString& problem);
    QString option(const QStringList& args, const QString& name) const;

    QTextStream& out_;
    QTextStream& err_;
};
