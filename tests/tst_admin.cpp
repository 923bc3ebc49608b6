/*
 * Drives the administration tool in-process through AdminTool: an Outcome captures its standard
 * output and standard error, the lines it reads as standard input, and the lines it sends to the
 * system log. Each command (create, demo, generate, upgrade, backup, restore) is checked against
 * real Firebird databases, both embedded files and a server on 127.0.0.1. Results are read back in
 * several ways: SQL counts that must be 0, counts that must fall within ranges, table rows and
 * generator values from Backup::readContents, file checksums, and folder listings that show
 * nothing was touched or left behind. Clock::set fixes the tool's today for dated data. init and
 * cleanup clear the password variables, so each case sets only the sources it means to test.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "admin/AdminTool.h"
#include "admin/Backup.h"
#include "common/Clock.h"
#include "common/PasswordHash.h"
#include "data/AdminQueries.h"
#include "data/DatabaseLogin.h"
#include "data/PracticeSchema.h"
#include "db/FirebirdFile.h"
#include "db/Sql.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// A password distinctive enough to be searched for: no output stream and no log line may ever
// contain it.
const QString kPassword = "Mot2passe!secret";

struct Outcome {
    // Stays -1 until run() returns, so an Outcome that was never run cannot pass a comparison with
    // a real exit code.
    int code = -1;
    QString out;
    QString err;
    // What went to the system log: "échec: ..." or "ok: ...".
    QStringList journal;
};

// Every environment variable the tool may take a password from; init unsets all of them.
const QStringList kPasswordVariables{"VIREON_ADMIN_PASSWORD", "VIREON_SECRETARY_PASSWORD",
                                     "VIREON_DOCTOR_PASSWORD", "VIREON_DB_PASSWORD"};

// The tool as the command line runs it, its two streams caught; input holds the lines of its
// standard input.
Outcome admin(const QStringList& args, QStringList input = {}) {
    // input is taken by value and consumed line by line: each prompt takes the next line, and once
    // the list is empty the reader reports failure. The prompt text itself is ignored.
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    AdminTool tool(
        out, err,
        [&input](const QString&, QString* line) {
            if (input.isEmpty())
                return false;
            *line = input.takeFirst();
            return true;
        },
        [&outcome](bool failed, const QString& line) {
            outcome.journal << (failed ? "échec: " : "ok: ") + line;
        });
    outcome.code = tool.run(args);
    // The streams buffer their writes, so they are flushed before the strings are returned.
    out.flush();
    err.flush();
    return outcome;
}

QVariant value(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {}) {
    return sqlValue(db, sql, params);
}

// Returns the first column of every row as text. A statement that fails logs a warning with the
// SQL and returns an empty list, which the comparisons that follow then catch.
QStringList column(const QSqlDatabase& db, const QString& sql) {
    QStringList values;
    QSqlQuery query(db);
    if (!query.exec(sql))
        qWarning("%s\n  %s", qPrintable(db::errorText(query.lastError())), qPrintable(sql));
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// SHA-256 of the whole file, or an empty array when the file cannot be opened. A file that
// vanished therefore compares unequal to the checksum it had while it existed.
QByteArray checksum(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Statements counting what must not be: each must give 0.
using Checks = QList<std::pair<const char*, QString>>;

// Each statement counts patients that break a rule the patient file keeps. For the year check,
// take a code "12/Y": POSITION of '/' is 3, so SUBSTRING from 4 gives Y, which must equal the
// registration year. The code pattern allows 1 to 9999 before the slash. ENFANT is required
// exactly when the patient registered before his sixteenth birthday.
const Checks kPatientsHoldTogether = {
    {"born after registering, or registered later than today",
     "SELECT COUNT(*) FROM TB_PATIENT WHERE DATE_NAISSANCE > DATE_ENREGISTREMENT "
     "OR DATE_ENREGISTREMENT > :today"},
    {"registered in another year than the code's",
     "SELECT COUNT(*) FROM TB_PATIENT WHERE EXTRACT(YEAR FROM DATE_ENREGISTREMENT) <> "
     "CAST(SUBSTRING(CODE_PATIENT FROM POSITION('/' IN CODE_PATIENT) + 1) AS INTEGER)"},
    {"a code not made as the patient file makes it",
     "SELECT COUNT(*) FROM TB_PATIENT WHERE NOT CODE_PATIENT SIMILAR TO "
     "'[1-9][0-9]{0,3}/[0-9]{4}'"},
    {"a title or sex out of the lists, or not agreeing",
     "SELECT COUNT(*) FROM TB_PATIENT WHERE NOT ((CIVILITE = 'MR' AND SEXE = 'MASCULIN') "
     "OR (CIVILITE IN ('MME', 'MELLE') AND SEXE = 'FEMININ') "
     "OR (CIVILITE = 'ENFANT' AND SEXE IN ('MASCULIN', 'FEMININ')))"},
    {"a child's title on an adult, or an adult's on a child",
     "SELECT COUNT(*) FROM TB_PATIENT WHERE (CIVILITE = 'ENFANT') <> "
     "(DATEADD(16 YEAR TO DATE_NAISSANCE) > DATE_ENREGISTREMENT)"},
    {"a social-security number that is not 12 digits",
     "SELECT COUNT(*) FROM TB_PATIENT WHERE NOT NUM_SECURITE_SOCIAL SIMILAR TO '[0-9]{12}'"},
    {"a social-security number given twice",
     "SELECT COUNT(*) FROM (SELECT NUM_SECURITE_SOCIAL FROM TB_PATIENT "
     "WHERE NUM_SECURITE_SOCIAL IS NOT NULL GROUP BY 1 HAVING COUNT(*) > 1)"},
    {"a mobile number that is not 10 digits",
     "SELECT COUNT(*) FROM TB_PATIENT WHERE NOT PORTABLE SIMILAR TO '0[567][0-9]{8}'"},
    {"an empty name", "SELECT COUNT(*) FROM TB_PATIENT WHERE TRIM(NOM_PATIENT) = '' "
                      "OR TRIM(PRENOM_PATIENT) = ''"},
};

// :today is bound only for statements that use it. A failed QVERIFY2 returns from this helper
// alone, skipping its remaining checks; callers that must stop call QTest::currentTestFailed()
// themselves, as demo does.
void verifyNothingWrong(const QSqlDatabase& db, const Checks& checks, const QDate& today) {
    for (const auto& [what, sql] : checks) {
        QVariantMap params;
        if (sql.contains(":today"))
            params.insert("today", today);
        const QVariant wrong = value(db, sql, params);
        // An invalid value, from a statement that failed, fails the check just as a non-zero count
        // does.
        QVERIFY2(wrong.isValid() && wrong.toInt() == 0,
                 qPrintable(QStringLiteral("%1 row(s): %2").arg(wrong.toString(), what)));
    }
}

// Patients registered as the patient file registers them, with the given codes.
bool registerPatients(const QSqlDatabase& db, const QStringList& codes, QString* error) {
    // Each patient is registered on the tenth of January of its code's year, so the year check
    // holds. The first insert that fails stops the loop and leaves its error in error.
    for (const QString& code : codes) {
        const int year = code.section('/', 1).toInt();
        if (!db::exec(db,
                      "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                      "CIVILITE, DATE_NAISSANCE, DATE_ENREGISTREMENT) VALUES (:code, 'MEZIANE', "
                      "'SONIA', 'FEMININ', 'MME', DATE '1970-02-02', :registered)",
                      {{"code", code}, {"registered", QDate(year, 1, 10)}}, error))
            return false;
    }
    return true;
}

// "9999-9999/2026" and the like, as the list of codes they stand for.
QStringList expand(const QStringList& ranges) {
    // Worked examples: "3-5/Y" gives 3/Y, 4/Y, 5/Y, and "9999-9999/Y" gives 9999/Y alone. A range
    // without '-' gives last 0, because the empty section converts to 0, so "7/Y" expands to
    // nothing.
    QStringList codes;
    for (const QString& range : ranges) {
        const QString year = range.section('/', 1);
        const int first = range.section('/', 0, 0).section('-', 0, 0).toInt();
        const int last = range.section('/', 0, 0).section('-', 1, 1).toInt();
        for (int n = first; n <= last; ++n)
            codes << QStringLiteral("%1/%2").arg(n).arg(year);
    }
    return codes;
}

// Contents that cannot be read give an empty value after a warning, and that value compares
// unequal to the contents of any real database.
Backup::Contents contents(const db::ConnectionParams& params) {
    Backup::Contents read;
    QString error;
    if (!Backup::readContents(params, &read, &error))
        qWarning("%s", qPrintable(error));
    return read;
}

// A path without a host prefix, parsed exactly as the tool parses its DATABASE argument.
db::ConnectionParams embedded(const QString& path) {
    return AdminTool::parseDatabase(path, {});
}

// What a folder holds, hidden files included: what a command left behind.
QStringList entries(const QString& folder) {
    // Sorted by name, with hidden and system files included, so a lock file or temporary file left
    // by a command shows up in the comparison.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// True only when group and others have no permission at all and the owner can both read and write.
// For example, mode 0644 fails on the read bits of group and others, while 0600 passes.
bool ownerOnly(const QString& path) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    return !(permissions & others) &&
           permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Another program holding a database file through its own embedded engine, as Vireon does on
// a single workstation.
class OtherProgram {
public:
    // Starts isql-fb on the file as the database user and sends one query. Reading until the reply
    // arrives proves the file is attached before the constructor returns. Each read waits up to 30
    // seconds; if the reply never comes, holds() is false and output() keeps what isql printed,
    // errors included, since both channels are merged.
    explicit OtherProgram(const QString& path) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ISC_USER", DatabaseLogin::user());
        isql_.setProcessEnvironment(environment);
        isql_.setProcessChannelMode(QProcess::MergedChannels);
        isql_.start("isql-fb", {"-q", path});
        isql_.write("SELECT 'ouvert' FROM RDB$DATABASE;\n");
        while (!output_.contains("ouvert") && isql_.waitForReadyRead(30000))
            output_ += isql_.readAll();
    }
    ~OtherProgram() {
        // Closing standard input ends isql's session. Killing the process is the fallback when it
        // has not exited within 30 seconds.
        isql_.closeWriteChannel();
        if (!isql_.waitForFinished(30000))
            isql_.kill();
    }
    bool holds() const { return output_.contains("ouvert"); }
    QByteArray output() const { return output_; }

private:
    QProcess isql_;
    QByteArray output_;
};

// Who has the target database open while restoreOver runs the restore.
enum Holder { Nobody, ThisProgram, AnotherProgram };

} // namespace

// Lets TestDatabase::Engine be a column type of test data.
Q_DECLARE_METATYPE(TestDatabase::Engine)

class TestAdmin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refusals_data();
    void refusals();
    void mistakesToldPlainly_data();
    void mistakesToldPlainly();
    void helpAndUsage_data();
    void helpAndUsage();
    void badCommandLines_data();
    void badCommandLines();
    void passwordSources_data();
    void passwordSources();
    void databasePasswordSources_data();
    void databasePasswordSources();
    void backupProvesItself_data();
    void backupProvesItself();
    void backupThatDoesNotRestoreIsRemoved();
    void backupOfAFileHeldElsewhere();
    void restoreOver_data();
    void restoreOver();
    void serverPractice();
    void demo_data();
    void demo();
    void demoIsAllOrNothing_data();
    void demoIsAllOrNothing();
    void upgradeKeepsACurrentDatabase();
    void generate_data();
    void generate();
    void generatePractice();
};

// No password of the developer's environment reaches a test.
void TestAdmin::init() {
    for (const QString& variable : kPasswordVariables)
        qunsetenv(qPrintable(variable));
}

void TestAdmin::cleanup() {
    // Undoes any Clock::set made by the test, then clears again the password variables that
    // passwordSources or databasePasswordSources set with qputenv.
    Clock::reset();
    init();
}

void TestAdmin::upgradeKeepsACurrentDatabase() {
    TestDatabase database;
    // A fresh TestDatabase is already at the latest schema version, so upgrade only reports that
    // version and succeeds.
    const Outcome upgraded = admin({"upgrade", database.path()});
    QCOMPARE(upgraded.code, 0);
    QCOMPARE(upgraded.out.trimmed(),
             QStringLiteral("Base déjà à jour (version %1)").arg(PracticeSchema::latestVersion()));

    // Asked for, a proved backup comes first; one that cannot be made stops the upgrade.
    const QString backup = QFileInfo(database.path()).dir().filePath("avant.fbk");
    const Outcome saved = admin({"upgrade", database.path(), "--backup", backup});
    QCOMPARE(saved.code, 0);
    QVERIFY2(saved.out.startsWith("Sauvegarde vérifiée : " + backup), qPrintable(saved.out));
    QVERIFY(QFileInfo(backup).size() > 0);
    // A backup path in a folder that does not exist fails with exit 1 and prints nothing on
    // standard output.
    const Outcome unsaved =
        admin({"upgrade", database.path(), "--backup", backup + ".absent/avant.fbk"});
    QCOMPARE(unsaved.code, 1);
    QVERIFY2(unsaved.out.isEmpty() && unsaved.err.contains("n'existe pas"),
             qPrintable(unsaved.out + unsaved.err));
}

// Placeholders in braces are replaced by refusals() with paths it creates: {existing} is a
// practice, {missing} a path in an absent folder, {absent} a file not yet there, {text} a text
// file, {empty} a database created without tables, and {backup} a backup path. Rows with code 1
// fail on the situation they meet; rows with code 2 fail on the command line itself.
void TestAdmin::refusals_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");

    const QStringList demo{"--secretary-password", kPassword, "--doctor-password", kPassword};
    QTest::newRow("create over an existing file")
        << QStringList{"create", "{existing}", "--admin-password", kPassword} << 1 << "existe déjà";
    QTest::newRow("create in a missing folder")
        << QStringList{"create", "{missing}", "--admin-password", kPassword} << 1 << "n'existe pas";
    // Port 1 of the local host, written in Firebird's host/port:path form: a server that does not
    // answer.
    QTest::newRow("create on a server that does not answer")
        << QStringList{"create", "127.0.0.1/1:{absent}", "--admin-password", kPassword} << 1
        << "ne répond pas";
    QTest::newRow("demo on a missing file")
        << QStringList{"demo", "{absent}"} + demo << 1 << "n'existe pas";
    QTest::newRow("demo on a file that is no database")
        << QStringList{"demo", "{text}"} + demo << 1 << "n'est pas une base de données";
    QTest::newRow("generate on a missing file")
        << QStringList{"generate", "{absent}", "--patients", "10"} << 1 << "n'existe pas";
    QTest::newRow("generate on a database that is no practice")
        << QStringList{"generate", "{empty}", "--patients", "10"} << 1
        << "n'est pas une base Vireon";
    QTest::newRow("upgrade a database that is no practice")
        << QStringList{"upgrade", "{empty}"} << 1 << "n'est pas une base Vireon";
    QTest::newRow("create without a password")
        << QStringList{"create", "{absent}"} << 2 << "--admin-password";
    QTest::newRow("demo without the doctor's password")
        << QStringList{"demo", "{existing}", "--secretary-password", kPassword} << 2
        << "--doctor-password";
    // Both a value that is not a number and zero are mistakes of the command line (exit 2), not
    // refusals.
    QTest::newRow("generate without a number")
        << QStringList{"generate", "{existing}", "--patients", "many"} << 2 << "--patients";
    QTest::newRow("generate no patient")
        << QStringList{"generate", "{existing}", "--patients", "0"} << 2 << "--patients";
    QTest::newRow("backup of a missing database")
        << QStringList{"backup", "{absent}", "{backup}"} << 1 << "n'existe pas";
    QTest::newRow("backup into a missing folder")
        << QStringList{"backup", "{existing}", "{missing}"} << 1 << "n'existe pas";
    // The backup file named is the database file itself.
    QTest::newRow("backup over the database itself")
        << QStringList{"backup", "{existing}", "{existing}"} << 1 << "elle-même";
    QTest::newRow("restore of a missing backup")
        << QStringList{"restore", "{backup}", "{absent}"} << 1 << "n'existe pas";
    QTest::newRow("restore of a file that is no backup")
        << QStringList{"restore", "{text}", "{absent}"} << 1 << "n'est pas une sauvegarde";
    QTest::newRow("unknown command")
        << QStringList{"restaurer", "{existing}"} << 2 << "commande inconnue";
    // demo with no DATABASE argument at all.
    QTest::newRow("no database") << QStringList{"demo"} << 2 << "utilisation :";
}

// A refusal exits 1 with one line on stderr (2 and the usage for a bad command line),
// touches nothing, creates nothing and never shows a password.
void TestAdmin::refusals() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, says);
    TestDatabase existing;
    QTemporaryDir dir;
    const QString absent = dir.filePath("absent.fdb");
    const QString text = dir.filePath("notes.fdb");
    {
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Rendez-vous du lundi\n");
    }
    const QString empty = dir.filePath("empty.fdb");
    db::ConnectionParams emptyParams = AdminTool::parseDatabase(empty, {});
    QString error;
    QVERIFY2(db::createDatabase(emptyParams, &error), qPrintable(error));
    for (QString& arg : args)
        arg.replace("{existing}", existing.path())
            .replace("{missing}", dir.filePath("nowhere/cabinet.fdb"))
            .replace("{absent}", absent)
            .replace("{text}", text)
            .replace("{empty}", empty)
            .replace("{backup}", dir.filePath("sauvegarde.fbk"));
    // Both snapshots are taken after every input file exists, so any change seen afterwards comes
    // from the tool alone.
    const QByteArray before = checksum(existing.path());
    const QStringList left = entries(dir.path());

    const Outcome outcome = admin(args);
    QCOMPARE(outcome.code, code);
    QVERIFY2(outcome.err.contains(says), qPrintable(outcome.err));
    // A failure prints exactly one line, which starts with the tool's name and ends with a
    // newline. A usage error prints the usage instead.
    if (code == AdminTool::Failed) {
        QCOMPARE(outcome.err.count('\n'), 1);
        QVERIFY2(outcome.err.startsWith("vireon-admin: ") && outcome.err.endsWith('\n'),
                 qPrintable(outcome.err));
    } else {
        QVERIFY2(outcome.err.contains("utilisation :"), qPrintable(outcome.err));
    }
    // A backup that fails is said where the machine's keeper looks, too.
    if (args.first() == "backup") {
        QCOMPARE(outcome.journal.size(), 1);
        QVERIFY2(outcome.journal.first().startsWith("échec: ÉCHEC de la sauvegarde"),
                 qPrintable(outcome.journal.first()));
    }
    QVERIFY(outcome.out.isEmpty());
    QVERIFY(!(outcome.out + outcome.err).contains(kPassword));
    QCOMPARE(checksum(existing.path()), before);
    // Nothing was added to or removed from the temporary folder, not even a partly written backup.
    QCOMPARE(entries(dir.path()), left);
    // The database's own folder still holds only its file: no backup, lock or temporary file sits
    // beside it.
    QCOMPARE(entries(QFileInfo(existing.path()).path()), QStringList{"vireon.fdb"});
}

// Each row gives the French sentence the error must start with, and a fragment of Firebird's
// message that must follow it in brackets. An empty fragment means no bracket at all, as for the
// two rows about the credentials file.
void TestAdmin::mistakesToldPlainly_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("firebird");

    const QStringList demo{"--secretary-password", kPassword, "--doctor-password", kPassword};
    QTest::newRow("demo on a text file")
        << QStringList{"demo", "{text}"} + demo
        << "vireon-admin: {text} n'est pas une base de données Firebird"
        << "File size is less than expected";
    QTest::newRow("generate on a text file")
        << QStringList{"generate", "{text}", "--patients", "3"}
        << "vireon-admin: {text} n'est pas une base de données Firebird"
        << "File size is less than expected";
    QTest::newRow("backup of a text file")
        << QStringList{"backup", "{text}", "{backup}"}
        << "vireon-admin: {text} n'est pas une base de données Firebird"
        << "File size is less than expected";
    QTest::newRow("restore of a text file")
        << QStringList{"restore", "{text}", "{absent}"}
        << "vireon-admin: {text} n'est pas une sauvegarde de base Firebird"
        << "expected backup description record";
    QTest::newRow("restore of a database instead of its backup")
        << QStringList{"restore", "{served}", "{absent}"}
        << "vireon-admin: {served} n'est pas une sauvegarde de base Firebird"
        << "expected backup description record";
    QTest::newRow("create over a served database")
        << QStringList{"create", "127.0.0.1:{served}", "--admin-password", kPassword}
        << "vireon-admin: La base 127.0.0.1:{served} existe déjà"
        << "File exists";
    // {open} is a credentials file written with the mode QFile gives by default, which this row
    // expects the tool to find readable by others.
    QTest::newRow("credentials that others can read")
        << QStringList{"backup", "127.0.0.1:{served}", "{backup}", "--credentials", "{open}"}
        << "vireon-admin: Le fichier d'identifiants {open} est lisible par d'autres"
        << "";
    QTest::newRow("credentials not there")
        << QStringList{"backup", "127.0.0.1:{served}", "{backup}", "--credentials", "{absent}"}
        << "vireon-admin: Le fichier d'identifiants {absent} est introuvable"
        << "";
}

// The usual mistakes at the command line are told in one plain French sentence, Firebird's
// own words after it in brackets for whoever supports the practice.
void TestAdmin::mistakesToldPlainly() {
    QFETCH(QStringList, args);
    QFETCH(QString, plain);
    QFETCH(QString, firebird);
    QTemporaryDir dir;
    // The server runs as its own user and creates the file in this folder.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString text = dir.filePath("notes.fdb");
    const QString open = dir.filePath("backup.conf");
    for (const QString& path : {text, open}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(path == open ? "ISC_USER=SYSDBA\nISC_PASSWORD=\"x\"\n" : "Rendez-vous\n");
    }
    const QString served = dir.filePath("cabinet.fdb");
    if (args.join(' ').contains("{served}")) {
        QString error;
        QVERIFY2(db::createDatabase(AdminTool::parseDatabase("127.0.0.1:" + served, {}), &error),
                 qPrintable(error));
    }
    // The same substitution is applied to the arguments and to the expected sentence, so paths in
    // the message are compared exactly as they were given.
    auto fill = [&](QString text_) {
        return text_.replace("{text}", text)
            .replace("{served}", served)
            .replace("{open}", open)
            .replace("{absent}", dir.filePath("absent.fdb"))
            .replace("{backup}", dir.filePath("sauvegarde.fbk"));
    };
    for (QString& arg : args)
        arg = fill(arg);

    const Outcome outcome = admin(args);
    QString ignored;
    // The served database is dropped straight after the run, so a check that fails below does not
    // leave it behind. For rows that created none, the drop's error is ignored.
    db::dropDatabase(AdminTool::parseDatabase("127.0.0.1:" + served, {}), &ignored);
    QCOMPARE(outcome.code, int(AdminTool::Failed));
    QVERIFY2(outcome.err.startsWith(fill(plain)), qPrintable(outcome.err));
    // A bracket appears exactly when a Firebird fragment is expected.
    QVERIFY2(outcome.err.contains("(") == !firebird.isEmpty(), qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(firebird), qPrintable(outcome.err));
    QCOMPARE(outcome.err.count('\n'), 1);
    QVERIFY(!outcome.err.contains(kPassword));
    // Only a backup writes to the system log, and then exactly one failure line that names the
    // database as given.
    QCOMPARE(outcome.journal.size(), args.first() == "backup" ? 1 : 0);
    if (!outcome.journal.isEmpty())
        QVERIFY2(
            outcome.journal.first().startsWith("échec: ÉCHEC de la sauvegarde de " + args.at(1)),
            qPrintable(outcome.journal.first()));
}

// problem is the text that must come before the usage: empty when help is asked for, and empty
// when no argument is given at all. --help after a command is an unknown option of that command,
// not a request for help.
void TestAdmin::helpAndUsage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("problem");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "";
    QTest::newRow("a command in French") << QStringList{"sauvegarde", "a.fdb", "a.fbk"} << 2
                                         << "vireon-admin: commande inconnue : sauvegarde\n";
    QTest::newRow("help after a command")
        << QStringList{"backup", "--help"} << 2 << "vireon-admin: option inconnue : --help\n";
    QTest::newRow("nothing") << QStringList{} << 2 << "";
}

// Asked for, the usage goes to standard output and the tool succeeds; after a mistake it
// follows the mistake on standard error. Either way it is French and names every command.
void TestAdmin::helpAndUsage() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, problem);
    const Outcome outcome = admin(args);
    QCOMPARE(outcome.code, code);
    // Exit 0 puts the usage on standard output with nothing on standard error; any other code puts
    // it on standard error with nothing on standard output.
    const QString usage = code == 0 ? outcome.out : outcome.err;
    QVERIFY(code == 0 ? outcome.err.isEmpty() : outcome.out.isEmpty());
    QVERIFY2(usage.startsWith(problem + "utilisation :"), qPrintable(usage));
    // Each command must appear after the tool's name and be followed by a space.
    for (const char* command : {"create", "demo", "generate", "upgrade", "backup", "restore"})
        QVERIFY2(usage.contains(QStringLiteral("vireon-admin %1 ").arg(command)), command);
    // English words that would show an untranslated text must be absent from the usage.
    for (const char* english : {"usage", "backs up", "database", "online"})
        QVERIFY2(!usage.contains(QLatin1String(english)), english);
}

// The whole life of a practice on the server: created by path on 127.0.0.1, loaded, grown,
// dropped.
void TestAdmin::serverPractice() {
    QTemporaryDir dir;
    // The server runs as its own user and creates the file in this folder.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther));
    const QString path = dir.filePath("cabinet.fdb");
    // The host prefix makes parseDatabase return a server connection, which the comparison with
    // params.server checks.
    const QString target = "127.0.0.1:" + path;
    const db::ConnectionParams params = AdminTool::parseDatabase(target, {});
    QCOMPARE(params.server, QString("127.0.0.1"));
    // Drops the database when the scope exits, so a failing check that returns early still removes
    // it. After the explicit drop at the end, this second drop fails and its error is ignored.
    struct Drop {
        db::ConnectionParams params;
        ~Drop() {
            QString ignored;
            db::dropDatabase(params, &ignored);
        }
    } drop{params};

    const Outcome created = admin({"create", target, "--admin-password", kPassword});
    QVERIFY2(created.code == AdminTool::Ok, qPrintable(created.err));
    QVERIFY(created.out.contains(path));
    // demo fills the practice just created, with short passwords for the two users it adds.
    const Outcome demo =
        admin({"demo", target, "--secretary-password", "sec", "--doctor-password", "doc"});
    QVERIFY2(demo.code == AdminTool::Ok, qPrintable(demo.err));
    const Outcome generated = admin({"generate", target, "--patients", "40"});
    QVERIFY2(generated.code == AdminTool::Ok, qPrintable(generated.err));
    QVERIFY(!(created.out + created.err).contains(kPassword));

    {
        // The connection is opened with the parameters parsed from the target, and closed at the
        // end of this block, before the drop.
        db::Connection connection("server");
        connection.setServer(params.server);
        connection.setDatabase(params.database);
        connection.setLogin(params.user, params.password);
        QVERIFY2(connection.open(), qPrintable(connection.lastError()));
        const QSqlDatabase db = connection.handle();
        const QString stored = value(db, "SELECT MDP FROM TB_UTILISATEURS U JOIN TB_PROFIL P "
                                         "ON P.CODE_PROFIL = U.CODE_PROFIL WHERE "
                                         "NOM_UTILISATEUR = 'ADMINISTRATEUR' AND "
                                         "NOM_PROFIL = 'ADMINISTRATEUR'")
                                   .toString();
        // Only a hash is stored, and it must verify against the administrator's password given to
        // create.
        QVERIFY(PasswordHash::verify(kPassword, stored));
        // Three users: the administrator from create, plus the secretary and the doctor from demo.
        QCOMPARE(value(db, "SELECT COUNT(*) FROM TB_UTILISATEURS").toInt(), 3);
        QVERIFY(value(db, "SELECT COUNT(*) FROM TB_RDV").toInt() > 0);
        // At least the 24 patients demo loads at the least (see demo), plus the 40 generated.
        QVERIFY(value(db, "SELECT COUNT(*) FROM TB_PATIENT").toInt() >= 24 + 40);
    }
    QString error;
    QVERIFY2(db::dropDatabase(params, &error), qPrintable(error));
    QVERIFY(!QFile::exists(path));
}

// Two todays: one in the middle of a year, and one a day after a year begins, when registration
// dates still have to fall within the current year and not after today.
void TestAdmin::demo_data() {
    QTest::addColumn<QDate>("today");
    QTest::newRow("in June") << QDate(2026, 6, 15);
    QTest::newRow("on the second of January") << QDate(2027, 1, 2);
}

void TestAdmin::demo() {
    QFETCH(QDate, today);
    // Clock::set makes the tool's today the row's date; cleanup resets it.
    Clock::set(QDateTime(today, QTime(8, 30)));
    TestDatabase database;
    const Outcome outcome = admin({"demo", database.path(), "--secretary-password", "sec-Pw1",
                                   "--doctor-password", "doc-Pw2"});
    QVERIFY2(outcome.code == AdminTool::Ok, qPrintable(outcome.err));
    QVERIFY(outcome.err.isEmpty());
    QVERIFY(outcome.out.contains("SECRETAIRE") && outcome.out.contains("DOCTEUR"));
    // Passwords given on the command line are never echoed in the tool's report.
    QVERIFY(!outcome.out.contains("sec-Pw1") && !outcome.out.contains("doc-Pw2"));

    auto connection = database.connect("check");
    const QSqlDatabase db = connection->handle();

    // Numbered from 1 in the year, in registration order: the patient file's next code
    // follows on from the last of them.
    const QStringList codes = column(db, "SELECT CODE_PATIENT FROM TB_PATIENT "
                                         "ORDER BY CODE_PATIENT_INT");
    QVERIFY2(codes.size() >= 24 && codes.size() <= 60, qPrintable(codes.join(' ')));
    // With 30 patients, for example, the codes in CODE_PATIENT_INT order must be exactly 1/Y to
    // 30/Y, Y being today's year.
    QCOMPARE(codes, expand({QStringLiteral("1-%1/%2").arg(codes.size()).arg(today.year())}));
    verifyNothingWrong(db, kPatientsHoldTogether, today);
    // Stops here when a patient check failed, since every clinical check below joins on the
    // patients.
    if (QTest::currentTestFailed())
        return;

    // Counts of clinical rows that break what the windows keep: links to patient, doctor,
    // consultation and catalogue; dates against registration and today; one appointment and one
    // bill per consultation; bill totals and balances; and invoice lines in capitals.
    const Checks clinical = {
        {"a consultation without its patient or doctor",
         "SELECT COUNT(*) FROM TB_CONSULTATION C WHERE NOT EXISTS (SELECT 1 FROM TB_PATIENT P "
         "WHERE P.CODE_PATIENT = C.CODE_PATIENT) OR C.CODE_MEDECIN IS NULL"},
        {"a consultation before its patient registered, or today or later",
         "SELECT COUNT(*) FROM TB_CONSULTATION C JOIN TB_PATIENT P ON P.CODE_PATIENT = "
         "C.CODE_PATIENT WHERE C.DATE_CONSULTATION < P.DATE_ENREGISTREMENT OR "
         "C.DATE_CONSULTATION >= :today"},
        {"a prescription without a line",
         "SELECT COUNT(*) FROM TB_ORDONNANCE O WHERE NOT EXISTS (SELECT 1 FROM "
         "TB_LISTE_MEDICAMENT L WHERE L.CODE_ORDONNANCE = O.CODE_ORDONNANCE)"},
        {"a prescription by another doctor or on another day than its consultation",
         "SELECT COUNT(*) FROM TB_ORDONNANCE O JOIN TB_CONSULTATION C ON C.CODE_CONSULTATION = "
         "O.CODE_CONSULTATION WHERE O.CODE_MEDECIN <> C.CODE_MEDECIN OR O.DATE_ORDONNANCE <> "
         "C.DATE_CONSULTATION"},
        {"a prescribed medicine missing from the catalogue",
         "SELECT COUNT(*) FROM TB_LISTE_MEDICAMENT L WHERE NOT EXISTS (SELECT 1 FROM TB_DCI D "
         "WHERE D.NOM_COMMERCIAL = L.NOM_MEDICAMENT)"},
        {"a medicine without its DCI", "SELECT COUNT(*) FROM TB_DCI WHERE DCI IS NULL"},
        {"an appointment of another patient than its consultation's, or not after it, or past",
         "SELECT COUNT(*) FROM TB_RDV R JOIN TB_CONSULTATION C ON C.CODE_CONSULTATION = "
         "R.CODE_CONSULTATION WHERE R.CODE_PATIENT <> C.CODE_PATIENT OR R.DATE_RDV <= "
         "C.DATE_CONSULTATION OR R.DATE_RDV < :today OR C.DATE_PROCHAIN_RDV <> R.DATE_RDV"},
        {"a consultation with two appointments",
         "SELECT COUNT(*) FROM (SELECT CODE_CONSULTATION FROM TB_RDV GROUP BY 1 "
         "HAVING COUNT(*) > 1)"},
        {"a bill whose total is not the sum of its lines",
         "SELECT COUNT(*) FROM TB_SUIVI_REG S WHERE S.TOTAL IS DISTINCT FROM (SELECT "
         "SUM(R.MONTANT_REGLE) FROM TB_REGLEMENT R WHERE R.CODE_SUIVI_REG = S.CODE_SUIVI_REG)"},
        {"a balance other than the payment less the total, or an overpayment",
         "SELECT COUNT(*) FROM TB_SUIVI_REG WHERE SOLDE IS DISTINCT FROM VERSEMENT - TOTAL "
         "OR VERSEMENT > TOTAL OR VERSEMENT < 0"},
        {"a bill of another patient than its consultation's, or two bills for one",
         "SELECT COUNT(*) FROM TB_SUIVI_REG S JOIN TB_CONSULTATION C ON C.CODE_CONSULTATION = "
         "S.CODE_CONSULTATION WHERE S.CODE_PATIENT IS DISTINCT FROM C.CODE_PATIENT OR "
         "(SELECT COUNT(*) FROM TB_SUIVI_REG T WHERE T.CODE_CONSULTATION = "
         "S.CODE_CONSULTATION) > 1"},
        {"an invoice line in capitals it is not",
         "SELECT COUNT(*) FROM TB_REGLEMENT WHERE DESIGNATION <> UPPER(DESIGNATION)"},
    };
    verifyNothingWrong(db, clinical, today);

    // Binds :today only when the statement uses it, as verifyNothingWrong does.
    auto count = [&db, &today](const QString& sql) {
        return value(db, sql,
                     sql.contains(":today") ? QVariantMap{{"today", today}} : QVariantMap{})
            .toInt();
    };
    QCOMPARE(count("SELECT COUNT(*) FROM TB_MEDECIN"), 2);
    QVERIFY(count("SELECT COUNT(*) FROM TB_DCI") >= 40);
    // At least one consultation per patient, and prescriptions for at least half as many as there
    // are patients (integer division).
    QVERIFY(count("SELECT COUNT(*) FROM TB_CONSULTATION") >= codes.size());
    QVERIFY(count("SELECT COUNT(*) FROM TB_ORDONNANCE") >= codes.size() / 2);
    QVERIFY(count("SELECT COUNT(*) FROM TB_ANALYSES") > 0);
    // The waiting room fills from these when it opens.
    QVERIFY(count("SELECT COUNT(*) FROM TB_RDV WHERE DATE_RDV = :today") >= 3);
    // The balance is the payment less the total. A balance of 0 is a bill paid in full; a negative
    // one is still owed, e.g. a total of 2000 with 1500 paid gives -500.
    QVERIFY(count("SELECT COUNT(*) FROM TB_SUIVI_REG WHERE SOLDE = 0") > 0);
    QVERIFY(count("SELECT COUNT(*) FROM TB_SUIVI_REG WHERE SOLDE < 0") > 0);
    // The payments page lists every bill.
    QCOMPARE(count("SELECT COUNT(*) FROM tb_suivi_reg inner join tb_patient on "
                   "(tb_suivi_reg.code_patient = tb_patient.code_patient) inner join "
                   "tb_consultation on (tb_suivi_reg.code_consultation = "
                   "tb_consultation.code_consultation)"),
             count("SELECT COUNT(*) FROM TB_SUIVI_REG"));

    struct User {
        const char* name;
        const char* profile;
        const char* password;
    };
    // Each demo user must have a hash of its own password, the expected profile, and exactly one
    // matching line in TB_UTILISATEUR_PROFIL.
    for (const User& user :
         {User{"SECRETAIRE", "SECRETAIRE", "sec-Pw1"}, User{"DOCTEUR", "MEDECIN", "doc-Pw2"}}) {
        QSqlQuery query(db);
        QVERIFY(db::exec(query,
                         "SELECT U.MDP, P.NOM_PROFIL, (SELECT COUNT(*) FROM "
                         "TB_UTILISATEUR_PROFIL L WHERE L.CODE_UTILISATEUR = U.CODE_UTILISATEUR "
                         "AND L.CODE_PROFIL = U.CODE_PROFIL) FROM TB_UTILISATEURS U JOIN "
                         "TB_PROFIL P ON P.CODE_PROFIL = U.CODE_PROFIL WHERE "
                         "U.NOM_UTILISATEUR = :name",
                         {{"name", user.name}}, nullptr));
        QVERIFY2(query.next(), user.name);
        QVERIFY2(PasswordHash::verify(user.password, query.value(0).toString()), user.name);
        QCOMPARE(query.value(1).toString(), QString(user.profile));
        QCOMPARE(query.value(2).toInt(), 1);
    }
}

// With demoFirst true, the demo is run once so that the second run meets patients already there.
// With false, the doctor's user name is taken beforehand, so the second demo collides on it.
void TestAdmin::demoIsAllOrNothing_data() {
    QTest::addColumn<bool>("demoFirst");
    QTest::addColumn<QString>("says");
    QTest::newRow("patients already there") << true << "déjà des patients";
    QTest::newRow("user name already taken") << false << "DOCTEUR";
}

// A demo that cannot be loaded whole loads nothing.
void TestAdmin::demoIsAllOrNothing() {
    QFETCH(bool, demoFirst);
    QFETCH(QString, says);
    TestDatabase database;
    const QStringList args{"demo", database.path(),     "--secretary-password",
                           "a",    "--doctor-password", "b"};
    if (demoFirst) {
        QCOMPARE(admin(args).code, int(AdminTool::Ok));
    } else {
        auto connection = database.connect("setup");
        QString error;
        QVERIFY2(AdminTool::addUser(connection->handle(), "DOCTEUR", "x", "MEDECIN", &error),
                 qPrintable(error));
    }
    auto connection = database.connect("check");
    const QSqlDatabase db = connection->handle();
    const QStringList tables{"TB_PATIENT",      "TB_MEDECIN",          "TB_DCI",
                             "TB_CONSULTATION", "TB_LISTE_MEDICAMENT", "TB_RDV",
                             "TB_REGLEMENT",    "TB_UTILISATEURS"};
    // Each entry reads "TABLE n", so a difference in the comparison names the table that changed.
    auto counts = [&] {
        QStringList counts;
        for (const QString& table : tables)
            counts << table + ' ' + value(db, "SELECT COUNT(*) FROM " + table).toString();
        return counts;
    };
    // Taken after the setup, so only the failed demo could change these counts.
    const QStringList before = counts();

    const Outcome outcome = admin(args);
    QCOMPARE(outcome.code, int(AdminTool::Failed));
    QVERIFY2(outcome.err.contains(says), qPrintable(outcome.err));
    QCOMPARE(outcome.err.count('\n'), 1);
    QCOMPARE(counts(), before);
}

// existing codes are registered first. added lists, as ranges for expand, the codes the run must
// create.
void TestAdmin::generate_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("added");

    // An empty practice numbers its 500 patients from 1 in today's year.
    QTest::newRow("empty practice")
        << QDate(2026, 6, 15) << QStringList{} << 500 << QStringList{"1-500/2026"};
    // With 1 and 2 taken this year, the 20 new patients get 3 to 22. The code 7 of the year before
    // does not move this year's numbering.
    QTest::newRow("continues the year")
        << QDate(2026, 6, 15) << QStringList{"1/2026", "2/2026", "7/2025"} << 20
        << QStringList{"3-22/2026"};
    // A tenth thousand would not fit into nine characters.
    QTest::newRow("full year spills into the one before")
        << QDate(2026, 6, 15) << QStringList{"5/2025", "9998/2026"} << 5
        << QStringList{"6-9/2025", "9999-9999/2026"};
}

void TestAdmin::generate() {
    QFETCH(QDate, today);
    QFETCH(QStringList, existing);
    QFETCH(int, count);
    QFETCH(QStringList, added);
    Clock::set(QDateTime(today, QTime(11, 0)));
    TestDatabase database;
    {
        auto connection = database.connect("setup");
        QString error;
        QVERIFY2(registerPatients(connection->handle(), existing, &error), qPrintable(error));
    }

    const Outcome outcome =
        admin({"generate", database.path(), "--patients", QString::number(count)});
    QVERIFY2(outcome.code == AdminTool::Ok, qPrintable(outcome.err));
    // The progress lines go to standard error, and the last of them reports the count reached out
    // of the count asked for.
    QVERIFY2(outcome.err.endsWith(QStringLiteral("Patients : %1 / %1\n").arg(count)),
             qPrintable(outcome.err));

    auto connection = database.connect("check");
    const QSqlDatabase db = connection->handle();
    // removeOne takes away one occurrence of each existing code. Both sides are sorted as text,
    // since only the set of new codes matters.
    QStringList codes = column(db, "SELECT CODE_PATIENT FROM TB_PATIENT");
    for (const QString& code : existing)
        codes.removeOne(code);
    codes.sort();
    QStringList expected = expand(added);
    expected.sort();
    QCOMPARE(codes, expected);

    // The patient file takes the next code from the last patient in CODE_PATIENT_INT order:
    // it must be this year's highest.
    const QString last = column(db, "SELECT FIRST 1 CODE_PATIENT FROM TB_PATIENT "
                                    "ORDER BY CODE_PATIENT_INT DESC")
                             .value(0);
    // filter keeps the ranges of today's year, and the last code they expand to is the highest.
    // For example "3-22" gives 22, which must be the patient that CODE_PATIENT_INT ranks last.
    QCOMPARE(last, expand(added.filter(QString::number(today.year()))).constLast());
    verifyNothingWrong(db, kPatientsHoldTogether, today);
}

// Statements counting a generated practice's rows, each with the range it must fall in.
struct Range {
    const char* what;
    QString sql;
    // Both bounds are inclusive; low equal to high demands an exact count.
    qint64 low;
    qint64 high;
};

// Like verifyNothingWrong, but each count must lie within its range, and the message gives the
// value found with the bounds. A failure likewise returns from this helper only.
void verifyRanges(const QSqlDatabase& db, const QList<Range>& ranges, const QDate& today) {
    for (const Range& range : ranges) {
        QVariantMap params;
        if (range.sql.contains(":today"))
            params.insert("today", today);
        const QVariant found = value(db, range.sql, params);
        QVERIFY2(found.isValid() && found.toLongLong() >= range.low &&
                     found.toLongLong() <= range.high,
                 qPrintable(QStringLiteral("%1: %2, not within %3-%4")
                                .arg(range.what, found.toString())
                                .arg(range.low)
                                .arg(range.high)));
    }
}

// Rules of a generated practice: visits within the two years before today, on or after
// registration and never on a Friday (Firebird's WEEKDAY counts Sunday as 0, so 5 is Friday). A
// visit left unbilled passes only when the same patient has a bill, on an earlier consultation,
// dated up to 7 days before it. TB_TOTAUX_REG must hold one row per day and unpaid flag, with
// totals equal to the bills'. Three foreign-key indexes must have non-zero statistics.
const Checks kPracticeHoldsTogether = {
    {"a visit outside the two years, before its patient registered, or on a Friday",
     "SELECT COUNT(*) FROM TB_CONSULTATION C JOIN TB_PATIENT P ON P.CODE_PATIENT = "
     "C.CODE_PATIENT WHERE C.DATE_CONSULTATION NOT BETWEEN DATEADD(-2 YEAR TO CAST(:today AS "
     "DATE)) AND :today OR C.DATE_CONSULTATION < P.DATE_ENREGISTREMENT OR "
     "EXTRACT(WEEKDAY FROM C.DATE_CONSULTATION) = 5"},
    {"a consultation of another doctor than the practice's",
     "SELECT COUNT(*) FROM TB_CONSULTATION WHERE CODE_MEDECIN IS NULL OR CODE_MEDECIN NOT IN "
     "(SELECT CODE_MEDECIN FROM TB_MEDECIN)"},
    {"a prescribed medicine missing from the catalogue",
     "SELECT COUNT(*) FROM TB_LISTE_MEDICAMENT L WHERE NOT EXISTS (SELECT 1 FROM TB_DCI D "
     "WHERE D.NOM_COMMERCIAL = L.NOM_MEDICAMENT)"},
    {"a prescription without lines, or not of its consultation's day and doctor",
     "SELECT COUNT(*) FROM TB_ORDONNANCE O JOIN TB_CONSULTATION C ON C.CODE_CONSULTATION = "
     "O.CODE_CONSULTATION WHERE O.DATE_ORDONNANCE <> C.DATE_CONSULTATION OR O.CODE_MEDECIN <> "
     "C.CODE_MEDECIN OR NOT EXISTS (SELECT 1 FROM TB_LISTE_MEDICAMENT L WHERE "
     "L.CODE_ORDONNANCE = O.CODE_ORDONNANCE)"},
    {"an appointment not after its consultation, or of another patient",
     "SELECT COUNT(*) FROM TB_RDV R JOIN TB_CONSULTATION C ON C.CODE_CONSULTATION = "
     "R.CODE_CONSULTATION WHERE R.DATE_RDV <= C.DATE_CONSULTATION OR R.CODE_PATIENT <> "
     "C.CODE_PATIENT"},
    {"an analysis not dated its consultation's day",
     "SELECT COUNT(*) FROM TB_ANALYSES A JOIN TB_CONSULTATION C ON C.CODE_CONSULTATION = "
     "A.CODE_CONSULTATION WHERE A.DATE_ANALYSE <> C.DATE_CONSULTATION"},
    {"a bill not of its consultation's day and patient, or a second one",
     "SELECT COUNT(*) FROM TB_SUIVI_REG S JOIN TB_CONSULTATION C ON C.CODE_CONSULTATION = "
     "S.CODE_CONSULTATION WHERE S.DATE_REGLEMENT <> C.DATE_CONSULTATION OR S.CODE_PATIENT <> "
     "C.CODE_PATIENT OR EXISTS (SELECT 1 FROM TB_SUIVI_REG T WHERE T.CODE_CONSULTATION = "
     "S.CODE_CONSULTATION AND T.CODE_SUIVI_REG <> S.CODE_SUIVI_REG)"},
    {"a visit left unbilled that is no check-up within a week of a billed one",
     "SELECT COUNT(*) FROM TB_CONSULTATION C WHERE NOT EXISTS (SELECT 1 FROM TB_SUIVI_REG S "
     "WHERE S.CODE_CONSULTATION = C.CODE_CONSULTATION) AND NOT EXISTS (SELECT 1 FROM "
     "TB_SUIVI_REG S WHERE S.CODE_PATIENT = C.CODE_PATIENT AND S.DATE_REGLEMENT BETWEEN "
     "C.DATE_CONSULTATION - 7 AND C.DATE_CONSULTATION AND S.CODE_CONSULTATION < "
     "C.CODE_CONSULTATION)"},
    {"a bill whose 1 to 3 lines do not add up to its total",
     "SELECT COUNT(*) FROM TB_SUIVI_REG S WHERE (SELECT SUM(R.MONTANT_REGLE) FROM TB_REGLEMENT "
     "R WHERE R.CODE_SUIVI_REG = S.CODE_SUIVI_REG) IS DISTINCT FROM S.TOTAL OR (SELECT "
     "COUNT(*) FROM TB_REGLEMENT R WHERE R.CODE_SUIVI_REG = S.CODE_SUIVI_REG) NOT BETWEEN 1 AND "
     "3"},
    {"a balance other than the payment less the total, or a payment beyond the total",
     "SELECT COUNT(*) FROM TB_SUIVI_REG WHERE SOLDE <> VERSEMENT - TOTAL OR VERSEMENT < 0 OR "
     "VERSEMENT > TOTAL"},
    {"a bill whose payments journal does not add up to its payment",
     "SELECT COUNT(*) FROM TB_SUIVI_REG S WHERE COALESCE((SELECT SUM(V.MONTANT) FROM "
     "TB_VERSEMENT V WHERE V.CODE_SUIVI_REG = S.CODE_SUIVI_REG), 0) <> CAST(S.VERSEMENT AS "
     "NUMERIC(18, 4))"},
    {"a payment not dated its bill's day, not taken by a user of the practice, or not by hand",
     "SELECT COUNT(*) FROM TB_VERSEMENT V JOIN TB_SUIVI_REG S ON S.CODE_SUIVI_REG = "
     "V.CODE_SUIVI_REG WHERE CAST(V.DATE_VERSEMENT AS DATE) <> S.DATE_REGLEMENT OR "
     "V.DATE_VERSEMENT > DATEADD(11 HOUR TO CAST(:today AS TIMESTAMP)) OR V.UTILISATEUR NOT IN "
     "(SELECT "
     "NOM_UTILISATEUR FROM TB_UTILISATEURS) OR V.REPORT <> 0"},
    {"a day of the payments' kept totals left unmerged, or totals not the bills'",
     "SELECT (SELECT COUNT(*) FROM (SELECT JOUR FROM TB_TOTAUX_REG GROUP BY JOUR, IMPAYE "
     "HAVING COUNT(*) > 1)) + IIF((SELECT SUM(TOTAL) FROM TB_TOTAUX_REG) = (SELECT "
     "SUM(CAST(TOTAL AS NUMERIC(18, 4))) FROM TB_SUIVI_REG), 0, 1) FROM RDB$DATABASE"},
    {"an index still measured as on the empty practice it was built on",
     "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('FK_CONSULTATION_PATIENT', "
     "'FK_ORDONNANCE_CONSULTATION', 'FK_LISTE_ORDONNANCE') AND COALESCE(RDB$STATISTICS, 0) = 0"},
};

// A whole practice at a small size: what the benchmarks of the doctor's and the cashier's
// windows will read, in the shape the windows would have left it.
void TestAdmin::generatePractice() {
    const QDate today(2026, 6, 17);
    Clock::set(QDateTime(today, QTime(11, 0)));
    TestDatabase database;
    // No --consultations is given; for these 200 patients the run is expected to make 1000
    // consultations.
    const Outcome outcome = admin({"generate", database.path(), "--patients", "200", "--years", "2",
                                   "--doctors", "2", "--medicines", "600"});
    QVERIFY2(outcome.code == AdminTool::Ok, qPrintable(outcome.err));
    // The last progress line on standard error is the consultations' count, reached in full.
    QVERIFY2(outcome.err.endsWith("Consultations : 1000 / 1000\n"), qPrintable(outcome.err));
    QVERIFY2(outcome.out.contains("1000 consultations"), qPrintable(outcome.out));

    auto connection = database.connect("check");
    const QSqlDatabase db = connection->handle();
    verifyNothingWrong(db, kPatientsHoldTogether, today);
    verifyNothingWrong(db, kPracticeHoldsTogether, today);
    // Within one run: a second one writes its own years after the first's.
    verifyNothingWrong(
        db,
        {{"consultation codes against the calendar",
          "SELECT COUNT(*) FROM TB_CONSULTATION A JOIN TB_CONSULTATION B ON "
          "B.CODE_CONSULTATION = A.CODE_CONSULTATION + 1 WHERE B.DATE_CONSULTATION < "
          "A.DATE_CONSULTATION OR (B.DATE_CONSULTATION = A.DATE_CONSULTATION AND B.HEURE_VISITE "
          "< A.HEURE_VISITE)"}},
        today);
    // Two years back from today reach into a third calendar year, hence exactly 3 registration
    // years. The 600 medicines share 50 substances. Most bounds are wide, because the generator's
    // choices vary within them.
    verifyRanges(
        db,
        {
            {"patients", "SELECT COUNT(*) FROM TB_PATIENT", 200, 200},
            {"years the patients registered in",
             "SELECT COUNT(DISTINCT EXTRACT(YEAR FROM DATE_ENREGISTREMENT)) FROM TB_PATIENT", 3, 3},
            {"doctors", "SELECT COUNT(*) FROM TB_MEDECIN", 2, 2},
            {"doctors seen", "SELECT COUNT(DISTINCT CODE_MEDECIN) FROM TB_CONSULTATION", 2, 2},
            {"medicines", "SELECT COUNT(*) FROM TB_DCI", 600, 600},
            {"substances", "SELECT COUNT(DISTINCT DCI) FROM TB_DCI", 50, 50},
            {"consultations", "SELECT COUNT(*) FROM TB_CONSULTATION", 1000, 1000},
            {"patients never seen",
             "SELECT COUNT(*) FROM TB_PATIENT P WHERE NOT EXISTS (SELECT 1 FROM TB_CONSULTATION "
             "C WHERE C.CODE_PATIENT = P.CODE_PATIENT)",
             5, 80},
            // One chronic patient in ten thousand, and at least one.
            {"patients seen 300 times or more",
             "SELECT COUNT(*) FROM (SELECT CODE_PATIENT FROM TB_CONSULTATION GROUP BY 1 HAVING "
             "COUNT(*) >= 300)",
             1, 1},
            {"patients seen 2 to 20 times",
             "SELECT COUNT(*) FROM (SELECT CODE_PATIENT FROM TB_CONSULTATION GROUP BY 1 HAVING "
             "COUNT(*) BETWEEN 2 AND 20)",
             50, 199},
            {"prescriptions", "SELECT COUNT(*) FROM TB_ORDONNANCE", 750, 980},
            {"prescription lines", "SELECT COUNT(*) FROM TB_LISTE_MEDICAMENT", 1300, 2600},
            {"analyses", "SELECT COUNT(*) FROM TB_ANALYSES", 50, 800},
            {"appointments", "SELECT COUNT(*) FROM TB_RDV", 50, 400},
            {"appointments to come", "SELECT COUNT(*) FROM TB_RDV WHERE DATE_RDV > :today", 1, 200},
            // The heavy patient's visits are mostly unbilled check-ups.
            {"bills", "SELECT COUNT(*) FROM TB_SUIVI_REG", 450, 1000},
            {"bills paid in full", "SELECT COUNT(*) FROM TB_SUIVI_REG WHERE SOLDE = 0", 300, 1000},
            {"bills partly paid",
             "SELECT COUNT(*) FROM TB_SUIVI_REG WHERE VERSEMENT > 0 AND SOLDE < 0", 10, 150},
            {"bills unpaid", "SELECT COUNT(*) FROM TB_SUIVI_REG WHERE VERSEMENT = 0", 10, 150},
            {"payments journalled", "SELECT COUNT(*) FROM TB_VERSEMENT", 400, 1000},
            {"days with takings",
             "SELECT COUNT(DISTINCT CAST(DATE_VERSEMENT AS DATE)) FROM TB_VERSEMENT", 250, 731},
            {"visits today",
             "SELECT COUNT(*) FROM TB_CONSULTATION WHERE DATE_CONSULTATION = :today", 0, 20},
        },
        today);

    // A second run continues every key after the first's, and keeps the practice's doctors
    // and catalogue as they are.
    const std::pair<const char*, const char*> keys[] = {
        {"TB_CONSULTATION", "CODE_CONSULTATION"},
        {"TB_ORDONNANCE", "CODE_ORDONNANCE"},
        {"TB_LISTE_MEDICAMENT", "CODE_LIGNE"},
        {"TB_SUIVI_REG", "CODE_SUIVI_REG"},
        {"TB_REGLEMENT", "CODE_REGLEMENT"},
        {"TB_VERSEMENT", "CODE_VERSEMENT"},
        {"TB_RDV", "CODE_RDV"},
        {"TB_ANALYSES", "CODE_ANALYSE"},
        {"TB_PATIENT", "CODE_PATIENT_INT"},
    };
    // The first run's highest key for each table, kept in the same order as keys, so highest.at(k)
    // pairs with keys[k].
    QVariantList highest;
    for (const auto& [table, key] : keys)
        highest << value(db, QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table));
    // The check connection is released before the second run, and a new one is opened after it.
    connection.reset();
    const Outcome again = admin({"generate", database.path(), "--patients", "30", "--years", "2",
                                 "--doctors", "2", "--consultations", "150", "--medicines", "600"});
    QVERIFY2(again.code == AdminTool::Ok, qPrintable(again.err));
    connection = database.connect("again");
    const QSqlDatabase after = connection->handle();
    for (int k = 0; k < int(std::size(keys)); ++k) {
        const auto [table, key] = keys[k];
        // Whatever the second run wrote lies above the first's highest key.
        const QVariant newer =
            value(after, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 > :k").arg(table, key),
                  {{"k", highest.at(k)}});
        // Every table must get at least one row above the first run's maximum.
        QVERIFY2(newer.toInt() > 0, table);
    }
    // 230 = 200 + 30 patients and 1150 = 1000 + 150 consultations. Doctors and medicines stay at 2
    // and 600, so the second run adds none of them.
    verifyRanges(after,
                 {
                     {"patients", "SELECT COUNT(*) FROM TB_PATIENT", 230, 230},
                     {"consultations", "SELECT COUNT(*) FROM TB_CONSULTATION", 1150, 1150},
                     {"doctors", "SELECT COUNT(*) FROM TB_MEDECIN", 2, 2},
                     {"medicines", "SELECT COUNT(*) FROM TB_DCI", 600, 600},
                 },
                 today);
    verifyNothingWrong(after, kPracticeHoldsTogether, today);
}

// Each row names a fragment of the error expected. {new} and {other} become paths in the test's
// folder, and no file may appear there.
void TestAdmin::badCommandLines_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");

    const QString pw = kPassword;
    QTest::newRow("nothing at all") << QStringList{} << "";
    QTest::newRow("an option where the database goes")
        << QStringList{"create", "--admin-password", pw} << "create attend DATABASE";
    // The option that follows is not taken as the password: --admin-password is reported as
    // missing its value.
    QTest::newRow("the next option taken as a value")
        << QStringList{"create", "{new}", "--admin-password", "--db-password", pw}
        << "--admin-password attend une valeur";
    QTest::newRow("a value missing at the end")
        << QStringList{"create", "{new}", "--admin-password"} << "attend une valeur";
    QTest::newRow("an empty value")
        << QStringList{"create", "{new}", "--admin-password", ""} << "attend une valeur";
    QTest::newRow("an empty argument") << QStringList{"upgrade", ""} << "argument vide";
    QTest::newRow("an option of another command")
        << QStringList{"create", "{new}", "--admin-password", pw, "--patients", "5"}
        << "--patients ne s'applique pas à create";
    QTest::newRow("a flag of another command")
        << QStringList{"create", "{new}", "--replace", "--admin-password", pw}
        << "--replace ne s'applique pas à create";
    QTest::newRow("an unknown option")
        << QStringList{"create", "{new}", "--admin-passwd", pw} << "option inconnue";
    QTest::newRow("a single-dash option")
        << QStringList{"create", "{new}", "-p", pw} << "option inconnue : -p";
    QTest::newRow("an option given twice")
        << QStringList{"create", "{new}", "--admin-password", pw, "--admin-password", "autre"}
        << "donné deux fois";
    QTest::newRow("one database too many")
        << QStringList{"create", "{new}", "{other}", "--admin-password", pw} << "argument en trop";
    // "-" asks for standard input, but admin() is given no line, so the reader reports failure.
    QTest::newRow("no password on standard input")
        << QStringList{"create", "{new}", "--admin-password", "-"} << "entrée standard";
    QTest::newRow("demo given the administrator's password") << QStringList{"demo",
                                                                            "{new}",
                                                                            "--secretary-password",
                                                                            pw,
                                                                            "--doctor-password",
                                                                            pw,
                                                                            "--admin-password",
                                                                            pw}
                                                             << "ne s'applique pas à demo";
    QTest::newRow("generate's number taken from the next option")
        << QStringList{"generate", "{new}", "--patients", "--db-password", pw}
        << "--patients attend une valeur";
    QTest::newRow("a practice's option without its years")
        << QStringList{"generate", "{new}", "--patients", "10", "--doctors", "2"}
        << "--doctors ne va qu'avec --years";
    QTest::newRow("a practice of no years")
        << QStringList{"generate", "{new}", "--patients", "10", "--years", "0"}
        << "--years attend un nombre de 1 à 50";
    // A catalogue below 150 medicines is refused.
    QTest::newRow("a catalogue too small for every presentation")
        << QStringList{"generate", "{new}", "--patients", "10", "--years", "2", "--medicines", "20"}
        << "--medicines attend un nombre de 150 à";
    QTest::newRow("upgrade of two databases")
        << QStringList{"upgrade", "{new}", "{other}"} << "argument en trop";
    QTest::newRow("backup without its file") << QStringList{"backup", "{new}"} << "FILE";
    QTest::newRow("backup told to replace")
        << QStringList{"backup", "{new}", "{other}", "--replace"} << "ne s'applique pas";
    QTest::newRow("the server's administrator named twice")
        << QStringList{"backup",  "{new}",         "{other}", "--credentials",
                       "{other}", "--server-user", "SYSDBA"}
        << "--credentials remplace --server-user";
    QTest::newRow("restore without its database")
        << QStringList{"restore", "{other}"} << "restore attend FILE DATABASE";
    // --replace takes no value, so "oui" counts as one argument too many.
    QTest::newRow("restore's flag given a value")
        << QStringList{"restore", "{other}", "{new}", "--replace", "oui"} << "argument en trop";
}

// A command line the tool does not understand stops it before it touches anything: usage,
// exit 2, not a file created, not even one named after a misplaced option in the current
// folder.
void TestAdmin::badCommandLines() {
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    QTemporaryDir dir;
    for (QString& arg : args)
        arg.replace("{new}", dir.filePath("nouveau.fdb"))
            .replace("{other}", dir.filePath("autre.fbk"));
    // The current folder is the temporary one during the run, so a file created from a misplaced
    // option value under a relative name would show in entries().
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const Outcome outcome = admin(args);
    // Restored before any check, so a failing check does not leave the process in the temporary
    // folder.
    QDir::setCurrent(current);

    QCOMPARE(outcome.code, int(AdminTool::Usage));
    QVERIFY2(outcome.err.contains("utilisation :"), qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(says), qPrintable(outcome.err));
    // A backup's command line mistyped in a crontab fails every night: the log says so.
    QCOMPARE(outcome.journal.size(), args.value(0) == "backup" ? 1 : 0);
    QVERIFY(outcome.out.isEmpty());
    QVERIFY(!outcome.err.contains(kPassword));
    QCOMPARE(entries(dir.path()), QStringList{});
}

// environment maps each variable to its value, input gives the lines of standard input, and users
// maps each user to the password its hash must verify. The rows rank the sources: "-" on the
// command line reads standard input rather than the environment, a value given on the command line
// wins over the environment, and two "-" read their lines in command-line order.
void TestAdmin::passwordSources_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QVariantMap>("environment");
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QVariantMap>("users");

    const QStringList create{"create", "{new}"};
    QTest::newRow("create, from the environment")
        << create << QVariantMap{{"VIREON_ADMIN_PASSWORD", "Env-Pw 1"}} << QStringList{}
        << QVariantMap{{"ADMINISTRATEUR", "Env-Pw 1"}};
    QTest::newRow("create, from standard input")
        << create + QStringList{"--admin-password", "-"} << QVariantMap{}
        << QStringList{"Tapé au clavier ;'\""}
        << QVariantMap{{"ADMINISTRATEUR", "Tapé au clavier ;'\""}};
    QTest::newRow("create, standard input before the environment")
        << create + QStringList{"--admin-password", "-"}
        << QVariantMap{{"VIREON_ADMIN_PASSWORD", "Env-Pw 1"}} << QStringList{"Stdin-Pw 2"}
        << QVariantMap{{"ADMINISTRATEUR", "Stdin-Pw 2"}};
    QTest::newRow("create, the option before the environment")
        << create + QStringList{"--admin-password", "Opt-Pw 3"}
        << QVariantMap{{"VIREON_ADMIN_PASSWORD", "Env-Pw 1"}} << QStringList{}
        << QVariantMap{{"ADMINISTRATEUR", "Opt-Pw 3"}};
    QTest::newRow("demo, two lines read in command-line order")
        << QStringList{"demo", "{existing}", "--doctor-password", "-", "--secretary-password", "-"}
        << QVariantMap{} << QStringList{"doc-line", "sec-line"}
        << QVariantMap{{"DOCTEUR", "doc-line"}, {"SECRETAIRE", "sec-line"}};
    QTest::newRow("demo, one typed, one from the environment")
        << QStringList{"demo", "{existing}", "--secretary-password", "-"}
        << QVariantMap{{"VIREON_DOCTOR_PASSWORD", "doc-env"}} << QStringList{"sec-line"}
        << QVariantMap{{"DOCTEUR", "doc-env"}, {"SECRETAIRE", "sec-line"}};
}

// A password comes from the command line, standard input ("-") or the environment, and the
// user's row holds its hash.
void TestAdmin::passwordSources() {
    QFETCH(QStringList, args);
    QFETCH(QVariantMap, environment);
    QFETCH(QStringList, input);
    QFETCH(QVariantMap, users);
    TestDatabase existing;
    QTemporaryDir dir;
    // Rows with {new} create a fresh file in the temporary folder; the others run demo on the
    // prepared database.
    const QString path = args.contains("{new}") ? dir.filePath("nouveau.fdb") : existing.path();
    for (QString& arg : args)
        arg.replace("{new}", path).replace("{existing}", existing.path());
    // Set here and unset again by cleanup.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        qputenv(qPrintable(it.key()), it.value().toString().toUtf8());

    const Outcome outcome = admin(args, input);
    QVERIFY2(outcome.code == AdminTool::Ok, qPrintable(outcome.err));
    // No password, from whichever source, may show in the tool's output.
    for (const QVariant& password : std::as_const(users))
        QVERIFY(!(outcome.out + outcome.err).contains(password.toString()));

    db::Connection connection("check");
    const db::ConnectionParams params = embedded(path);
    connection.setDatabase(params.database);
    connection.setLogin(params.user, params.password);
    QVERIFY2(connection.open(), qPrintable(connection.lastError()));
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        const QString stored =
            value(connection.handle(), "SELECT MDP FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = :n",
                  {{"n", it.key()}})
                .toString();
        QVERIFY2(PasswordHash::verify(it.value().toString(), stored), qPrintable(it.key()));
    }
}

// right is the password the database login really has. A wrong one in the environment fails the
// server's login, while "-" with the right line on standard input wins over it.
void TestAdmin::databasePasswordSources_data() {
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<int>("code");

    const QString right = DatabaseLogin::password();
    QTest::newRow("wrong one in the environment")
        << "faux-Pw" << QStringList{} << QStringList{} << int(AdminTool::Failed);
    QTest::newRow("right one in the environment")
        << right << QStringList{} << QStringList{} << int(AdminTool::Ok);
    QTest::newRow("standard input before a wrong environment")
        << "faux-Pw" << QStringList{"--db-password", "-"} << QStringList{right}
        << int(AdminTool::Ok);
}

// The server checks the database login's password: it is the one the tool was given.
void TestAdmin::databasePasswordSources() {
    QFETCH(QString, environment);
    QFETCH(QStringList, options);
    QFETCH(QStringList, input);
    QFETCH(int, code);
    TestDatabase database(TestDatabase::Server);
    qputenv("VIREON_DB_PASSWORD", environment.toUtf8());

    const Outcome outcome =
        admin(QStringList{"upgrade", "127.0.0.1:" + database.path()} + options, input);
    QCOMPARE(outcome.code, code);
    // A failure must carry the server's own word "password".
    QVERIFY2(code == AdminTool::Ok || outcome.err.contains("password"), qPrintable(outcome.err));
    // The environment's value, right or wrong, never shows in the output.
    QVERIFY(!(outcome.out + outcome.err).contains(environment));
}

void TestAdmin::backupProvesItself_data() {
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<bool>("olderBackupThere");
    QTest::newRow("embedded file") << TestDatabase::Embedded << false;
    QTest::newRow("embedded file, over an older backup") << TestDatabase::Embedded << true;
    QTest::newRow("served, a workstation connected") << TestDatabase::Server << false;
}

// A backup is announced only once a restore of it holds every row and generator value of the
// database; it is its owner's alone, and the restore of it into a new file holds the same.
void TestAdmin::backupProvesItself() {
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(bool, olderBackupThere);
    TestDatabase database(engine);
    {
        auto connection = database.connect("setup");
        QString error;
        // 25 plus 7 patients, over two years: 32 rows, the count checked below.
        QVERIFY2(registerPatients(connection->handle(), expand({"1-25/2026", "1-7/2025"}), &error),
                 qPrintable(error));
    }
    // Online: a workstation stays connected through the backup.
    std::unique_ptr<db::Connection> workstation;
    // The workstation connection stays open until the end of the test, across the backup and the
    // restore.
    if (engine == TestDatabase::Server)
        workstation = database.connect("workstation");
    const QString target =
        engine == TestDatabase::Server ? "127.0.0.1:" + database.path() : database.path();
    QTemporaryDir dir;
    const QString file = dir.filePath("cabinet.fbk");
    // The older file is readable by group and others. The check on ownerOnly below then shows the
    // new backup does not keep that mode.
    if (olderBackupThere) {
        QFile older(file);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("sauvegarde de la semaine dernière\n");
        older.close();
        QVERIFY(older.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }

    const Outcome backedUp = admin({"backup", target, file});
    QVERIFY2(backedUp.code == AdminTool::Ok, qPrintable(backedUp.err));
    QVERIFY2(backedUp.out.startsWith("Sauvegarde vérifiée : " + file), qPrintable(backedUp.out));
    QCOMPARE(backedUp.out.count('\n'), 1);
    QVERIFY(backedUp.err.isEmpty());
    QVERIFY(ownerOnly(file));
    // Only the backup file remains in the folder, with no temporary file beside it.
    QCOMPARE(entries(dir.path()), QStringList{"cabinet.fbk"});
    QCOMPARE(backedUp.journal.size(), 1);
    QVERIFY2(backedUp.journal.first().startsWith("ok: sauvegarde vérifiée de " +
                                                 db::connectionString(database.params())),
             qPrintable(backedUp.journal.first()));

    const QString copy = dir.filePath("copie.fdb");
    const Outcome restored = admin({"restore", file, copy});
    QVERIFY2(restored.code == AdminTool::Ok, qPrintable(restored.err));
    QVERIFY2(restored.out.startsWith("Base restaurée : " + copy), qPrintable(restored.out));
    Backup::Contents source = contents(database.params());
    QCOMPARE(source.rows.value("TB_PATIENT"), 32);
    QVERIFY(source.generators.value("GEN_TB_PATIENT_ID") >= 32);
    // The backup's own record is written once it is proved: the copy holds the ones before.
    QCOMPARE(source.rows.value("TB_SAUVEGARDE"), 1);
    // Zeroing the backup's own record and its generator in the expected contents leaves every
    // other table's rows and generator values to match the copy exactly.
    source.rows["TB_SAUVEGARDE"] = 0;
    source.generators["GEN_TB_SAUVEGARDE_ID"] = 0;
    QCOMPARE(contents(embedded(copy)), source);

    {
        // The database keeps when its last proved backup was made, and where.
        auto connection = database.connect("check");
        QVERIFY(connection->isOpen());
        // FICHIER holds the backup's path exactly as it was given to the tool.
        QCOMPARE(value(connection->handle(), "SELECT FICHIER FROM TB_SAUVEGARDE").toString(), file);
        QDateTime last;
        QString error;
        QVERIFY2(AdminQueries::lastProvedBackup(connection.get(), &last, &error),
                 qPrintable(error));
        // Compared with the real clock, since this test sets no Clock, and allowed 120 seconds of
        // slack.
        QVERIFY2(qAbs(last.secsTo(QDateTime::currentDateTime())) < 120,
                 qPrintable(last.toString(Qt::ISODate)));
    }
}

// A backup whose restore misses rows (gbak told to leave a table's rows out) is refused and
// removed, and the last good backup stays.
void TestAdmin::backupThatDoesNotRestoreIsRemoved() {
    TestDatabase database;
    {
        auto connection = database.connect("setup");
        QString error;
        QVERIFY2(registerPatients(connection->handle(), {"1/2026", "2/2026"}, &error),
                 qPrintable(error));
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("cabinet.fbk");
    // A good backup is made first; its checksum shows later whether the failed backup replaced it.
    QCOMPARE(admin({"backup", database.path(), file}).code, int(AdminTool::Ok));
    const QByteArray good = checksum(file);

    Backup::Contents proved;
    QString error;
    // Backup::backup is called directly, with extra arguments for the backup run. The proof
    // compares row counts and names the table with both counts in its error.
    QVERIFY(!Backup::backup(database.params(), file, &proved, &error, {"-skip_d", "TB_PATIENT"}));
    QVERIFY2(error.contains("TB_PATIENT : 0 lignes au lieu de 2"), qPrintable(error));
    // The good backup is untouched, byte for byte.
    QCOMPARE(checksum(file), good);
    QCOMPARE(entries(dir.path()), QStringList{"cabinet.fbk"});
}

// An embedded file that another program holds cannot be backed up from outside it.
void TestAdmin::backupOfAFileHeldElsewhere() {
    TestDatabase database;
    QTemporaryDir dir;
    // The other program holds the file for the whole test; its destructor ends isql at the end.
    const OtherProgram vireon(database.path());
    QVERIFY2(vireon.holds(), vireon.output().constData());
    const Outcome outcome = admin({"backup", database.path(), dir.filePath("cabinet.fbk")});
    QCOMPARE(outcome.code, int(AdminTool::Failed));
    QVERIFY2(outcome.err.contains("ouverte par un autre programme"), qPrintable(outcome.err));
    // The refused backup leaves no file at all in the folder.
    QCOMPARE(entries(dir.path()), QStringList{});
}

// holder is stored as an int and compared with Holder. An empty says means the restore must
// succeed.
void TestAdmin::restoreOver_data() {
    QTest::addColumn<TestDatabase::Engine>("engine");
    QTest::addColumn<int>("holder");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("says");

    QTest::newRow("existing, without --replace")
        << TestDatabase::Embedded << int(Nobody) << false << "existe déjà";
    QTest::newRow("existing, with --replace")
        << TestDatabase::Embedded << int(Nobody) << true << "";
    QTest::newRow("held by a connection")
        << TestDatabase::Embedded << int(ThisProgram) << true << "est utilisée";
    QTest::newRow("held by another program")
        << TestDatabase::Embedded << int(AnotherProgram) << true << "est utilisée";
    QTest::newRow("served, without --replace")
        << TestDatabase::Server << int(Nobody) << false << "existe déjà";
    QTest::newRow("served, with --replace") << TestDatabase::Server << int(Nobody) << true << "";
    // A served database held by a workstation is refused, as the embedded file is.
    QTest::newRow("served, a workstation connected")
        << TestDatabase::Server << int(ThisProgram) << true << "est utilisée";
}

// A restore replaces an existing database only when told to, and never one that anyone has
// open; a refused restore leaves the database as it was.
void TestAdmin::restoreOver() {
    QFETCH(TestDatabase::Engine, engine);
    QFETCH(int, holder);
    QFETCH(bool, replace);
    QFETCH(QString, says);
    TestDatabase database(engine);
    const QString target =
        engine == TestDatabase::Server ? "127.0.0.1:" + database.path() : database.path();
    QTemporaryDir dir;
    const QString file = dir.filePath("cabinet.fbk");
    // What the backup holds: the database before it adds its record of the backup.
    const Backup::Contents backup = contents(database.params());
    const Outcome backedUp = admin({"backup", target, file});
    QVERIFY2(backedUp.code == AdminTool::Ok, qPrintable(backedUp.err));
    {
        // Registered after the backup: a restore takes it away.
        auto connection = database.connect("later");
        QString error;
        // A patient registered after the backup: it makes the database differ from the backup, so
        // a refused restore can be told from one that went through.
        QVERIFY2(registerPatients(connection->handle(), {"1/2026"}, &error), qPrintable(error));
    }
    const Backup::Contents later = contents(database.params());
    // Kept to check that a replaced embedded file keeps its file mode.
    const QFileDevice::Permissions mode = QFile::permissions(database.path());

    Outcome outcome;
    {
        std::unique_ptr<db::Connection> workstation;
        std::unique_ptr<OtherProgram> vireon;
        if (holder == ThisProgram)
            workstation = database.connect("workstation");
        if (holder == AnotherProgram) {
            vireon = std::make_unique<OtherProgram>(database.path());
            QVERIFY2(vireon->holds(), vireon->output().constData());
        }
        outcome = admin(QStringList{"restore", file, target} +
                        (replace ? QStringList{"--replace"} : QStringList{}));
    }
    if (says.isEmpty()) {
        QVERIFY2(outcome.code == AdminTool::Ok, qPrintable(outcome.err));
        // A successful restore leaves exactly what the backup held, without the patient added
        // later.
        QCOMPARE(contents(database.params()), backup);
        if (engine == TestDatabase::Embedded)
            QCOMPARE(QFile::permissions(database.path()), mode);
    } else {
        QCOMPARE(outcome.code, int(AdminTool::Failed));
        QVERIFY2(outcome.err.contains(says), qPrintable(outcome.err));
        // Every attachment moves the session generator: rows tell the databases apart.
        QCOMPARE(contents(database.params()).rows, later.rows);
    }
    // Whatever the outcome, the database's folder holds only its file: no backup, temporary or
    // renamed copy.
    QCOMPARE(entries(QFileInfo(database.path()).path()), QStringList{"vireon.fdb"});
}

VIREON_TEST_MAIN(TestAdmin)
#include "tst_admin.moc"
