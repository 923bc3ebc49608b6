/*
 * Runs the command-line administration of practice databases. A call is parsed against the grammar
 * of its command and refused with exit code Usage before any work if it does not fit. Passwords
 * are read from the option, from standard input when given as "-", or from an environment
 * variable. The DATABASE target becomes connection parameters, either an embedded file or host and
 * path. A server administrator comes from --server-user and --server-password or from a
 * credentials file, and with it a served database is handled as guarded. Each command then ends in
 * one success line, or in one failure line rewritten by plainly.
 */
#include "admin/AdminTool.h"

#include "data/UserQueries.h"

#include "admin/Backup.h"
#include "admin/DemoData.h"
#include "admin/PatientGenerator.h"
#include "admin/PracticeGenerator.h"
#include "admin/Takeover.h"
#include "common/Clock.h"
#include "common/PasswordHash.h"
#include "common/Text.h"
#include "data/AdminQueries.h"
#include "data/DatabaseAccounts.h"
#include "data/DatabaseLogin.h"
#include "data/JournalQueries.h"
#include "data/PracticeSchema.h"
#include "data/PracticeVocabulary.h"
#include "db/FirebirdFile.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// Printed to standard output with exit code Ok for --help, and to the error stream after a problem
// by usage, which returns Usage.
const char* const kUsage =
    "utilisation :\n"
    "  vireon-admin create BASE [--admin-password MDP]\n"
    "      crée une base de cabinet ; ADMINISTRATEUR y prend le mot de passe MDP\n"
    "  vireon-admin demo BASE [--secretary-password MDP] [--doctor-password MDP]\n"
    "      charge le cabinet de démonstration, avec les utilisateurs SECRETAIRE et DOCTEUR\n"
    "  vireon-admin generate BASE --patients N [--years A [--doctors M] [--consultations C]\n"
    "                                            [--medicines D]]\n"
    "      ajoute N patients fictifs (essais de charge) ; avec --years, tout un cabinet\n"
    "      qui aurait tourné A années jusqu'à aujourd'hui : M médecins (1 par défaut, ceux\n"
    "      qui manquent sont ajoutés), C consultations (5 par patient par défaut) avec\n"
    "      ordonnances, analyses, rendez-vous, factures, versements et journal de caisse\n"
    "      à leur date, et un catalogue de D médicaments (20000 par défaut, ceux qui\n"
    "      manquent sont ajoutés)\n"
    "  vireon-admin upgrade BASE [--backup FICHIER]\n"
    "      met à jour une base plus ancienne, après une sauvegarde vérifiée dans FICHIER,\n"
    "      et mesure à nouveau ses index pour que le serveur choisisse le bon chemin ;\n"
    "      sur un serveur, les lignes d'une base créée par le compte partagé passent dans\n"
    "      une base de l'administrateur du serveur qui prend sa place (FICHIER exigé)\n"
    "  vireon-admin backup BASE FICHIER\n"
    "      sauvegarde à chaud dans FICHIER (0600), vérifiée par une restauration d'essai et\n"
    "      inscrite dans la base ; un FICHIER existant n'est remplacé que par une sauvegarde\n"
    "      vérifiée ; chaque sauvegarde, réussie ou non, est notée dans le journal du\n"
    "      système (vireon-backup)\n"
    "  vireon-admin archive BASE --before AAAA-MM-JJ --to FICHIER\n"
    "      sort du journal des accès les événements antérieurs à la date : sauvegarde\n"
    "      vérifiée de la base dans FICHIER, puis suppression de ces événements ; l'archivage\n"
    "      est lui-même inscrit au journal\n"
    "  vireon-admin restore FICHIER BASE [--replace]\n"
    "      refuse une base ouverte par quelqu'un ; ne remplace une base existante qu'avec\n"
    "      --replace\n"
    "  vireon-admin --help\n"
    "BASE est un chemin de fichier (moteur embarqué) ou HÔTE:CHEMIN-OU-ALIAS (serveur\n"
    "Firebird, par exemple 127.0.0.1:bd_Vireon).\n"
    "Toutes les commandes prennent aussi --db-password MDP, le mot de passe du compte partagé\n"
    "des postes (par défaut : le réglage MotDePasseBD).\n"
    "Sur un serveur, une base protégée n'accepte create, demo, generate, upgrade, backup et\n"
    "restore que de l'administrateur du serveur : --credentials FICHIER lit ISC_USER et\n"
    "ISC_PASSWORD dans FICHIER (lisible par son propriétaire seul, comme\n"
    "/etc/firebird/3.0/SYSDBA.password), ou --server-user NOM (ISC_USER, par défaut SYSDBA)\n"
    "et --server-password MDP (ISC_PASSWORD). create, demo et upgrade rendent alors la base\n"
    "protégée : elle appartient à cet administrateur, chaque utilisateur est un compte du\n"
    "serveur, chaque profil un rôle, et le compte partagé ne peut que lister les\n"
    "utilisateurs. upgrade affiche une seule fois le mot de passe provisoire de chaque\n"
    "compte qu'il crée.\n"
    "Les mots de passe viennent de l'environnement : VIREON_ADMIN_PASSWORD,\n"
    "VIREON_SECRETARY_PASSWORD, VIREON_DOCTOR_PASSWORD, VIREON_DB_PASSWORD, ISC_PASSWORD.\n"
    "Une option suivie de \"-\" lit son mot de passe sur une ligne de l'entrée standard.\n"
    "Un mot de passe écrit sur la ligne de commande est visible de tous les utilisateurs de\n"
    "la machine (ps, /proc) : préférez l'environnement, l'entrée standard ou --credentials.\n"
    "Codes de sortie : 0 réussi, 1 échec (message sur la sortie d'erreur), 2 ligne de\n"
    "commande incorrecte.\n";

