#include "admin/AdminTool.h"

#include "admin/DemoData.h"
#include "admin/PatientGenerator.h"
#include "common/Clock.h"
#include "common/PasswordHash.h"
#include "data/DatabaseLogin.h"
#include "data/PracticeSchema.h"
#include "db/FirebirdFile.h"
#include "db/Sql.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace {

const char* const kUsage =
    "usage:\n"
    "  vireon-admin create DATABASE --admin-password PW\n"
    "  vireon-admin demo DATABASE --secretary-password PW --doctor-password PW\n"
    "  vireon-admin generate DATABASE --patients N\n"
    "  vireon-admin upgrade DATABASE   (brings an older practice database up to date)\n"
    "DATABASE is a file path (embedded engine) or HOST:PATH-OR-ALIAS (Firebird server).\n"
    "--db-password PW overrides the database login's password setting.\n";

// More would reach back past a century of registrations, at 9999 codes a year.
constexpr int kMaxGenerated = 1000000;

bool isServerAddress(const QString& target) {
    const int colon = target.indexOf(':');
    // "C:..." would be a drive letter, not a host.
    return colon > 1;
}

// Opens a practice database that must already exist.
bool openPractice(db::Connection& connection, const db::ConnectionParams& params, QString* error) {
    if (params.server.trimmed().isEmpty() && !QFileInfo::exists(params.database)) {
        *error = QStringLiteral("Le fichier %1 n'existe pas").arg(params.database);
        return false;
    }
    connection.setServer(params.server);
    connection.setDatabase(params.database);
    connection.setLogin(params.user, params.password);
    if (!connection.open()) {
        *error = connection.lastError();
        return false;
    }
    int version = 0;
    if (!PracticeSchema::currentVersion(connection.handle(), &version, error))
        return false;
    if (version == 0) {
        *error = QStringLiteral("%1 n'est pas une base Vireon").arg(db::connectionString(params));
        return false;
    }
    return true;
}

} // namespace

AdminTool::AdminTool(QTextStream& out, QTextStream& err)
    : out_(out)
    , err_(err) {}

db::ConnectionParams AdminTool::parseDatabase(const QString& target, const QString& password) {
    db::ConnectionParams params;
    params.user = DatabaseLogin::user();
    params.password = password.isEmpty() ? DatabaseLogin::password() : password;
    if (isServerAddress(target)) {
        const int colon = target.indexOf(':');
        params.server = target.left(colon);
        params.database = target.mid(colon + 1);
    } else {
        params.database = QFileInfo(target).absoluteFilePath();
    }
    return params;
}

bool AdminTool::addUser(const QSqlDatabase& db, const QString& name, const QString& password,
                        const QString& profile, QString* error) {
    const QString hashed = PasswordHash::hash(password);
    if (hashed.isEmpty()) {
        *error = QStringLiteral("Impossible de chiffrer le mot de passe");
        return false;
    }
    QVariant code;
    if (!db::scalar(db, "SELECT CODE_PROFIL FROM TB_PROFIL WHERE NOM_PROFIL = :nom",
                    {{"nom", profile}}, &code, error))
        return false;
    qint64 id = 0;
    if (!db::nextGeneratorValue(db, "GEN_TB_UTILISATEURS_ID", &id, error))
        return false;
    return db::exec(db,
                    "INSERT INTO TB_UTILISATEURS (CODE_UTILISATEUR, NOM_UTILISATEUR, MDP, "
                    "CODE_PROFIL) VALUES (:id, :nom, :mdp, :profil)",
                    {{"id", id}, {"nom", name}, {"mdp", hashed}, {"profil", code}}, error) &&
           db::exec(db,
                    "INSERT INTO TB_UTILISATEUR_PROFIL (CODE_UTILISATEUR, CODE_PROFIL) "
                    "VALUES (:id, :profil)",
                    {{"id", id}, {"profil", code}}, error);
}

