/*
 * Checks the patient statements against one small practice database that a single connection,
 * opened by initTestCase and shared by every test, holds. initTestCase seeds eight patients, and
 * codes() runs any Statement through a DataSet and returns the patient codes in row order. The
 * data-driven tests compare name, number, initial, exact-name and prefix lookups with expected
 * code lists. The other tests check that the application's folding of names agrees with the
 * database's, that an upgrade fills the search form of older rows, that a filter narrows an open
 * set, and that the kept count and positions match rows counted directly.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "db/Sql.h"

#include "data/PatientQueries.h"
#include "data/PracticeSchema.h"
#include "db/DataSet.h"
#include "db/FirebirdFile.h"

#include <QTemporaryDir>

using PatientQueries::SearchField;

// The patient statements run against one small practice: who each one finds, in order.
class TestPatientQueries : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void searchFormIsTheDatabases_data();
    void searchFormIsTheDatabases();
    void search_data();
    void search();
    void byInitial_data();
    void byInitial();
    void upgradeFillsTheSearchForm();
    void exactNames_data();
    void exactNames();
    void codesByNamePrefixesFollowTheOrder();
    void filteredKeepsTheBaseStatement_data();
    void filteredKeepsTheBaseStatement();
    void keptCountAndPlacesFollowEveryChange();

private:
    // An empty order leaves the statement's own ordering in force;
    // codesByNamePrefixesFollowTheOrder relies on this to test the order the statement was given.
    QStringList codes(const db::Statement& statement, const QString& order = "CODE_PATIENT_INT");

    // The connection was made from this database, so cleanupTestCase releases connection_ before
    // database_.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
};

void TestPatientQueries::initTestCase() {
    database_ = std::make_unique<TestDatabase>();
    connection_ = database_->connect("queries");
    QVERIFY(connection_->isOpen());
    struct Patient {
        const char* code;
        const char* nom;
        const char* prenom;
        const char* number;
        const char* born;
    };
    // The rows are chosen for the edge cases: "Benoit"/"luc" are stored in small letters, "B_NZ"
    // holds a literal underscore, 7 and 8 differ only by accents, and both of them have an empty
    // social security number. Numbers 1 and 4 share the prefix 1800101, and 4, 5 and 6 each
    // contain "0000".
    for (const Patient& p : {Patient{"1/2026", "BENALI", "AMINE", "180010112345", "1980-01-01"},
                             Patient{"2/2026", "BENAISSA", "SARA", "290050554321", "1990-05-05"},
                             Patient{"3/2026", "Benoit", "luc", "175121299999", "1975-12-12"},
                             Patient{"4/2026", "SALHI", "AMINE", "180010100000", "1980-01-01"},
                             Patient{"5/2026", "SALHI", "AMINA", "201020200000", "2001-02-02"},
                             Patient{"6/2026", "B_NZ", "X", "100000000000", "1960-06-06"},
                             Patient{"7/2026", "ÉLÉONORE", "ANNE", "", "1970-07-07"},
                             Patient{"8/2026", "ELEONORE", "MARIE", "", "1971-07-07"}})
        VERIFY_SQL(connection_->handle(),
                   "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, "
                   "NUM_SECURITE_SOCIAL, SEXE, DATE_NAISSANCE) VALUES (:c, :n, :p, :s, 'M', :d)",
                   {"c", p.code}, {"n", p.nom}, {"p", p.prenom}, {"s", p.number},
                   {"d", QDate::fromString(p.born, Qt::ISODate)});
}

void TestPatientQueries::cleanupTestCase() {
    connection_.reset();
    database_.reset();
}

QStringList TestPatientQueries::codes(const db::Statement& statement, const QString& order) {
    db::DataSet set(connection_.get());
    db::setStatement(&set, statement);
    if (!order.isEmpty())
        set.setOrderBy(order);
    // On failure the list is {"error"}, not an empty one, so a broken statement cannot pass the
    // many rows that expect nobody to be found.
    if (!set.open()) {
        qWarning("%s\n  %s", qPrintable(set.lastError()), qPrintable(statement.sql));
        return {"error"};
    }
    QStringList found;
    // Rows are read by index up to recordCount, so the list keeps the DataSet's order.
    for (int row = 0; row < set.recordCount(); ++row)
        found << set.valueAt(row, "CODE_PATIENT").toString();
    return found;
}

// Each accented letter in both cases, folded by the application and by the database's
// trigger alike: a typed name finds a stored one only if the two agree.
void TestPatientQueries::searchFormIsTheDatabases_data() {
    // Each row pairs a typed name with the search form that both the application and the database
    // must give it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");

    QTest::newRow("A") << "àâäáãå ÀÂÄÁÃÅ"
                       << "AAAAAA AAAAAA";
    QTest::newRow("E") << "éèêë ÉÈÊË"
                       << "EEEE EEEE";
    QTest::newRow("I") << "îïíì ÎÏÍÌ"
                       << "IIII IIII";
    QTest::newRow("O") << "ôöóòõ ÔÖÓÒÕ"
                       << "OOOOO OOOOO";
    QTest::newRow("U") << "ùûüú ÙÛÜÚ"
                       << "UUUU UUUU";
    QTest::newRow("C, N, Y") << "çñÿý ÇÑŸÝ"
                             << "CNYY CNYY";
    QTest::newRow("ligatures") << "Œuvre cœur Æsop"
                               << "OEUVRE COEUR AESOP";
    QTest::newRow("name as typed") << "Éléonore"
                                   << "ELEONORE";
    // Only letters change: apostrophe, hyphen, underscore, percent and digits are kept, and the
    // text is only put in capitals.
    QTest::newRow("other signs kept") << "o'brien-d_%2"
                                      << "O'BRIEN-D_%2";
    // Thirty œ fold to sixty characters, so a search form can be twice as long as the name it
    // comes from.
    QTest::newRow("widest") << QString(30, u'œ') << QString("OE").repeated(30);
}

void TestPatientQueries::searchFormIsTheDatabases() {
    QFETCH(QString, name);
    QFETCH(QString, form);
    // First the application's folding, then the same name is stored and the database's folded
    // columns are read back.
    QCOMPARE(PatientQueries::searchForm(name), form);

    const QSqlDatabase sql = connection_->handle();
    // Only the name is written; NOM_RECHERCHE and INITIALE_NOM are left for the database to fill.
    // The code 'F/2026' is not among the seeded patients.
    VERIFY_SQL(sql,
               "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
               "DATE_NAISSANCE) VALUES ('F/2026', :n, 'X', 'M', '1990-01-01')",
               {"n", name});
    const QString stored =
        sqlValue(sql, "SELECT NOM_RECHERCHE FROM TB_PATIENT WHERE CODE_PATIENT = 'F/2026'")
            .toString();
    const QString initial =
        sqlValue(sql, "SELECT INITIALE_NOM FROM TB_PATIENT WHERE CODE_PATIENT = 'F/2026'")
            .toString();
    const QString kept =
        sqlValue(sql, "SELECT NOM_PATIENT FROM TB_PATIENT WHERE CODE_PATIENT = 'F/2026'")
            .toString();
    // The row is deleted before any comparison, because a failing QCOMPARE returns at once and
    // would otherwise leave it in the shared database for later tests.
    VERIFY_SQL(sql, "DELETE FROM TB_PATIENT WHERE CODE_PATIENT = 'F/2026'");
    QCOMPARE(stored, form);
    // The initial is the first letter of the folded form: "Éléonore" gives "ELEONORE", and so "E".
    QCOMPARE(initial, form.left(1));
    QCOMPARE(kept, name);
}

void TestPatientQueries::search_data() {
    QTest::addColumn<SearchField>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    const auto name = SearchField::Name;
    const auto number = SearchField::SocialSecurity;
    const QStringList all{"1/2026", "2/2026", "3/2026", "4/2026",
                          "5/2026", "6/2026", "7/2026", "8/2026"};
    const QStringList eleonore{"7/2026", "8/2026"};
    // Empty text filters nothing, so all eight seeded patients are found in code order.
    QTest::newRow("empty: everybody") << name << "" << all;
    QTest::newRow("prefix as typed") << name << "Beno" << QStringList{"3/2026"};
    QTest::newRow("prefix in capitals") << name << "bena" << QStringList{"1/2026", "2/2026"};
    QTest::newRow("stored in small letters") << name << "BENO" << QStringList{"3/2026"};
    QTest::newRow("no accent typed") << name << "eleo" << eleonore;
    QTest::newRow("capitals typed") << name << "ELE" << eleonore;
    QTest::newRow("accents typed") << name << "élé" << eleonore;
    QTest::newRow("accents in capitals") << name << "ÉLÉO" << eleonore;
    QTest::newRow("one accent of two") << name << "Eléonore" << eleonore;
    QTest::newRow("accent after a wildcard") << name << "%léo" << eleonore;
    QTest::newRow("whole name") << name << "SALHI" << QStringList{"4/2026", "5/2026"};
    // Without a wildcard the text must start the name, so "ALI", which sits inside BENALI and
    // SALHI, finds nobody.
    QTest::newRow("inner text is no prefix") << name << "ALI" << QStringList{};
    // "%ali" finds BENALI only, because in SALHI the "AL" is followed by "H".
    QTest::newRow("leading wildcard") << name << "%ali" << QStringList{"1/2026"};
    // "_" stands for one letter, so "b_n" covers BENALI, BENAISSA, Benoit and B_NZ.
    QTest::newRow("one-letter wildcard")
        << name << "b_n" << QStringList{"1/2026", "2/2026", "3/2026", "6/2026"};
    QTest::newRow("wildcard after a prefix") << name << "BEN%SA" << QStringList{"2/2026"};
    // A quote must neither break the statement nor match anything.
    QTest::newRow("quote") << name << "O'B" << QStringList{};
    // Texts longer than a column must give an empty list; an error would show up as {"error"}.
    QTest::newRow("longer than the column") << name << QString(31, 'B') << QStringList{};
    QTest::newRow("longer than any search form") << name << QString(31, u'œ') << QStringList{};
    // The pattern is 120 characters long.
    QTest::newRow("widest pattern") << name << QString("%b").repeated(60) << QStringList{};
    QTest::newRow("pattern longer than the column") << name << QString(31, '_') << QStringList{};
    QTest::newRow("number prefix") << number << "1800101" << QStringList{"1/2026", "4/2026"};
    QTest::newRow("number longer than the column") << number << "1800101123456" << QStringList{};
    // The pattern "%0000" finds 4, 5 and 6; none of the other numbers contains four zeros in a
    // row.
    QTest::newRow("number wildcard")
        << number << "%0000" << QStringList{"4/2026", "5/2026", "6/2026"};
}

void TestPatientQueries::search() {
    QFETCH(SearchField, field);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    const db::Statement statement = PatientQueries::search(field, text);
    // Empty text is skipped, because every string contains the empty string.
    if (!text.isEmpty())
        QVERIFY2(!statement.sql.contains(text), "typed text is bound, never spliced");
    QCOMPARE(codes(statement), found);
}

void TestPatientQueries::byInitial_data() {
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QStringList>("found");

    // B_NZ begins with B, so it is listed with the three BEN names.
    QTest::newRow("capital") << QChar('B') << QStringList{"1/2026", "2/2026", "3/2026", "6/2026"};
    QTest::newRow("small letter") << QChar('s') << QStringList{"4/2026", "5/2026"};
    QTest::newRow("accented or not") << QChar('E') << QStringList{"7/2026", "8/2026"};
    QTest::newRow("nobody") << QChar('Z') << QStringList{};
}

void TestPatientQueries::byInitial() {
    QFETCH(QChar, letter);
    QFETCH(QStringList, found);
    QCOMPARE(codes(PatientQueries::byInitial(letter)), found);
    // Read backwards, as the list's last screens are.
    QStringList backwards = found;
    // The same statement ordered by CODE_PATIENT_INT DESC must give exactly the reverse list.
    std::reverse(backwards.begin(), backwards.end());
    QCOMPARE(codes(PatientQueries::byInitial(letter), "CODE_PATIENT_INT DESC"), backwards);
}

// A practice's database from before the search form: the upgrade gives every patient
// registered so far his, and the search finds them as it finds new ones.
void TestPatientQueries::upgradeFillsTheSearchForm() {
    QTemporaryDir dir;
    const std::unique_ptr<db::Connection> old = database_->createAtVersion(dir.path(), 7);
    // If the database at version 7 could not be made, the test stops here instead of using the
    // connection.
    if (QTest::currentTestFailed())
        return;
    const QSqlDatabase sql = old->handle();
    QString error;
    // These rows are stored before the upgrade, so their search form can only come from the
    // upgrade itself.
    const QStringList names{"ÉLÉONORE", "Eleonore", "BENALI"};
    for (int n = 0; n < names.size(); ++n)
        VERIFY_SQL(sql,
                   "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                   "DATE_NAISSANCE) VALUES (:c, :n, 'X', 'M', '1990-01-01')",
                   {"c", QStringLiteral("%1/2025").arg(n + 1)}, {"n", names.at(n)});

    QVERIFY2(PracticeSchema::upgrade(sql, &error), qPrintable(error));
    int version = 0;
    QVERIFY(PracticeSchema::currentVersion(sql, &version, &error));
    QCOMPARE(version, PracticeSchema::latestVersion());
    // LIST joins one "name>form>initial" triple per row, in code order, with commas between them.
    // For example, Eleonore gives "Eleonore>ELEONORE>E".
    QCOMPARE(sqlValue(sql, "SELECT LIST(NOM_PATIENT || '>' || NOM_RECHERCHE || '>' || "
                           "INITIALE_NOM, ',') FROM (SELECT * FROM TB_PATIENT ORDER BY "
                           "CODE_PATIENT_INT)")
                 .toString(),
             QString("ÉLÉONORE>ELEONORE>E,Eleonore>ELEONORE>E,BENALI>BENALI>B"));
    db::DataSet found(old.get());
    db::setStatement(&found, PatientQueries::search(SearchField::Name, "élé"));
    found.setOrderBy("CODE_PATIENT_INT");
    QVERIFY2(found.open(), qPrintable(found.lastError()));
    // "élé" folds to ELE, which matches both spellings of Eleonore but not BENALI, so two rows.
    QCOMPARE(found.recordCount(), 2);
}

void TestPatientQueries::exactNames_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("prenom");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("exact") << "SALHI"
                           << "AMINE" << QStringList{"4/2026"};
    // Blanks around either name are trimmed before the comparison.
    QTest::newRow("blanks around") << "  SALHI "
                                   << " AMINE  " << QStringList{"4/2026"};
    QTest::newRow("only partly") << "SALHI"
                                 << "AMIN" << QStringList{};
    // The comparison is exact: a change of case finds nobody.
    QTest::newRow("other case") << "Salhi"
                                << "Amine" << QStringList{};
    // A 31-character name and a 51-character first name must give an empty list, not an error.
    QTest::newRow("too long a name") << QString(31, 'S') << "AMINE" << QStringList{};
    QTest::newRow("too long a first name") << "SALHI" << QString(51, 'A') << QStringList{};
}

void TestPatientQueries::exactNames() {
    QFETCH(QString, nom);
    QFETCH(QString, prenom);
    QFETCH(QStringList, found);
    QCOMPARE(codes(PatientQueries::exactNames(nom, prenom)), found);
}

void TestPatientQueries::codesByNamePrefixesFollowTheOrder() {
    // Letter case counts; the table's order decides which candidate comes first.
    QCOMPARE(codes(PatientQueries::codesByNamePrefixes("SALHI", "AMIN", "PRENOM_PATIENT DESC"), {}),
             (QStringList{"4/2026", "5/2026"}));
    QCOMPARE(codes(PatientQueries::codesByNamePrefixes("SALHI", "AMIN", "PRENOM_PATIENT"), {}),
             (QStringList{"5/2026", "4/2026"}));
    // An empty first name and an empty order are accepted. BEN matches patients 1 and 2 only,
    // since Benoit is stored in small letters and letter case counts.
    QCOMPARE(codes(PatientQueries::codesByNamePrefixes("BEN", "", ""), {}),
             (QStringList{"1/2026", "2/2026"}));
    QCOMPARE(codes(PatientQueries::codesByNamePrefixes("salhi", "", ""), {}), QStringList{});
}

void TestPatientQueries::filteredKeepsTheBaseStatement_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    // The base is a name search for "b": 1, 2, 3 and 6.
    QTest::newRow("text, any case") << "PRENOM_PATIENT"
                                    << "am" << QStringList{"1/2026"};
    // The date is typed in the French form day/month/year, which is why the default locale is set
    // below.
    QTest::newRow("birth date") << "DATE_NAISSANCE"
                                << "05/05/1990" << QStringList{"2/2026"};
    QTest::newRow("not a date") << "DATE_NAISSANCE"
                                << "05/05" << QStringList{};
    QTest::newRow("not an age") << "AGE"
                                << "vingt" << QStringList{};
    // 256 characters must still run and find nobody.
    QTest::newRow("too long a text") << "NOM_PATIENT" << QString(256, 'B') << QStringList{};
}

void TestPatientQueries::filteredKeepsTheBaseStatement() {
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    // This sets the default locale for the rest of the run, not only for this row.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    db::DataSet patients(connection_.get());
    db::setStatement(&patients, PatientQueries::search(SearchField::Name, "b"));
    QVERIFY(patients.open());
    // The base set is patients 1, 2, 3 and 6, as the comment in the data function says.
    QCOMPARE(patients.recordCount(), 4);
    // filtered takes the open set and a map from column to typed text, and gives a statement that
    // codes() then runs.
    QCOMPARE(codes(PatientQueries::filtered(patients, {{column, text}})), found);
}

// The count of patients and the number before a registration number, as the database keeps
// them, against the rows counted one by one: after registrations over several blocks of
// numbers, removals, a renumbering, and again once merged.
void TestPatientQueries::keptCountAndPlacesFollowEveryChange() {
    // A separate database, so the bulk rows and renumbering never reach the shared practice.
    TestDatabase database;
    auto connection = database.connect("totals");
    QVERIFY(connection->isOpen());
    const QSqlDatabase sql = connection->handle();
    // Inserts patients 1/2026 to 2600/2026 in one block.
    VERIFY_SQL(sql, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 2600) DO BEGIN "
                    "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                    "DATE_NAISSANCE) VALUES (:I || '/2026', 'NOM' || :I, 'X', 'M', "
                    "DATE '1980-01-01'); I = I + 1; END END");
    // Removes the 21 codes from 990 to 1010 inclusive, which leaves a gap inside a range of
    // numbers.
    VERIFY_SQL(sql, "DELETE FROM TB_PATIENT WHERE CODE_PATIENT_INT BETWEEN 990 AND 1010");
    // Moves patient 20 beyond every other code.
    VERIFY_SQL(sql, "UPDATE TB_PATIENT SET CODE_PATIENT_INT = 5000 WHERE CODE_PATIENT_INT = 20");
    VERIFY_SQL(sql, "UPDATE TB_PATIENT SET NOM_PATIENT = 'AUTRE' WHERE CODE_PATIENT_INT = 30");

    const db::Statement all = PatientQueries::all();
    // The kept count must equal COUNT(*), and the position of each probe value must equal the
    // number of rows below it. For 1011, rows 1 to 989 lie below it, minus 20, which was moved, so
    // the position is 988.
    const auto check = [&] {
        QCOMPARE(sqlValue(sql, all.countSql).toInt(),
                 sqlValue(sql, "SELECT COUNT(*) FROM TB_PATIENT").toInt());
        // The probe values sit on either side of the removals, the renumbered row, thousand
        // boundaries and the largest code.
        for (int value : {1, 20, 21, 999, 1000, 1011, 1999, 2000, 2600, 4999, 5000, 5001})
            QCOMPARE(sqlValue(sql, all.positionSql, {{"ord_0", value}}).toInt(),
                     sqlValue(sql, "SELECT COUNT(*) FROM TB_PATIENT WHERE CODE_PATIENT_INT < :v",
                              {{"v", value}})
                         .toInt());
    };
    // Stops early so that a failure before the merge is not hidden by the checks after it.
    check();
    if (QTest::currentTestFailed())
        return;
    QString error;
    QVERIFY2(PatientQueries::mergePatientTotals(connection.get(), &error), qPrintable(error));
    // After the merge four rows of totals remain, and the same checks must still hold.
    QCOMPARE(sqlValue(sql, "SELECT COUNT(*) FROM TB_TOTAUX_PATIENT").toInt(), 4);
    check();
    if (QTest::currentTestFailed())
        return;

    // A set over every patient is counted and placed from them.
    db::DataSet patients(connection.get());
    patients.setTableName("TB_PATIENT");
    patients.setOrderBy("CODE_PATIENT_INT");
    db::setStatement(&patients, all);
    QVERIFY2(patients.open(), qPrintable(patients.lastError()));
    QVERIFY(patients.locate("CODE_PATIENT", "2300/2026"));
    // The position is waited for, since it may become known only after the set has opened.
    QTRY_VERIFY(patients.isPositionKnown());
    // 2300 - 1 - 21 - 1 = 2277: the 2299 lower codes, less the 21 removed and the one moved to
    // 5000.
    QCOMPARE(patients.currentIndex(), 2300 - 1 - 21 - 1);
    QCOMPARE(patients.value("CODE_PATIENT").toString(), QString("2300/2026"));
    QTRY_VERIFY(patients.isCountKnown());
    // 2600 inserted less 21 removed gives 2579; moving patient 20 does not change the count.
    QCOMPARE(patients.recordCount(), 2600 - 21);
}

VIREON_TEST_MAIN(TestPatientQueries)
#include "tst_patientqueries.moc"