// What each command takes: its positional arguments, its options (one value each) and its
// flags. Anything else on the command line is refused before any work starts.
struct Grammar {
    // Matched exactly against the first argument; --help and -h are handled by run before any
    // grammar is looked at.
    QString command;
    // Names in the order the arguments must come; Invocation::positional finds a value by its
    // index here, so for restore "FILE" is the first argument and "DATABASE" the second.
    QStringList positionals;
    QStringList options;
    QStringList flags;
};

// Built once and kept for the life of the program, so the Grammar pointer that parse stores in an
// Invocation stays valid.
const QList<Grammar>& grammars() {
    static const QList<Grammar> all{
        {"create",
         {"DATABASE"},
         {"--admin-password", "--db-password", "--server-user", "--server-password",
          "--credentials"},
         {}},
        {"demo",
         {"DATABASE"},
         {"--secretary-password", "--doctor-password", "--db-password", "--server-user",
          "--server-password", "--credentials"},
         {}},
        {"generate",
         {"DATABASE"},
         {"--patients", "--years", "--doctors", "--consultations", "--medicines", "--db-password",
          "--server-user", "--server-password", "--credentials"},
         {}},
        {"upgrade",
         {"DATABASE"},
         {"--db-password", "--server-user", "--server-password", "--credentials", "--backup"},
         {}},
        {"backup",
         {"DATABASE", "FILE"},
         {"--db-password", "--server-user", "--server-password", "--credentials"},
         {}},
        {"archive",
         {"DATABASE"},
         {"--before", "--to", "--db-password", "--server-user", "--server-password",
          "--credentials"},
         {}},
        {"restore",
         {"FILE", "DATABASE"},
         {"--db-password", "--server-user", "--server-password", "--credentials"},
         {"--replace"}},
    };
    return all;
}

// The environment variable that a password option falls back on; empty for other options.
QString passwordVariable(const QString& option) {
    // Only these options may be given as "-" to be read from standard input, and only they fall
    // back on the environment; QMap::value returns an empty string for any other option, such as
    // --server-user or --to.
    static const QMap<QString, QString> variables{
        {"--admin-password", "VIREON_ADMIN_PASSWORD"},
        {"--secretary-password", "VIREON_SECRETARY_PASSWORD"},
        {"--doctor-password", "VIREON_DOCTOR_PASSWORD"},
        {"--db-password", "VIREON_DB_PASSWORD"},
        {"--server-password", "ISC_PASSWORD"},
    };
    return variables.value(option);
}

// What parse makes of a command line: which grammar matched, the positionals in order, one value
// per option and the flags given.
struct Invocation {
    const Grammar* grammar = nullptr;
    QStringList positionals;
    QMap<QString, QString> values;
    // Options in command-line order: standard input is read in that order.
    QStringList given;
    QStringList flags;

    // The command line wins over the environment. For example, with --db-password absent and
    // VIREON_DB_PASSWORD set, the variable's value is returned; with both absent, or for an option
    // that has no variable, the result is empty. Callers treat an empty result as "not given".
    QString value(const QString& option) const {
        if (values.contains(option))
            return values.value(option);
        const QString variable = passwordVariable(option);
        return variable.isEmpty() ? QString() : qEnvironmentVariable(qPrintable(variable));
    }
    // grammar must be set. A name the grammar does not list gives index -1, and QStringList::value
    // returns an empty string for it; for backup, positional("FILE") is the second argument.
    QString positional(const QString& name) const {
        return positionals.value(grammar->positionals.indexOf(name));
    }
};

// Lets each refusal be written as a single return statement that also fills in the message.
bool refuse(QString* problem, const QString& text) {
    *problem = text;
    return false;
}

// Returns false with the problem still empty when there are no arguments at all, so usage prints
// only the usage text.
bool parse(const QStringList& args, Invocation* call, QString* problem) {
    if (args.isEmpty())
        return false;
    for (const Grammar& grammar : grammars())
        if (grammar.command == args.first())
            call->grammar = &grammar;
    if (!call->grammar)
        return refuse(problem, QStringLiteral("commande inconnue : %1").arg(args.first()));
    const Grammar& grammar = *call->grammar;
    // Tells apart an option that belongs to another command from one that no command knows, so the
    // message can say which of the two it is.
    auto knownElsewhere = [](const QString& option) {
        for (const Grammar& other : grammars())
            if (other.options.contains(option) || other.flags.contains(option))
                return true;
        return false;
    };

    // Starts at 1 because the first argument is the command itself.
    for (int at = 1; at < args.size(); ++at) {
        const QString& arg = args.at(at);
        if (arg.isEmpty())
            return refuse(problem, QStringLiteral("argument vide"));
        // Anything not starting with '-' fills the next positional; once all of them are filled,
        // another one is refused rather than ignored.
        if (!arg.startsWith('-')) {
            if (call->positionals.size() == grammar.positionals.size())
                return refuse(problem, QStringLiteral("argument en trop : %1").arg(arg));
            call->positionals << arg;
            continue;
        }
        // An option may come before, between or after the positionals, but only if this command's
        // grammar lists it.
        if (!grammar.options.contains(arg) && !grammar.flags.contains(arg))
            return refuse(
                problem, knownElsewhere(arg)
                             ? QStringLiteral("%1 ne s'applique pas à %2").arg(arg, grammar.command)
                             : QStringLiteral("option inconnue : %1").arg(arg));
        // given holds flags as well as options, so a flag repeated twice is refused in the same
        // way.
        if (call->given.contains(arg))
            return refuse(problem, QStringLiteral("%1 donné deux fois").arg(arg));
        call->given << arg;
        // Flags take no value, so the next argument is left to be read on its own.
        if (grammar.flags.contains(arg)) {
            call->flags << arg;
            continue;
        }
        // A value starting with "--" is the next option: the value itself was forgotten.
        if (at + 1 >= args.size() || args.at(at + 1).isEmpty() || args.at(at + 1).startsWith("--"))
            return refuse(problem, QStringLiteral("%1 attend une valeur").arg(arg));
        // The pre-increment consumes the value, so it is never read as a positional. A lone "-"
        // passes the test above because it does not start with "--", which is how readPasswords
        // comes to see it.
        call->values.insert(arg, args.at(++at));
    }
    // Example: "backup base.fdb" leaves FILE unfilled and gives "backup attend DATABASE FILE".
    if (call->positionals.size() < grammar.positionals.size())
        return refuse(
            problem,
            QStringLiteral("%1 attend %2").arg(grammar.command, grammar.positionals.join(' ')));
    return true;
}

