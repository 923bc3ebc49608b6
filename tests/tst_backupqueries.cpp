/*
 * Checks that the statement texts BackupQueries and TakeoverQueries build, which splice names and
 * values in rather than bind them, reach exactly the intended table, generator, trigger or journal
 * row on a fresh practice database. Every test function gets its own TestDatabase and connection
 * from init, and cleanup drops both again. Data rows feed table names with capitals, small letters
 * and a space, a double quote and an apostrophe, and file paths with an apostrophe, accents, SQL
 * text and too many characters. The two helpers run any text through db::exec and print the
 * failing statement next to its error.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "data/AdminQueries.h"
#include "data/BackupQueries.h"
#include "data/TakeoverQueries.h"
#include "db/Sql.h"

#include <QSqlQuery>

// The texts that backups and takeovers run on the client library's own attachment take no
// parameter: names and values are spliced in. Run here through the driver on a practice
// database, against names a table may really carry, they must reach exactly that object.
class TestBackupQueries : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void oddNamesReachTheirObject_data();
    void oddNamesReachTheirObject();
    void provedBackupIsRecorded_data();
    void provedBackupIsRecorded();

private:
    // Only valid between init and cleanup, while connection_ holds an open connection.
    QSqlDatabase sql() const { return connection_->handle(); }
    // The first column of every row, texts trimmed as the system tables pad them.
    QVariantList column(const QString& statement);
    bool run(const QString& statement);

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
};

void TestBackupQueries::init() {
    database_ = std::make_unique<TestDatabase>();
    connection_ = database_->connect("backupqueries");
}

void TestBackupQueries::cleanup() {
    // The connection is released before the database it was opened on.
    connection_.reset();
    database_.reset();
}

QVariantList TestBackupQueries::column(const QString& statement) {
    QSqlQuery query(sql());
    QString error;
    if (!db::exec(query, statement, {}, &error)) {
        qWarning("%s\n  %s", qPrintable(error), qPrintable(statement));
        // The one-element sentinel makes a QCOMPARE against the expected rows fail, with the
        // warning above showing which statement went wrong.
        return {"error"};
    }
    QVariantList values;
    while (query.next()) {
        const QVariant value = query.value(0);
        // Non-string values such as counts are kept as they are, so they compare with lists like
        // {1}.
        values << (value.typeId() == QMetaType::QString ? QVariant(value.toString().trimmed())
                                                        : value);
    }
    return values;
}

bool TestBackupQueries::run(const QString& statement) {
    QString error;
    if (db::exec(sql(), statement, {}, &error))
        return true;
    qWarning("%s\n  %s", qPrintable(error), qPrintable(statement));
    return false;
}

void TestBackupQueries::oddNamesReachTheirObject_data() {
    QTest::addColumn<QString>("table");
    QTest::newRow("capitals") << "TB_ESSAI";
    QTest::newRow("small letters and a space") << "essai minuscule";
    QTest::newRow("double quote") << "ESSAI\"GUILLEMET";
    QTest::newRow("apostrophe") << "ESSAI'APOSTROPHE";
}

void TestBackupQueries::oddNamesReachTheirObject() {
    QFETCH(QString, table);
    // The generator and trigger carry the table's odd character too, e.g. "ESSAI'APOSTROPHE_G" for
    // the apostrophe row.
    const QString generator = table + "_G";
    const QString trigger = table + "_T";
    // Quoting is done here only for the DDL this test writes; every query text under test is given
    // the raw name.
    const QString name = db::quotedIdentifier(table);
    // A quoted small-letter column with a space and a computed column C give storedColumns
    // something to leave out.
    QVERIFY(run("CREATE TABLE " + name +
                " (A INTEGER NOT NULL, \"b b\" VARCHAR(10), C COMPUTED BY (A * 2))"));
    QVERIFY(run("CREATE GENERATOR " + db::quotedIdentifier(generator)));
    QVERIFY(run("CREATE TRIGGER " + db::quotedIdentifier(trigger) + " FOR " + name +
                " ACTIVE BEFORE INSERT AS BEGIN END"));

    QVERIFY(column(BackupQueries::userTables()).contains(table));
    QVERIFY(!column(BackupQueries::userTables()).contains("RDB$DATABASE"));
    QVERIFY(column(BackupQueries::userGenerators()).contains(generator));
    // Only stored columns come back, in their declared order: the computed C is not one.
    QCOMPARE(column(TakeoverQueries::storedColumns(table)), QVariantList({"A", "b b"}));

    // A row goes across as the copy sends it: one "?" per column, in the columns' order.
    QSqlQuery insert(sql());
    // The columns are listed in reverse order, so the binds follow that list: "x'y\"z" lands in "b
    // b" and 21 in A.
    QVERIFY(insert.prepare(TakeoverQueries::insertRow(table, {"b b", "A"})));
    insert.addBindValue("x'y\"z");
    insert.addBindValue(21);
    QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    // Ends the insert so its statement is not still active while the later statements run.
    insert.finish();
    QCOMPARE(column(BackupQueries::rowCount(table)), QVariantList({1}));
    QSqlQuery select(sql());
    QVERIFY(select.exec(TakeoverQueries::selectRows(table, {"A", "b b"})));
    QVERIFY(select.next());
    QCOMPARE(select.value(0).toInt(), 21);
    QCOMPARE(select.value(1).toString(), QString("x'y\"z"));
    select.finish();

    // With a value the generator is set to 5 and read back; the one-argument form then reads 5
    // again, so reading does not step it.
    QCOMPARE(column(BackupQueries::generatorValue(generator, 5)), QVariantList({5}));
    QCOMPARE(column(BackupQueries::generatorValue(generator)), QVariantList({5}));

    QVERIFY(column(TakeoverQueries::activeTableTriggers()).contains(trigger));
    // Switching the trigger off takes it out of the active list; switching it back on restores it.
    QVERIFY(run(TakeoverQueries::switchTrigger(trigger, false)));
    QVERIFY(!column(TakeoverQueries::activeTableTriggers()).contains(trigger));
    QVERIFY(run(TakeoverQueries::switchTrigger(trigger, true)));
    QVERIFY(column(TakeoverQueries::activeTableTriggers()).contains(trigger));

    QVERIFY(run(TakeoverQueries::deleteRows(table)));
    QCOMPARE(column(BackupQueries::rowCount(table)), QVariantList({0}));
}

void TestBackupQueries::provedBackupIsRecorded_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "/srv/sauvegardes/cabinet.fbk";
    // The apostrophes and the trailing statement text must be stored as a plain value, read back
    // character for character below.
    QTest::newRow("apostrophe and accents") << "/srv/l'été/cabinet'); DELETE FROM TB_PATIENT; --";
    // Five plus 1200 characters: the stored path is expected cut to its first 1000, not refused.
    QTest::newRow("longer than its column") << "/srv/" + QString(1200, 'a');
}

void TestBackupQueries::provedBackupIsRecorded() {
    QFETCH(QString, file);
    // The backup journal table is present on a freshly made database.
    QCOMPARE(column(BackupQueries::journalExists()), QVariantList({1}));
    QVERIFY(run(BackupQueries::recordProved(file, 1234)));
    QSqlQuery query(sql());
    QVERIFY(query.exec("SELECT FICHIER, LIGNES FROM TB_SAUVEGARDE"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toString(), file.left(1000));
    QCOMPARE(query.value(1).toLongLong(), 1234);
    // Exactly one row, since each data row starts from the empty journal of a new database.
    QVERIFY(!query.next());
    query.finish();

    // What the administrator's warning reads.
    QDateTime when;
    QString error;
    QVERIFY2(AdminQueries::lastProvedBackup(connection_.get(), &when, &error), qPrintable(error));
    // Once a proved backup is recorded, the administrator's query finds a valid time for it.
    QVERIFY(when.isValid());
}

VIREON_TEST_MAIN(TestBackupQueries)
#include "tst_backupqueries.moc"
