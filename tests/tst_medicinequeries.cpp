/*
 * Tests the medicine catalogue's search and allergy checks against a small catalogue of seven
 * names in TB_DCI. initTestCase opens one database and one connection, and every test function
 * shares them; names() runs a search statement through a DataSet and returns the names in order.
 * sequentialReads() reads the connection's sequential-read count for TB_DCI before and after a
 * query, so a test can tell whether the search went through the key's index. The last test commits
 * changes from two more connections in turn and checks when the kept catalogue is read again.
 * initTestCase must run before any test and cleanupTestCase after them all.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "data/Allergy.h"
#include "data/ConsultationQueries.h"
#include "data/MedicineQueries.h"
#include "db/DataSet.h"
#include "db/Sql.h"

#include <QSqlError>
#include <QSqlQuery>

// The catalogue's search against a small catalogue: which names each text finds, in order, and
// whether the key's index serves it.
class TestMedicineQueries : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void search_data();
    void search();
    void searchWithoutWildcardReadsByTheIndex_data();
    void searchWithoutWildcardReadsByTheIndex();
    void allergyMet_data();
    void allergyMet();
    void keptCatalogueFollowsCommittedChanges();

private:
    // Opens the statement through a DataSet on the shared connection and collects NOM_COMMERCIAL
    // from each row, in the data set's order.
    QStringList names(const db::Statement& statement);
    // Fills *reads with the current count and returns false, after a warning, when the monitoring
    // query fails; *reads is only written on success.
    bool sequentialReads(qint64* reads);

    // The database is owned here and outlives the connection opened from it; cleanupTestCase
    // releases them in reverse order of creation.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
};

void TestMedicineQueries::initTestCase() {
    database_ = std::make_unique<TestDatabase>();
    connection_ = database_->connect("queries");
    QVERIFY(connection_->isOpen());
    // The names cover the cases below: three upper-case names sharing "DOL", a lower-case one, a
    // quote, and a literal '%' in "AB%CD", so that a typed '%' can be shown to act as a wildcard
    // and not as a letter.
    for (const char* name : {"DOLIPRANE 1G", "DOLIPRANE 500MG", "DOLIRHUME", "doliprane enfant",
                             "DOXY 100", "L'ARGININE", "AB%CD"})
        VERIFY_SQL(connection_->handle(),
                   "INSERT INTO TB_DCI (NOM_COMMERCIAL, DCI) VALUES (:n, 'X')", {"n", name});
}

void TestMedicineQueries::cleanupTestCase() {
    connection_.reset();
    database_.reset();
}

QStringList TestMedicineQueries::names(const db::Statement& statement) {
    db::DataSet set(connection_.get());
    set.setTableName("TB_DCI");
    // The expected lists depend on this order: upper case sorts before lower case, so "AB%CD"
    // comes first and "doliprane enfant" last.
    set.setOrderBy("NOM_COMMERCIAL");
    db::setStatement(&set, statement);
    if (!set.open()) {
        qWarning("%s\n  %s", qPrintable(set.lastError()), qPrintable(statement.sql));
        // A failed open yields a one-element list no row carries, so it can never match an
        // expected empty result by accident.
        return {"error"};
    }
    QStringList found;
    for (int row = 0; row < set.recordCount(); ++row)
        found << set.valueAt(row, "NOM_COMMERCIAL").toString();
    return found;
}

void TestMedicineQueries::search_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    // With no text the search finds every row, all seven in the data set's order.
    QTest::newRow("empty: every medicine")
        << "" << QStringList{"AB%CD",    "DOLIPRANE 1G", "DOLIPRANE 500MG", "DOLIRHUME",
                             "DOXY 100", "L'ARGININE",   "doliprane enfant"};
    QTest::newRow("three letters")
        << "DOL" << QStringList{"DOLIPRANE 1G", "DOLIPRANE 500MG", "DOLIRHUME"};
    // Matching keeps case: "dol" finds only "doliprane enfant" and none of the upper-case names.
    QTest::newRow("lower case matches lower case only") << "dol" << QStringList{"doliprane enfant"};
    QTest::newRow("inner text is no prefix") << "OLI" << QStringList{};
    QTest::newRow("quote") << "L'A" << QStringList{"L'ARGININE"};
    QTest::newRow("quote alone begins nothing") << "'" << QStringList{};
    QTest::newRow("whole name") << "DOLIRHUME" << QStringList{"DOLIRHUME"};
    QTest::newRow("wildcard after a prefix") << "DOLI%MG" << QStringList{"DOLIPRANE 500MG"};
    QTest::newRow("leading wildcard") << "%RHUME" << QStringList{"DOLIRHUME"};
    QTest::newRow("one-letter wildcard") << "D_X" << QStringList{"DOXY 100"};
    QTest::newRow("percent is a wildcard, not a letter") << "A%D" << QStringList{"AB%CD"};
    // Text longer than the column must still give a statement that opens; a refusal would show up
    // as {"error"}, not as the empty list expected here.
    QTest::newRow("longer than the column") << QString(91, 'D') << QStringList{};
    QTest::newRow("pattern longer than the column") << QString(91, '_') << QStringList{};
    // Repeated '%' signs are expected to fold into one, so 201 characters still fit; "X" then
    // matches only "DOXY 100", the one name holding that letter.
    QTest::newRow("folded percents fit") << QString(200, '%') + "X" << QStringList{"DOXY 100"};
}

void TestMedicineQueries::search() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    const db::Statement statement = MedicineQueries::search(text);
    if (!text.isEmpty())
        QVERIFY2(!statement.sql.contains(text), "typed text is bound, never spliced");
    QCOMPARE(names(statement), found);
}

// The rows of TB_DCI this connection has read one after another, from the monitoring tables;
// each read is its own transaction and so a fresh snapshot of them.
bool TestMedicineQueries::sequentialReads(qint64* reads) {
    QSqlQuery query(connection_->handle());
    // COALESCE gives 0 when the connection has no statistics row for the table yet, so the first
    // snapshot still succeeds.
    if (!query.exec("SELECT COALESCE(SUM(R.MON$RECORD_SEQ_READS), 0) FROM MON$ATTACHMENTS A "
                    "JOIN MON$TABLE_STATS T ON T.MON$STAT_ID = A.MON$STAT_ID "
                    "JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = T.MON$RECORD_STAT_ID "
                    "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION AND T.MON$STAT_GROUP = 1 "
                    "AND T.MON$TABLE_NAME = 'TB_DCI'") ||
        !query.next()) {
        qWarning("%s", qPrintable(query.lastError().text()));
        return false;
    }
    *reads = query.value(0).toLongLong();
    return true;
}

void TestMedicineQueries::searchWithoutWildcardReadsByTheIndex_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("indexed");

    QTest::newRow("prefix") << "DOL" << true;
    QTest::newRow("quote") << "L'A" << true;
    QTest::newRow("wildcard after a prefix") << "DOLI%MG" << true;
    // The probe itself: a pattern with nothing before its wildcard reads every row.
    QTest::newRow("leading wildcard") << "%RHUME" << false;
}

void TestMedicineQueries::searchWithoutWildcardReadsByTheIndex() {
    QFETCH(QString, text);
    QFETCH(bool, indexed);
    // The statement is built before the first snapshot, so only the query itself can change the
    // count.
    const db::Statement statement = MedicineQueries::search(text);
    qint64 before = 0;
    QVERIFY(sequentialReads(&before));
    {
        QSqlQuery query(connection_->handle());
        QVERIFY(query.prepare(statement.sql));
        // Each parameter key is bound as a named placeholder by putting ':' in front of it.
        for (auto it = statement.params.cbegin(); it != statement.params.cend(); ++it)
            query.bindValue(':' + it.key(), it.value());
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        int rows = 0;
        while (query.next())
            ++rows;
        // A search that found nothing would prove nothing about how the rows were read, so each
        // row here must match at least one name.
        QVERIFY(rows > 0);
    }
    qint64 after = 0;
    QVERIFY(sequentialReads(&after));
    // An indexed search leaves the sequential count unchanged; the leading-wildcard row expects it
    // to grow.
    QCOMPARE(after == before, indexed);
}

// The allergy text as the front desk types it, against a medicine's name and substance.
void TestMedicineQueries::allergyMet_data() {
    QTest::addColumn<QString>("allergies");
    QTest::addColumn<QString>("medicine");
    QTest::addColumn<QString>("substance");
    QTest::addColumn<QString>("met");
    // The result is the allergy word that matched, written as the medicine's text has it:
    // "amoxicilline" in the allergy finds the substance AMOXICILLINE.
    QTest::newRow("substance named") << "Pénicilline, amoxicilline"
                                     << "CLAMOXYL 1 G"
                                     << "AMOXICILLINE"
                                     << "AMOXICILLINE";
    QTest::newRow("one substance of two") << "acide clavulanique"
                                          << "AUGMENTIN 1 G/125 MG"
                                          << "AMOXICILLINE / ACIDE CLAVULANIQUE"
                                          << "ACIDE CLAVULANIQUE";
    QTest::newRow("brand in a sentence") << "allergie à l'Augmentin"
                                         << "AUGMENTIN 1 G/125 MG"
                                         << "AMOXICILLINE / ACIDE CLAVULANIQUE"
                                         << "AUGMENTIN";
    // Case is ignored both ways: the typed "ASPIRINE" meets the substance "Aspirine", and the
    // allergy's form is returned.
    QTest::newRow("accents and case") << "ASPIRINE"
                                      << "ASPEGIC 1000"
                                      << "Aspirine"
                                      << "ASPIRINE";
    QTest::newRow("another substance") << "PENICILLINE"
                                       << "DOLIPRANE 1000 MG"
                                       << "PARACETAMOL"
                                       << "";
    // Only whole words count: "IODE" is a prefix of "IODURE" and meets nothing.
    QTest::newRow("part of a word is no word") << "IODE"
                                               << "IODURE DE POTASSIUM"
                                               << "IODURE"
                                               << "";
    // Short words are ignored even when they equal the medicine's name exactly, as "DE" does here.
    QTest::newRow("short words name nothing") << "A ET DE"
                                              << "DE"
                                              << ""
                                              << "";
    QTest::newRow("no allergy") << ""
                                << "CLAMOXYL 1 G"
                                << "AMOXICILLINE"
                                << "";
}

void TestMedicineQueries::allergyMet() {
    QFETCH(QString, allergies);
    QFETCH(QString, medicine);
    QFETCH(QString, substance);
    QFETCH(QString, met);
    // An empty result means nothing met.
    QCOMPARE(Allergy::matching(allergies, medicine, substance), met);
}

// The session's catalogue is read again after each committed change, in whatever order two
// workstations commit, and only then.
void TestMedicineQueries::keptCatalogueFollowsCommittedChanges() {
    // The catalogue starts empty, so the first refresh must read it.
    ConsultationQueries::MedicineCatalogue kept;
    bool reread = false;
    QString error;
    // Each call reports through reread whether the list was read again on that call, and through
    // error why it failed.
    const auto refresh = [&] {
        return ConsultationQueries::refreshMedicines(connection_->handle(), &kept, &reread, &error);
    };
    const auto substanceOf = [&](const QString& name) {
        for (const ConsultationQueries::Medicine& medicine : kept.medicines)
            if (medicine.name == name)
                return medicine.substance;
        return QStringLiteral("(absent)");
    };
    QVERIFY2(refresh(), qPrintable(error));
    QVERIFY(reread);
    QCOMPARE(substanceOf("DOXY 100"), "X");
    // A second refresh with nothing committed in between must not read again.
    QVERIFY2(refresh(), qPrintable(error));
    QVERIFY(!reread);

    // Two more connections act as two workstations, each with its own transaction.
    auto first = database_->connect("first");
    auto second = database_->connect("second");
    QSqlDatabase a = first->handle();
    QSqlDatabase b = second->handle();
    QVERIFY(a.transaction());
    VERIFY_SQL(a, "INSERT INTO TB_DCI (NOM_COMMERCIAL, DCI) VALUES ('ZYRTEC', 'CETIRIZINE')");
    QVERIFY(b.transaction());
    VERIFY_SQL(b, "UPDATE TB_DCI SET DCI = 'DOXYCYCLINE' WHERE NOM_COMMERCIAL = 'DOXY 100'");
    // Changes not yet committed on other connections are not seen, so nothing is read again.
    QVERIFY2(refresh(), qPrintable(error));
    QVERIFY2(!reread, "nothing committed yet");

    // The later change commits first; the earlier one, committed after, is not lost.
    QVERIFY(b.commit());
    QVERIFY2(refresh(), qPrintable(error));
    QVERIFY(reread);
    QCOMPARE(substanceOf("DOXY 100"), "DOXYCYCLINE");
    // The insert on the first connection is still uncommitted when the second commits, so the
    // reread does not show it yet.
    QCOMPARE(substanceOf("ZYRTEC"), "(absent)");
    QVERIFY(a.commit());
    QVERIFY2(refresh(), qPrintable(error));
    QVERIFY(reread);
    QCOMPARE(substanceOf("ZYRTEC"), "CETIRIZINE");

    // A change given up leaves the kept names as they are.
    QVERIFY(a.transaction());
    VERIFY_SQL(a, "DELETE FROM TB_DCI WHERE NOM_COMMERCIAL = 'ZYRTEC'");
    QVERIFY(a.rollback());
    QVERIFY2(refresh(), qPrintable(error));
    QVERIFY(!reread);
    QCOMPARE(substanceOf("ZYRTEC"), "CETIRIZINE");

    // The second connection's transaction ended at its commit; this delete is expected to be
    // visible to the next refresh with no further commit.
    VERIFY_SQL(b, "DELETE FROM TB_DCI WHERE NOM_COMMERCIAL = 'ZYRTEC'");
    QVERIFY2(refresh(), qPrintable(error));
    QVERIFY(reread);
    QCOMPARE(substanceOf("ZYRTEC"), "(absent)");
}

VIREON_TEST_MAIN(TestMedicineQueries)
#include "tst_medicinequeries.moc"