// "-" as a password reads it from standard input, one line per option, in command-line order.
bool readPasswords(const AdminTool::LineReader& readLine, Invocation* call, QString* problem) {
    // Goes through given rather than values so that stdin lines are taken in command-line order.
    // With "--secretary-password - --doctor-password -", the first line goes to the secretary and
    // the second to the doctor.
    for (const QString& option : std::as_const(call->given)) {
        // Only a password option whose value is exactly "-" reads a line; any other value is kept
        // as typed.
        if (passwordVariable(option).isEmpty() || call->values.value(option) != "-")
            continue;
        QString line;
        // An empty reader, a failed read and an empty line are all refused, so an option given as
        // "-" never ends up as an empty password.
        if (!readLine || !readLine(option, &line) || line.isEmpty())
            return refuse(
                problem,
                QStringLiteral("%1 : aucun mot de passe lu sur l'entrée standard").arg(option));
        call->values.insert(option, line);
    }
    return true;
}

// A missing password names both of its sources.
QString missing(const QString& option) {
    // Example: missing("--admin-password") gives "--admin-password manquant (ou
    // VIREON_ADMIN_PASSWORD)".
    return QStringLiteral("%1 manquant (ou %2)").arg(option, passwordVariable(option));
}

// More would reach back past a century of registrations, at 9999 codes a year.
constexpr int kMaxGenerated = 1000000;

bool isServerAddress(const QString& target) {
    const int colon = target.indexOf(':');
    // "C:..." would be a drive letter, not a host.
    return colon > 1;
}

// Opens a practice database that must already exist.
bool openPractice(db::Connection& connection, const db::ConnectionParams& params, QString* error) {
    // An embedded path is checked here first, so a mistyped file name gets its own message instead
    // of the engine's error from open.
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
    // A version of 0 is taken to mean that the database has no practice schema.
    int version = 0;
    if (!PracticeSchema::currentVersion(connection.handle(), &version, error))
        return false;
    if (version == 0) {
        *error = QStringLiteral("%1 n'est pas une base Vireon").arg(db::connectionString(params));
        return false;
    }
    return true;
}

