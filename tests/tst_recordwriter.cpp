/*
 * Tests how RecordWriter builds INSERT, UPDATE and DELETE statements and how it checks values,
 * always on the same five-column writer made by makeWriter. Each test first starts the writer with
 * startInsert or startEdit and then feeds values by column index with setValue. It then asks for a
 * statement or a check and compares the SQL text, and the bound parameters as rendered by
 * describe, with the expected ones. Each data slot fills the rows its test slot runs, and an empty
 * expected SQL or error string marks a refusal, nothing to write, or an accepted value.
 */
#include "fixture/TestMain.h"

#include "db/RecordWriter.h"

using db::RecordWriter;
using db::Statement;
using db::TextWidth;
using Row = RecordWriter::Row;

namespace {

// CODE is the key and comes from a generator; CREE is filled by a trigger; TOTAL is computed.
RecordWriter makeWriter(const QStringList& keys = {"CODE"}) {
    // Each entry gives a name, two flags and a width with its counting rule. The tests show TOTAL,
    // the only one with the second flag, is never written, and NOM, with the first flag and no
    // server help, must have a value.
    RecordWriter writer;
    // setValue indexes and the v_N parameter names follow this order: 0 CODE, 1 NOM, 2 NOTE, 3
    // TOTAL, 4 CREE, so CREE's value binds as v_4.
    writer.setColumns({
        {"CODE", true, false, {}},
        {"NOM", true, false, {10, TextWidth::kUtf8}},
        {"NOTE", false, false, {5, TextWidth::kNone}},
        {"TOTAL", false, true, {}},
        {"CREE", true, false, {}},
    });
    writer.setKeyFields(keys);
    writer.setGeneratorField("CODE");
    // Given in lower case, yet requiredColumns accepts CREE left null, so the name still reaches
    // the CREE column.
    writer.setServerSupplied({"cree"});
    return writer;
}

// QVariantMap iterates its keys in sorted order, so pairs come out as v_…, was_…, where_… whatever
// the binding order. Null values print as NULL, because toString alone would make them look like
// empty text.
QString describe(const QVariantMap& params) {
    QStringList pairs;
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        pairs << it.key() + '=' + (it.value().isNull() ? "NULL" : it.value().toString());
    return pairs.join(' ');
}

} // namespace

class TestRecordWriter : public QObject {
    Q_OBJECT
private slots:
    void insertNamesOnlyColumnsWithAValue_data();
    void insertNamesOnlyColumnsWithAValue();
    void updateChecksTheChangedColumnsAsRead_data();
    void updateChecksTheChangedColumnsAsRead();
    void deleteFindsTheRowByItsKey_data();
    void deleteFindsTheRowByItsKey();
    void requiredColumns_data();
    void requiredColumns();
    void widthsCountedAsTheServerCounts_data();
    void widthsCountedAsTheServerCounts();
    void controlCharactersAreDropped();
    void anEmptiedTextIsNoValue();
};

void TestRecordWriter::insertNamesOnlyColumnsWithAValue_data() {
    QTest::addColumn<Row>("values");
    QTest::addColumn<QString>("sql"); // empty: refused
    QTest::addColumn<QString>("params");

    // TOTAL's 12 is left out because computed columns are never inserted, and the other parameters
    // keep their column index (v_4 for CREE).
    QTest::newRow("every column")
        << Row{7, "ALI", "x", 12, QDate(2026, 1, 2)}
        << "INSERT INTO T (CODE, NOM, NOTE, CREE) VALUES (:v_0, :v_1, :v_2, :v_4)"
        << "v_0=7 v_1=ALI v_2=x v_4=2026-01-02";
    // Null values are not named at all, so the database's defaults and triggers fill those
    // columns.
    QTest::newRow("nulls left to defaults and triggers")
        << Row{7, "ALI", QVariant(), QVariant(), QVariant()}
        << "INSERT INTO T (CODE, NOM) VALUES (:v_0, :v_1)"
        << "v_0=7 v_1=ALI";
    // The only value is on the computed column, so nothing is left to insert and the statement is
    // refused.
    QTest::newRow("only a computed value")
        << Row{QVariant(), QVariant(), QVariant(), 3, QVariant()} << QString() << QString();
}

void TestRecordWriter::insertNamesOnlyColumnsWithAValue() {
    QFETCH(Row, values);
    QFETCH(QString, sql);
    QFETCH(QString, params);
    RecordWriter writer = makeWriter();
    // startInsert comes before any setValue; the built statement depends on the values set after
    // it.
    writer.startInsert();
    for (int c = 0; c < static_cast<int>(values.size()); ++c)
        writer.setValue(c, values[c]);
    Statement statement;
    QString error;
    const bool built = writer.insertStatement("T", &statement, &error);
    // Expecting an empty SQL string means insertStatement must return false and explain why in the
    // error text.
    QCOMPARE(built, !sql.isEmpty());
    if (!built) {
        QCOMPARE(error, QStringLiteral("Aucune valeur à enregistrer"));
        return;
    }
    QCOMPARE(statement.sql, sql);
    QCOMPARE(describe(statement.params), params);
}