bool AdminTool::create(const db::ConnectionParams& params, const QString& adminPassword,
                       QString* error) {
    const bool embedded = params.server.trimmed().isEmpty();
    if (embedded) {
        const QFileInfo file(params.database);
        if (file.exists()) {
            *error = QStringLiteral("Le fichier %1 existe déjà").arg(params.database);
            return false;
        }
        if (!file.dir().exists()) {
            *error = QStringLiteral("Le dossier %1 n'existe pas").arg(file.dir().path());
            return false;
        }
    }
    if (!db::createDatabase(params, error))
        return false;

    bool ok = false;
    {
        db::Connection connection(QUuid::createUuid().toString());
        connection.setServer(params.server);
        connection.setDatabase(params.database);
        connection.setLogin(params.user, params.password);
        ok = connection.open();
        if (!ok)
            *error = connection.lastError();
        ok = ok && PracticeSchema::upgrade(connection.handle(), error) &&
             addUser(connection.handle(), "ADMINISTRATEUR", adminPassword, "ADMINISTRATEUR", error);
    }
    if (!ok) {
        // A half-built practice database is worse than none.
        QString ignored;
        db::dropDatabase(params, &ignored);
    }
    return ok;
}

QString AdminTool::option(const QStringList& args, const QString& name) const {
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

int AdminTool::usage(const QString& problem) {
    if (!problem.isEmpty())
        err_ << "vireon-admin: " << problem << "\n";
    err_ << kUsage;
    err_.flush();
    return Usage;
}

int AdminTool::run(const QStringList& args) {
    if (args.size() < 2)
        return usage({});
    const QString command = args.at(0);
    const db::ConnectionParams params = parseDatabase(args.at(1), option(args, "--db-password"));
    QString error;
    bool ok = false;

    if (command == "create") {
        const QString adminPassword = option(args, "--admin-password");
        if (adminPassword.isEmpty())
            return usage("--admin-password manquant");
        ok = create(params, adminPassword, &error);
        if (ok)
            out_ << "Base créée : " << db::connectionString(params) << "\n";
    } else if (command == "demo") {
        const QString secretaryPassword = option(args, "--secretary-password");
        const QString doctorPassword = option(args, "--doctor-password");
        if (secretaryPassword.isEmpty())
            return usage("--secretary-password manquant");
        if (doctorPassword.isEmpty())
            return usage("--doctor-password manquant");
        db::Connection connection(QUuid::createUuid().toString());
        DemoData::Summary loaded;
        ok = openPractice(connection, params, &error) &&
             DemoData::load(connection.handle(), secretaryPassword, doctorPassword, Clock::today(),
                            &loaded, &error);
        if (ok)
            out_ << QStringLiteral("Démonstration chargée : %1 patients, %2 médecins, "
                                   "%3 médicaments, %4 consultations, %5 factures, "
                                   "%6 rendez-vous aujourd'hui\n"
                                   "Utilisateurs : SECRETAIRE, DOCTEUR\n")
                        .arg(loaded.patients)
                        .arg(loaded.doctors)
                        .arg(loaded.medicines)
                        .arg(loaded.consultations)
                        .arg(loaded.bills)
                        .arg(loaded.appointmentsToday);
    } else if (command == "generate") {
        bool isNumber = false;
        const int count = option(args, "--patients").toInt(&isNumber);
        if (!isNumber || count < 1 || count > kMaxGenerated)
            return usage(
                QStringLiteral("--patients attend un nombre de 1 à %1").arg(kMaxGenerated));
        db::Connection connection(QUuid::createUuid().toString());
        bool progressShown = false;
        auto progress = [this, &progressShown](int done, int total) {
            err_ << "\rPatients : " << done << " / " << total;
            err_.flush();
            progressShown = true;
        };
        PatientGenerator generator;
        ok = openPractice(connection, params, &error) &&
             generator.generate(connection.handle(), count, Clock::today(), progress, &error);
        if (progressShown)
            err_ << "\n";
        if (ok)
            out_ << QStringLiteral("%1 patients ajoutés\n").arg(count);
    } else if (command == "upgrade") {
        db::Connection connection(QUuid::createUuid().toString());
        int before = 0;
        int after = 0;
        ok = openPractice(connection, params, &error) &&
             PracticeSchema::currentVersion(connection.handle(), &before, &error) &&
             PracticeSchema::upgrade(connection.handle(), &error) &&
             PracticeSchema::currentVersion(connection.handle(), &after, &error);
        if (ok)
            out_ << (before == after ? QStringLiteral("Base déjà à jour (version %1)\n").arg(after)
                                     : QStringLiteral("Base mise à jour : version %1 -> %2\n")
                                           .arg(before)
                                           .arg(after));
    } else {
        return usage(QStringLiteral("commande inconnue : %1").arg(command));
    }

    out_.flush();
    if (!ok) {
        err_ << "vireon-admin: " << error.simplified() << "\n";
        err_.flush();
        return Failed;
    }
    return Ok;
}