// The server's administrator as a file names him, in the form of Debian's
// /etc/firebird/3.0/SYSDBA.password: ISC_USER=... and ISC_PASSWORD="..." lines, comments
// and "export" allowed. The file must be its owner's alone: it holds the key to every
// database of the server.
bool readCredentials(const QString& path, QString* user, QString* password, QString* problem) {
    // Uses stat before opening the file so that its type and permission bits can be checked on the
    // path itself.
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return refuse(problem, QStringLiteral("Le fichier d'identifiants %1 est introuvable ou "
                                              "illisible : %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    if (!S_ISREG(info.st_mode))
        return refuse(problem, QStringLiteral("%1 n'est pas un fichier d'identifiants").arg(path));
    // 077 covers every read, write and execute bit for group and others. Example: 0640 leaves 040
    // and is refused, while 0600 leaves 0 and is accepted. The message asks for the password to be
    // changed as well as for chmod.
    if ((info.st_mode & 077) != 0)
        return refuse(problem,
                      QStringLiteral("Le fichier d'identifiants %1 est lisible par d'autres que "
                                     "son propriétaire : chmod 600 %1, puis changez le mot de "
                                     "passe qu'il contient")
                          .arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(problem, QStringLiteral("Le fichier d'identifiants %1 est illisible : %2")
                                   .arg(path, file.errorString()));
    QString readUser;
    QString readPassword;
    // Reads the file line by line. When a key appears more than once, the last line with it wins.
    for (const QByteArray& raw : file.readAll().split('\n')) {
        QString line = QString::fromUtf8(raw).trimmed();
        // "export ISC_USER=x" is read the same way as "ISC_USER=x".
        if (line.startsWith(QLatin1String("export ")))
            line = line.mid(7).trimmed();
        const int equals = line.indexOf('=');
        // equals < 1 skips lines that have no '=' and lines that start with it, since such a line
        // has no key.
        if (line.startsWith('#') || equals < 1)
            continue;
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        // Strips one pair of matching quotes: "\"s3cret\"" becomes s3cret. A value that opens with
        // one kind of quote and closes with the other is kept as it is, quotes included.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (key == QLatin1String("ISC_USER"))
            readUser = value;
        else if (key == QLatin1String("ISC_PASSWORD"))
            readPassword = value;
    }
    // A password is required, but the user is not: a file with only ISC_PASSWORD gives SYSDBA.
    if (readPassword.isEmpty())
        return refuse(
            problem,
            QStringLiteral("Le fichier d'identifiants %1 ne donne pas ISC_PASSWORD").arg(path));
    *user = readUser.isEmpty() ? QStringLiteral("SYSDBA") : readUser;
    *password = readPassword;
    return true;
}

// The usual mistakes told plainly, Firebird's or gbak's own words kept behind for support.
// The database's refusals come as a sentence already (Refusals); these are the ones a person
// at the command line makes: the wrong file, the wrong login.
QString plainly(const Invocation& call, const QString& error) {
    // raw is the detail part of the error if it has one, and otherwise the message. says searches
    // both, ignoring case, so a phrase is found whichever part the engine or gbak put it in.
    const QString message = Text::messageOf(error);
    const QString raw = Text::detailsOf(error).isEmpty() ? message : Text::detailsOf(error);
    const QString& command = call.grammar->command;
    const QString database = call.positional("DATABASE");
    const QString file = call.positional("FILE");
    auto says = [&raw, &message](const char* words) {
        return raw.contains(QLatin1String(words), Qt::CaseInsensitive) ||
               message.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    // The tests are tried in order and the first match wins, so a text that mentions both a bad
    // backup and a bad database is reported as a bad backup.
    QString plain;
    if (says("expected backup description record") || says("not a valid backup") ||
        says("Invalid backup file") || says("backup file is corrupt"))
        plain = QStringLiteral("%1 n'est pas une sauvegarde de base Firebird (celles que fait "
                               "vireon-admin backup)")
                    .arg(file);
    else if (says("File size is less than expected") || says("not a valid database") ||
             says("unsupported on-disk structure") || says("wrong ODS"))
        plain = QStringLiteral("%1 n'est pas une base de données Firebird").arg(database);
    else if (command == "create" && (says("File exists") || says("O_CREAT")))
        plain = QStringLiteral("La base %1 existe déjà : choisissez un autre nom, ou supprimez "
                               "l'ancienne si elle ne sert plus")
                    .arg(database);
    else if (says("must be either SYSDBA or owner") ||
             says("Seuls l'administrateur du serveur et le propriétaire") ||
             says("no permission for"))
        plain = QStringLiteral("Vous n'avez pas le droit de faire cela sur %1 : seuls "
                               "l'administrateur du serveur (SYSDBA) et le propriétaire de la "
                               "base le peuvent ; donnez ses identifiants avec --credentials "
                               "FICHIER (par exemple /etc/vireon/backup.conf, lisible par root "
                               "seul)")
                    .arg(database);
    // Errors that match no phrase are passed on unchanged, with their own message and details.
    if (plain.isEmpty())
        return error;
    // The original words are kept as details, which reportFailure prints in parentheses.
    return Text::withDetails(plain, raw);
}

// Writes a single line, "vireon-admin: message (details)". simplified() folds newlines and
// repeated spaces into one space, so multi-line engine errors stay on that line.
int reportFailure(QTextStream& err, const Invocation& call, const QString& error) {
    // The database's refusals come as a sentence with Firebird's own words behind it.
    const QString told = plainly(call, error);
    err << "vireon-admin: " << Text::messageOf(told).simplified();
    if (const QString details = Text::detailsOf(told).simplified(); !details.isEmpty())
        err << " (" << details << ")";
    err << "\n";
    err.flush();
    return AdminTool::Failed;
}

} // namespace

// The streams are held by reference and must outlive the tool. readLine and journal may be empty
// callables; readPasswords refuses "-" without a reader, and run only journals when journal_ is
// set.
AdminTool::AdminTool(QTextStream& out, QTextStream& err, LineReader readLine, Journal journal)
    : out_(out)
    , err_(err)
    , readLine_(std::move(readLine))
    , journal_(std::move(journal)) {}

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

// Hashes the password first and takes an empty hash as failure. The profile's code is looked up
// next and the user inserted with it; a failed lookup stops before the insert.
bool AdminTool::addUser(const QSqlDatabase& db, const QString& name, const QString& password,
                        const QString& profile, QString* error) {
    const QString hashed = PasswordHash::hash(password);
    if (hashed.isEmpty()) {
        *error = QStringLiteral("Impossible de chiffrer le mot de passe");
        return false;
    }
    QVariant code;
    return UserQueries::profileCode(db, profile, &code, error) &&
           UserQueries::insertUser(db, name, hashed, code, error);
}

// A table's owner holds every right on it whatever is granted, and a restore keeps the
// owners: tables that the shared login made stay open to it.
bool AdminTool::sharedLoginOwns(db::Connection& connection, bool* owns, QString* error) {
    // TB_UTILISATEURS is the one table whose owner is checked, and it is taken to stand for the
    // whole database.
    QString owner;
    if (!AdminQueries::tableOwner(&connection, "TB_UTILISATEURS", &owner, error))
        return false;
    *owns = owner == DatabaseLogin::user();
    return true;
}

QString AdminTool::sharedLoginOwnsMessage() {
    return QStringLiteral("Les tables de cette base appartiennent à %1, le compte partagé des "
                          "postes, qui garde donc tous les droits : upgrade --backup FICHIER "
                          "reprend ses données dans une base de l'administrateur du serveur, "
                          "après l'avoir sauvegardée dans FICHIER")
        .arg(DatabaseLogin::user());
}

// On success the connection is left open as the administrator. SYSDBA, compared without case,
// needs nothing more. Any other user must work under RDB$ADMIN: it is granted if missing, then the
// connection is reopened with that role, and the role the session actually got is checked, so that
// a grant which did not take effect is reported instead of left to fail later.
bool AdminTool::openAsServerAdministrator(db::Connection& connection,
                                          const db::ConnectionParams& admin, QString* error) {
    connection.setServer(admin.server);
    connection.setDatabase(admin.database);
    connection.setLogin(admin.user, admin.password);
    if (!connection.open()) {
        *error = connection.lastError();
        return false;
    }
    // A database whose tables the shared login owns is refused here, since granting rights cannot
    // take anything away from a table's owner.
    bool shared = false;
    if (!sharedLoginOwns(connection, &shared, error))
        return false;
    if (shared) {
        *error = sharedLoginOwnsMessage();
        return false;
    }
    if (admin.user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0)
        return true;
    bool granted = false;
    if (!DatabaseAccounts::holdsAdminRole(&connection, &granted, error) ||
        (!granted && !DatabaseAccounts::grantAdminRole(&connection, admin.user, error)))
        return false;
    // The role is chosen when connecting, so a grant made during this session only takes effect on
    // a new connection.
    connection.close();
    connection.setLogin(admin.user, admin.password, QStringLiteral("RDB$ADMIN"));
    if (!connection.open()) {
        *error = connection.lastError();
        return false;
    }
    QString role;
    if (!AdminQueries::currentRole(&connection, &role, error))
        return false;
    if (role != QLatin1String("RDB$ADMIN")) {
        *error = QStringLiteral("%1 ne peut pas gérer les comptes du serveur : il n'est ni "
                                "SYSDBA ni le propriétaire de la base")
                     .arg(admin.user);
        return false;
    }
    return true;
}

// Runs secure first, then creates server accounts for the users. passwords maps user names to the
// passwords to give them. issued collects lines to show once, and skipped collects names that got
// no account.
bool AdminTool::guard(db::Connection& connection, const QMap<QString, QString>& passwords,
                      QStringList* issued, QStringList* skipped, QString* error) {
    return DatabaseAccounts::secure(&connection, error) &&
           DatabaseAccounts::accountsForUsers(&connection, passwords, issued, skipped, error);
}

// moved is set to 0 first, so on any failure the caller reports nothing moved. The steps must run
// in this order: count, close, back up and verify, reopen, compare, delete. If any step fails,
// nothing is deleted.
bool AdminTool::archiveJournal(const db::ConnectionParams& login, bool asServerAdministrator,
                               const QDate& before, const QString& file, qint64* moved,
                               QString* error) {
    *moved = 0;
    // A fresh UUID gives the connection a name that no other connection in the process uses.
    db::Connection connection(QUuid::createUuid().toString());
    // The limit is midnight at the start of the given day, in local time, so events from that day
    // itself are kept.
    const QDateTime limit = before.startOfDay();
    qint64 count = 0;
    qint64 highest = 0;
    auto open = [&] {
        return asServerAdministrator ? openAsServerAdministrator(connection, login, error)
                                     : openPractice(connection, login, error);
    };
    // count is the number of events to archive and highest their upper key, read before the backup
    // so that the backup is known to contain them.
    if (!open() || !JournalQueries::eventsBefore(&connection, limit, &count, &highest, error))
        return false;
    // The backup holds every event it is about to lose, and proves it by a trial restore. gbak
    // cannot reach a file that this process holds embedded: the connection waits closed.
    connection.close();
    Backup::Contents proved;
    if (!Backup::backup(login, file, &proved, error) || !open())
        return false;
    // value() gives 0 when the backup has no TB_JOURNAL entry, so any events to archive then make
    // this fail. Example: 1200 events to archive against 5000 rows in the backup goes on; against
    // 1000 rows it stops.
    if (proved.rows.value("TB_JOURNAL") < count) {
        *error = QStringLiteral("La sauvegarde %1 ne contient pas les événements à archiver : "
                                "rien n'est supprimé")
                     .arg(file);
        return false;
    }
    const QString detail = QStringLiteral("%1 événement(s) antérieur(s) au %2 archivé(s) dans %3")
                               .arg(count)
                               .arg(before.toString("dd/MM/yyyy"), file);
    // A row added meanwhile is newer than the backup and stays.
    const bool done = JournalQueries::removeArchived(&connection, limit, highest, detail, error);
    if (done)
        *moved = count;
    return done;
}

// When guarded, run passes the administrator's parameters, so the database is created, and owned,
// by him. An embedded file must not exist yet and its folder must exist, so a typing mistake is
// refused before anything is written.
bool AdminTool::create(const db::ConnectionParams& params, const QString& adminPassword,
                       QString* error, bool guarded) {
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
        // Kept inside the block so that the connection's life has ended before dropDatabase runs
        // on a failure.
        db::Connection connection(QUuid::createUuid().toString());
        connection.setServer(params.server);
        connection.setDatabase(params.database);
        connection.setLogin(params.user, params.password);
        ok = connection.open();
        if (!ok)
            *error = connection.lastError();
        // Each step runs only if the one before it succeeded, and error keeps the first failure.
        ok = ok && PracticeSchema::upgrade(connection.handle(), error) &&
             addUser(connection.handle(), "ADMINISTRATEUR", adminPassword, "ADMINISTRATEUR", error);
        // After the schema and ADMINISTRATEUR are in place, the database is reopened as the
        // server's administrator to secure it and to give ADMINISTRATEUR a server account with the
        // same password.
        if (ok && guarded) {
            connection.close();
            QStringList issued;
            QStringList skipped;
            ok = openAsServerAdministrator(connection, params, error) &&
                 guard(connection, {{"ADMINISTRATEUR", adminPassword}}, &issued, &skipped, error);
        }
    }
    if (!ok) {
        // A half-built practice database is worse than none.
        QString ignored;
        db::dropDatabase(params, &ignored);
    }
    return ok;
}

// admin is null for an unguarded database, and then only the schema upgrade and index statistics
// are done. With admin, ownership is checked first. A database owned by the shared login needs a
// backup file and is then taken over by the administrator. Either way, the guarded database ends
// with its accounts created.
bool AdminTool::upgrade(const db::ConnectionParams& params, const db::ConnectionParams* admin,
                        const QString& backupFile, QString* error) {
    db::Connection connection(QUuid::createUuid().toString());
    bool shared = false;
    if (admin) {
        // The catalogue is anyone's to read; the tables of a database that the shared login
        // created are its own until the takeover.
        connection.setServer(admin->server);
        connection.setDatabase(admin->database);
        connection.setLogin(admin->user, admin->password);
        const bool read = (connection.open() || !(*error = connection.lastError()).isEmpty()) &&
                          sharedLoginOwns(connection, &shared, error);
        connection.close();
        if (!read)
            return false;
    }
    // A takeover needs a file to copy the old database into, so it is refused up front, before
    // anything is changed.
    if (shared && backupFile.isEmpty()) {
        *error = sharedLoginOwnsMessage();
        return false;
    }
    const QString file =
        backupFile.isEmpty() ? QString() : QFileInfo(backupFile).absoluteFilePath();
    // Asked for, the backup comes before anything changes.
    Backup::Contents saved;
    if (!file.isEmpty()) {
        // The backup logs in as the administrator when he can already use the tables, and as the
        // shared login when the tables are its own.
        if (!Backup::backup(admin && !shared ? *admin : params, file, &saved, error))
            return false;
        out_ << QStringLiteral("Sauvegarde vérifiée : %1\n").arg(file);
    }

    int before = 0;
    int after = 0;
    // Records the version before and after the upgrade, then refreshes the index statistics. The
    // chain stops at the first step that fails.
    if (!(admin && !shared ? openAsServerAdministrator(connection, *admin, error)
                           : openPractice(connection, params, error)) ||
        !PracticeSchema::currentVersion(connection.handle(), &before, error) ||
        !PracticeSchema::upgrade(connection.handle(), error) ||
        !PracticeSchema::currentVersion(connection.handle(), &after, error) ||
        !AdminQueries::refreshIndexStatistics(connection.handle(), error))
        return false;
    connection.close();
    out_ << (before == after
                 ? QStringLiteral("Base déjà à jour (version %1)\n").arg(after)
                 : QStringLiteral("Base mise à jour : version %1 -> %2\n").arg(before).arg(after));
    out_.flush();
    // Without a server administrator there are no server accounts to create, so the command ends
    // after the upgrade.
    if (!admin)
        return true;

    // Progress goes to the error stream, rewritten in place with '\r'. A newline is added
    // afterwards only if something was shown, so the next message starts on a fresh line.
    if (shared) {
        Backup::Contents moved;
        bool progressShown = false;
        auto progress = [this, &progressShown](qint64 done, qint64 total) {
            err_ << "\rLignes reprises : " << done << " / " << total;
            err_.flush();
            progressShown = true;
        };
        // The backup again: the takeover copies the upgraded database, and that is the one
        // to put back should it fail.
        const bool moveDone = Takeover::run(params, *admin, file, progress, &moved, error);
        if (progressShown)
            err_ << "\n";
        if (!moveDone)
            return false;
        out_ << QStringLiteral("Base reprise par %1 : %2 tables, %3 lignes ; l'ancienne est "
                               "sauvegardée dans %4\n")
                    .arg(admin->user.toUpper())
                    .arg(moved.rows.size())
                    .arg(moved.totalRows())
                    .arg(file);
    }
    // An empty passwords map, so each account created gets a provisional password, printed once
    // below. Skipped names are only warned about and do not make the command fail.
    QStringList issued;
    QStringList skipped;
    const bool guarded = openAsServerAdministrator(connection, *admin, error) &&
                         guard(connection, {}, &issued, &skipped, error);
    if (guarded && !issued.isEmpty())
        out_ << "Mots de passe provisoires, à changer à la première connexion (affichés une "
                "seule fois) :\n  "
             << issued.join("\n  ") << "\n";
    for (const QString& name : std::as_const(skipped))
        err_ << "vireon-admin: " << DatabaseAccounts::invalidNameMessage(name) << "\n";
    return guarded;
}

// The problem line, if there is one, comes before the usage text, and both go to the error stream.
int AdminTool::usage(const QString& problem) {
    if (!problem.isEmpty())
        err_ << "vireon-admin: " << problem << "\n";
    err_ << kUsage;
    err_.flush();
    return Usage;
}

// Order matters here: parse and read passwords, resolve the credentials, decide whether the
// database is guarded, then run the command. Every refusal before the command journals a failed
// backup when the command is backup.
int AdminTool::run(const QStringList& args) {
    // --help and -h are recognised only when alone; with other arguments they reach parse as
    // unknown.
    if (args.size() == 1 && (args.first() == "--help" || args.first() == "-h")) {
        out_ << kUsage;
        out_.flush();
        return Ok;
    }
    Invocation call;
    QString problem;
    // A nightly backup that cannot even start (a crontab line mistyped, its credentials file
    // gone) must reach the system log like one that fails.
    auto backupFailed = [this, &call](const QString& why) {
        if (journal_ && call.grammar && call.grammar->command == QLatin1String("backup"))
            journal_(true, QStringLiteral("ÉCHEC de la sauvegarde de %1 dans %2 : %3")
                               .arg(call.positional("DATABASE"), call.positional("FILE"),
                                    Text::messageOf(why).simplified()));
    };
    if (!parse(args, &call, &problem) || !readPasswords(readLine_, &call, &problem)) {
        backupFailed(problem);
        return usage(problem);
    }
    const QString& command = call.grammar->command;
    // For restore, DATABASE is the target of the restore.
    db::ConnectionParams params =
        parseDatabase(call.positional("DATABASE"), call.value("--db-password"));
    // The server's administrator, for a served database that guards itself: named by a file
    // of his own, so that no password is on a command line or in a crontab.
    QString serverUser = call.value("--server-user");
    QString serverPassword = call.value("--server-password");
    const QString credentials = call.value("--credentials");
    QString error;
    bool ok = false;
    // --credentials cannot be combined with either option on the command line. ISC_PASSWORD from
    // the environment does not conflict with it, because readCredentials overwrites both values.
    if (!credentials.isEmpty()) {
        if (call.given.contains("--server-user") || call.given.contains("--server-password")) {
            problem = QStringLiteral("--credentials remplace --server-user et "
                                     "--server-password : l'un ou les autres");
            backupFailed(problem);
            return usage(problem);
        }
        if (!readCredentials(credentials, &serverUser, &serverPassword, &error)) {
            backupFailed(error);
            return reportFailure(err_, call, error);
        }
    }
    // An embedded database is never guarded, even when a server password is given. Every grammar
    // in grammars() lists --server-password, so for now the last test holds for each command.
    const bool guarded = !params.server.trimmed().isEmpty() && !serverPassword.isEmpty() &&
                         call.grammar->options.contains("--server-password");
    db::ConnectionParams admin = params;
    if (guarded) {
        admin.user = serverUser;
        // With a credentials file the user is already set, because readCredentials falls back on
        // SYSDBA itself.
        if (admin.user.isEmpty())
            admin.user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
        admin.password = serverPassword;
    }

    if (command == "create") {
        const QString adminPassword = call.value("--admin-password");
        if (adminPassword.isEmpty())
            return usage(missing("--admin-password"));
        ok = create(guarded ? admin : params, adminPassword, &error, guarded);
        if (ok)
            out_ << "Base créée : " << db::connectionString(params) << "\n";
    } else if (command == "demo") {
        const QString secretaryPassword = call.value("--secretary-password");
        const QString doctorPassword = call.value("--doctor-password");
        if (secretaryPassword.isEmpty())
            return usage(missing("--secretary-password"));
        if (doctorPassword.isEmpty())
            return usage(missing("--doctor-password"));
        db::Connection connection(QUuid::createUuid().toString());
        DemoData::Summary loaded;
        QStringList issued;
        QStringList skipped;
        // When guarded, the administrator opens the database and SECRETAIRE and DOCTEUR then get
        // server accounts with the passwords just loaded.
        ok = (guarded ? openAsServerAdministrator(connection, admin, &error)
                      : openPractice(connection, params, &error)) &&
             DemoData::load(connection.handle(), secretaryPassword, doctorPassword, Clock::today(),
                            &loaded, &error) &&
             (!guarded ||
              guard(connection, {{"SECRETAIRE", secretaryPassword}, {"DOCTEUR", doctorPassword}},
                    &issued, &skipped, &error));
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
        const int count = call.value("--patients").toInt(&isNumber);
        // toInt rejects non-numbers, leaving isNumber false, so "abc", 0 and 1000001 all give the
        // same message.
        if (!isNumber || count < 1 || count > kMaxGenerated)
            return usage(
                QStringLiteral("--patients attend un nombre de 1 à %1").arg(kMaxGenerated));
        // The presence of --years alone switches from patients only to a whole practice.
        const bool practice = call.given.contains("--years");
        PracticeGenerator::Options options;
        // One option, the field in options it writes to, and its inclusive bounds.
        struct Bounded {
            const char* option;
            int* value;
            int low;
            int high;
        };
        // An option that is absent leaves its default in options. The lowest number of medicines
        // is the count of substances times the presentations per substance.
        const Bounded numbers[] = {
            {"--years", &options.years, 1, PracticeGenerator::kMaxYears},
            {"--doctors", &options.doctors, 1, PracticeGenerator::kMaxDoctors},
            {"--consultations", &options.consultations, 0, PracticeGenerator::kMaxConsultations},
            // Every presentation of every substance has a brand at least.
            {"--medicines", &options.medicines,
             PracticeVocabulary::substanceCount() * PracticeVocabulary::kPresentationsPerSubstance,
             PracticeVocabulary::maxMedicines()},
        };
        // Any practice option given without --years is refused.
        for (const Bounded& number : numbers) {
            if (!call.given.contains(number.option))
                continue;
            if (!practice)
                return usage(QStringLiteral("%1 ne va qu'avec --years").arg(number.option));
            *number.value = call.value(number.option).toInt(&isNumber);
            if (!isNumber || *number.value < number.low || *number.value > number.high)
                return usage(QStringLiteral("%1 attend un nombre de %2 à %3")
                                 .arg(number.option)
                                 .arg(number.low)
                                 .arg(number.high));
        }
        db::Connection connection(QUuid::createUuid().toString());
        // One line per step, rewritten as its batches are committed.
        QString shownStep;
        // A step's counts are rewritten in place with '\r'. A new step first ends the line of the
        // one before. Example: "Patients : 500 / 1000" becomes "Patients : 1000 / 1000", then a
        // newline comes before the next step.
        auto progress = [this, &shownStep](const QString& step, qint64 done, qint64 total) {
            if (!shownStep.isEmpty() && step != shownStep)
                err_ << "\n";
            shownStep = step;
            err_ << "\r" << step << " : " << done << " / " << total;
            err_.flush();
        };
        // Opened before choosing the generator, so both branches share one check of the
        // connection.
        const bool opened = guarded ? openAsServerAdministrator(connection, admin, &error)
                                    : openPractice(connection, params, &error);
        PracticeGenerator::Summary made;
        if (practice) {
            PracticeGenerator generator;
            ok = opened && generator.generate(connection.handle(), count, options, Clock::now(),
                                              progress, &made, &error);
        } else {
            PatientGenerator generator;
            // PatientGenerator reports counts only, so its progress is passed through under the
            // step name "Patients".
            ok = opened && generator.generate(
                               connection.handle(), count, Clock::today(),
                               [&progress](int done, int total) {
                                   progress(QStringLiteral("Patients"), done, total);
                               },
                               &error);
        }
        // Ends the last progress line, if any was shown, before the summary goes to standard
        // output.
        if (!shownStep.isEmpty())
            err_ << "\n";
        if (ok)
            out_ << QStringLiteral("%1 patients ajoutés\n").arg(count);
        if (ok && practice)
            out_ << QStringLiteral("Cabinet sur %1 an(s) : %2 consultations, %3 ordonnances "
                                   "(%4 lignes), %5 analyses, %6 rendez-vous (dont %7 à venir), "
                                   "%8 factures (%9 lignes, %10 versements) ; %11 médecin(s) et "
                                   "%12 médicament(s) ajoutés\n")
                        .arg(options.years)
                        .arg(made.consultations)
                        .arg(made.prescriptions)
                        .arg(made.prescriptionLines)
                        .arg(made.analyses)
                        .arg(made.appointments)
                        .arg(made.futureAppointments)
                        .arg(made.bills)
                        .arg(made.billLines)
                        .arg(made.payments)
                        .arg(made.doctorsAdded)
                        .arg(made.medicinesAdded);
    } else if (command == "upgrade") {
        ok = upgrade(params, guarded ? &admin : nullptr, call.value("--backup"), &error);
    } else if (command == "backup") {
        // A relative FILE is made absolute against the current directory.
        const QString file = QFileInfo(call.positional("FILE")).absoluteFilePath();
        const db::ConnectionParams& login = guarded ? admin : params;
        Backup::Contents proved;
        bool recorded = false;
        const bool made = Backup::backup(login, file, &proved, &error);
        // The record is tried only once the backup has been verified. recorded comes back false
        // for a database too old to hold it, which is warned about but is not a failure.
        ok = made && Backup::recordProved(login, file, proved, &recorded, &error);
        if (ok) {
            out_ << QStringLiteral("Sauvegarde vérifiée : %1 (%2 tables, %3 lignes, "
                                   "%4 générateurs)\n")
                        .arg(file)
                        .arg(proved.rows.size())
                        .arg(proved.totalRows())
                        .arg(proved.generators.size());
            if (!recorded)
                err_ << QStringLiteral("vireon-admin: la base %1 est d'une version antérieure : "
                                       "la sauvegarde n'y est pas inscrite (vireon-admin "
                                       "upgrade la met à jour)\n")
                            .arg(db::connectionString(params));
        } else if (made) {
            // The file is good, but the administrator would be warned of no backup: a failure.
            error = Text::withDetails(QStringLiteral("Sauvegarde vérifiée dans %1, mais la base "
                                                     "ne l'a pas inscrite : %2")
                                          .arg(file, Text::messageOf(error)),
                                      Text::detailsOf(error));
        }
        // Both outcomes reach the system journal. A failure is first rewritten by plainly, so the
        // log shows the same sentence as the terminal.
        if (!ok)
            backupFailed(plainly(call, error));
        else if (journal_)
            journal_(false, QStringLiteral("sauvegarde vérifiée de %1 dans %2 : %3 lignes%4")
                                .arg(db::connectionString(params), file)
                                .arg(proved.totalRows())
                                .arg(recorded ? QString()
                                              : QStringLiteral(" (base antérieure, "
                                                               "non inscrite)")));
    } else if (command == "archive") {
        // Only YYYY-MM-DD is accepted; anything else is a usage error.
        const QDate before = QDate::fromString(call.value("--before"), Qt::ISODate);
        if (!before.isValid())
            return usage(QStringLiteral("--before attend une date AAAA-MM-JJ"));
        if (call.value("--to").isEmpty())
            return usage(missing("--to"));
        const QString file = QFileInfo(call.value("--to")).absoluteFilePath();
        qint64 moved = 0;
        // guarded tells archiveJournal whether to open as the administrator or as the shared
        // login.
        ok = archiveJournal(guarded ? admin : params, guarded, before, file, &moved, &error);
        if (ok)
            out_ << QStringLiteral("Journal archivé : %1 événement(s) antérieur(s) au %2 dans %3\n")
                        .arg(moved)
                        .arg(before.toString("dd/MM/yyyy"), file);
    } else if (command == "restore") {
        // --replace is the only flag; without it, Backup::restore receives false.
        Backup::Contents restored;
        // Restored by the server's administrator, the database is his.
        ok = Backup::restore(QFileInfo(call.positional("FILE")).absoluteFilePath(),
                             guarded ? admin : params, call.flags.contains("--replace"), &restored,
                             &error);
        if (ok)
            out_ << QStringLiteral("Base restaurée : %1 (%2 tables, %3 lignes)\n")
                        .arg(db::connectionString(params))
                        .arg(restored.rows.size())
                        .arg(restored.totalRows());
    }

    // Whatever the command, standard output is flushed before the failure line goes to the error
    // stream.
    out_.flush();
    return ok ? AdminTool::Ok : reportFailure(err_, call, error);
}