void TestRecordWriter::updateChecksTheChangedColumnsAsRead_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<Row>("read");
    QTest::addColumn<Row>("edited");
    QTest::addColumn<QString>("sql"); // empty: nothing to write
    QTest::addColumn<QString>("params");

    // The row as read, shared by most cases; edits are compared against it column by column.
    const Row read{7, "ALI", "x", 12, QDate(2026, 1, 2)};
    // Only the changed column is set. The WHERE finds the row by its key as read and also checks
    // NOM's old value as was_0, so the update matches no row if NOM was changed elsewhere in
    // between.
    QTest::newRow("one column changed")
        << QStringList{"CODE"} << read << Row{7, "OMAR", "x", 12, QDate(2026, 1, 2)}
        << "UPDATE T SET NOM = :v_1 WHERE CODE = :where_0 AND NOM = :was_0"
        << "v_1=OMAR was_0=ALI where_0=7";
    // An old NULL cannot be compared with =, so it becomes IS NULL and binds no was_ parameter.
    QTest::newRow("a column read as NULL is checked with IS NULL")
        << QStringList{"CODE"} << Row{7, "ALI", QVariant(), 12, QVariant()}
        << Row{7, "ALI", "y", 12, QVariant()}
        << "UPDATE T SET NOTE = :v_2 WHERE CODE = :where_0 AND NOTE IS NULL"
        << "v_2=y where_0=7";
    // The emptied text binds as NULL while the old value x is still checked.
    QTest::newRow("a value emptied is written as NULL")
        << QStringList{"CODE"} << read << Row{7, "ALI", "", 12, QDate(2026, 1, 2)}
        << "UPDATE T SET NOTE = :v_2 WHERE CODE = :where_0 AND NOTE = :was_0"
        << "v_2=NULL was_0=x where_0=7";
    // Only the computed TOTAL changed, so no statement is built and the SQL is empty.
    QTest::newRow("a computed value is never written")
        << QStringList{"CODE"} << read << Row{7, "ALI", "x", 99, QDate(2026, 1, 2)} << QString()
        << QString();
    QTest::newRow("unchanged") << QStringList{"CODE"} << read << read << QString() << QString();
    // With no key, every non-computed column is matched as read. where_N counts only those columns
    // (CREE is where_3), NOTE uses its number without a parameter, and ROWS 1 keeps identical rows
    // from all changing.
    QTest::newRow("no key: every stored column, one row")
        << QStringList{} << Row{7, "ALI", QVariant(), 12, QDate(2026, 1, 2)}
        << Row{7, "OMAR", QVariant(), 12, QDate(2026, 1, 2)}
        << "UPDATE T SET NOM = :v_1 WHERE CODE = :where_0 AND NOM = :where_1 AND NOTE IS NULL "
           "AND CREE = :where_3 AND NOM = :was_0 ROWS 1"
        << "v_1=OMAR was_0=ALI where_0=7 where_1=ALI where_3=2026-01-02";
}

void TestRecordWriter::updateChecksTheChangedColumnsAsRead() {
    QFETCH(QStringList, keys);
    QFETCH(Row, read);
    QFETCH(Row, edited);
    QFETCH(QString, sql);
    QFETCH(QString, params);
    RecordWriter writer = makeWriter(keys);
    writer.startEdit(read);
    for (int c = 0; c < static_cast<int>(edited.size()); ++c)
        writer.setValue(c, edited[c]);
    // updateStatement returns an empty SQL and no parameters when nothing is to be written.
    const Statement statement = writer.updateStatement("T");
    QCOMPARE(statement.sql, sql);
    QCOMPARE(describe(statement.params), params);
    // The key is looked for as it was read, whatever the edits did to it.
    QCOMPARE(writer.original(), read);
}

void TestRecordWriter::deleteFindsTheRowByItsKey_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("sql");

    // With a key, only the key column locates the row.
    QTest::newRow("by its key") << QStringList{"CODE"} << "DELETE FROM T WHERE CODE = :where_0";
    // With no key, the WHERE is the same as in the keyless update, ROWS 1 included, since several
    // rows may share every value.
    QTest::newRow("no key: the one row with all the same values")
        << QStringList{}
        << "DELETE FROM T WHERE CODE = :where_0 AND NOM = :where_1 AND NOTE IS NULL AND CREE = "
           ":where_3 ROWS 1";
}

void TestRecordWriter::deleteFindsTheRowByItsKey() {
    QFETCH(QStringList, keys);
    QFETCH(QString, sql);
    const Statement statement =
        makeWriter(keys).deleteStatement("T", Row{7, "ALI", QVariant(), 12, QDate(2026, 1, 2)});
    QCOMPARE(statement.sql, sql);
    // In both forms where_0 carries CODE's value, 7, from the row given.
    QCOMPARE(statement.params.value("where_0"), QVariant(7));
}

