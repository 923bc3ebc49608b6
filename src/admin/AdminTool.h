#pragma once

#include "db/Connection.h"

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

    AdminTool(QTextStream& out, QTextStream& err, LineReader readLine = {});

    // args without the program name, e.g. {"create", "/tmp/a.fdb", "--admin-password", "-"}.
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

    QTextStream& out_;
    QTextStream& err_;
    LineReader readLine_;
};