void TestRecordWriter::requiredColumns_data() {
    QTest::addColumn<Row>("values");
    QTest::addColumn<QString>("error"); // empty: accepted

    // CODE has a generator and CREE is supplied by the server, so their nulls are accepted. NOTE
    // is not required and TOTAL is computed.
    QTest::newRow("key and trigger columns left to the database")
        << Row{QVariant(), "ALI", QVariant(), QVariant(), QVariant()} << QString();
    // The refusal names the first missing column in single quotes.
    QTest::newRow("a required name missing")
        << Row{1, QVariant(), "x", QVariant(), QVariant()}
        << QStringLiteral("Le champ 'NOM' doit avoir une valeur");
    // Blanks are not trimmed away before the check: a single space counts as a value.
    QTest::newRow("a name of blanks is a value")
        << Row{1, " ", QVariant(), QVariant(), QVariant()} << QString();
}

void TestRecordWriter::requiredColumns() {
    QFETCH(Row, values);
    QFETCH(QString, error);
    RecordWriter writer = makeWriter();
    writer.startInsert();
    for (int c = 0; c < static_cast<int>(values.size()); ++c)
        writer.setValue(c, values[c]);
    QString refusal;
    // checkRequired returns true exactly when it leaves the refusal empty.
    QCOMPARE(writer.checkRequired(&refusal), error.isEmpty());
    QCOMPARE(refusal, error);
}

void TestRecordWriter::widthsCountedAsTheServerCounts_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // empty: it fits

    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // NOM's width of 10 is counted in characters: ten letters fit, eleven are refused, and the
    // message gives both counts.
    QTest::newRow("characters: at the width") << 1 << "ABCDEFGHIJ" << QString();
    QTest::newRow("characters: one over")
        << 1 << "ABCDEFGHIJK"
        << QStringLiteral("Le champ « NOM » ne peut pas dépasser 10 caractères : le texte en "
                          "compte 11, à raccourcir");
    // Nine letters and one emoji make ten characters, though the text holds eleven UTF-16 units,
    // so it fits.
    QTest::newRow("characters: an emoji is one") << 1 << "ABCDEFGHI" + emoji << QString();
    // NOTE's width of 5 is counted in UTF-8 bytes: three accented letters at two bytes each make
    // 6, and the message still says caractères.
    QTest::newRow("bytes: accents take two")
        << 2 << QStringLiteral("ééé")
        << QStringLiteral("Le champ « NOTE » ne peut pas dépasser 5 caractères : le texte en "
                          "compte 6, à raccourcir");
    QTest::newRow("bytes: plain letters") << 2 << "ABCDE" << QString();
}

void TestRecordWriter::widthsCountedAsTheServerCounts() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, error);
    RecordWriter writer = makeWriter();
    writer.startInsert();
    // Only the column under test gets a value; the others stay null and are not measured.
    writer.setValue(column, text);
    QString refusal;
    QCOMPARE(writer.checkWidths(&refusal), error.isEmpty());
    QCOMPARE(refusal, error);
    // Refused, the text stays for the user to shorten.
    QCOMPARE(writer.value(column).toString(), text);
}

// The tab and the escape are removed, the newline is kept, and dropControls returns the names of
// the columns it changed.
void TestRecordWriter::controlCharactersAreDropped() {
    RecordWriter writer = makeWriter();
    writer.startEdit(Row{1, "ALI", "ok", 3, QDate(2026, 1, 2)});
    writer.setValue(1, QStringLiteral("A\tL\x1bI\nB"));
    QCOMPARE(writer.dropControls(), QStringList{"NOM"});
    QCOMPARE(writer.value(1).toString(), QStringLiteral("ALI\nB"));
    // NOTE held no control characters and comes through untouched.
    QCOMPARE(writer.value(2).toString(), QStringLiteral("ok"));
    // A second pass finds nothing left to drop and returns an empty list.
    QVERIFY(writer.dropControls().isEmpty());
}

void TestRecordWriter::anEmptiedTextIsNoValue() {
    RecordWriter writer = makeWriter();
    writer.startEdit(Row{1, "ALI", "x", 3, QDate(2026, 1, 2)});
    // setValue returns whether the value changed; the same text as read returns false.
    QVERIFY(!writer.setValue(1, QStringLiteral("ALI")));
    // An empty QString is stored as null. Doing it a second time reports no change, since the
    // value is already null.
    QVERIFY(writer.setValue(2, QString()));
    QVERIFY(writer.value(2).isNull());
    // The column changed from x to null, so the update still sets NOTE, bound to NULL.
    QVERIFY(!writer.setValue(2, QString()));
    QVERIFY(writer.updateStatement("T").sql.contains("NOTE = :v_2"));
    // clear leaves the writer with nothing held, as isEmpty reports.
    writer.clear();
    QVERIFY(writer.isEmpty());
}

// The moc include follows because the Q_OBJECT class is declared in this source file.
VIREON_TEST_MAIN(TestRecordWriter)
#include "tst_recordwriter.moc"
