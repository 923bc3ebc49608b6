/*
 * Checks the db SQL-building helpers with Qt data-driven tests, where each _data slot fills a
 * table and its partner slot runs once per row and compares results exactly, spacing included.
 * parseOrder turns order text into OrderItems, which orderText, precedingCondition, anchoredSelect
 * and SelectBuilder::orderClause write back as SQL. splitOrder cuts a trailing outer ORDER BY off
 * a statement. equalityCondition and precedingCondition add to a parameter map passed by pointer
 * and keep what it already holds. SelectBuilder::base instead leaves only its own parameters in
 * the map.
 */
#include "fixture/TestMain.h"

#include "db/SelectBuilder.h"

using db::OrderItems;
using db::SelectBuilder;

namespace {

// "NOM, PRENOM desc": what the parser understood, independent of how orderText writes it.
QString described(const OrderItems& items) {
    // Ascending items show as the bare column, so "PRENOM ASC" and "PRENOM" describe alike; a
    // descending NOM gives "NOM desc".
    QStringList columns;
    for (const db::OrderItem& item : items)
        columns << item.column + (item.descending ? " desc" : "");
    return columns.join(", ");
}

// A NULL as the Firebird driver reads it: typed, without a value.
QVariant nullText() {
    // Unlike QVariant(), this one carries a type, so the rows that use it check that the builder
    // tests for null and not only for an invalid variant.
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

// QtTest calls every private slot; a slot named X_data runs first to build the rows, then X runs
// once per row.
class TestSelectBuilder : public QObject {
    Q_OBJECT
private slots:
    void parseOrder_data();
    void parseOrder();
    void orderText_data();
    void orderText();
    void splitOrder_data();
    void splitOrder();
    void equalityCondition_data();
    void equalityCondition();
    void precedingCondition_data();
    void precedingCondition();
    void anchoredSelect_data();
    void anchoredSelect();
    void orderClause_data();
    void orderClause();
    void baseSelect_data();
    void baseSelect();
};

// Entries are split on commas and blanks of any kind, empty ones are skipped, columns are
// upper-cased and ASC is dropped. A direction counts only as a whole word after the column, and
// any later word is ignored.
void TestSelectBuilder::parseOrder_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("only blanks and commas") << "  ,  , "
                                            << "";
    QTest::newRow("one column") << "CODE_PATIENT_INT"
                                << "CODE_PATIENT_INT";
    QTest::newRow("mixed case upper-cased") << "nom_Patient, Prenom_patient"
                                            << "NOM_PATIENT, PRENOM_PATIENT";
    // "PRENOM Asc" becomes plain PRENOM, while "CODE DeSc" keeps its direction as descending.
    QTest::newRow("directions in any case") << "NOM desc, PRENOM Asc, CODE DeSc"
                                            << "NOM desc, PRENOM, CODE desc";
    QTest::newRow("extra blanks, tabs, newlines") << "  NOM   DESC ,\tPRENOM\n  ASC  ,  CODE  "
                                                  << "NOM desc, PRENOM, CODE";
    QTest::newRow("empty entry skipped") << "NOM,,PRENOM DESC"
                                         << "NOM, PRENOM desc";
    // NULLS LAST is lost, so the parsed order cannot ask for null placement.
    QTest::newRow("words after the direction dropped") << "NOM DESC NULLS LAST, PRENOM"
                                                       << "NOM desc, PRENOM";
    // DESCRIPTION starts with DESC yet stays a column, and DESC_CODE is a column followed by a
    // real DESC.
    QTest::newRow("a column named like a direction") << "DESCRIPTION, DESC_CODE DESC"
                                                     << "DESCRIPTION, DESC_CODE desc";
}

void TestSelectBuilder::parseOrder() {
    QFETCH(QString, order);
    QFETCH(QString, expected);
    // The parsed items are compared through described, so this test does not depend on orderText
    // being right.
    QCOMPARE(described(db::parseOrder(order)), expected);
}

// Reversing flips the direction of each column and the qualifier prefixes each column. An
// ascending column is written without ASC.
void TestSelectBuilder::orderText_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << false << ""
                           << "";
    QTest::newRow("empty reversed") << "" << true << "X."
                                    << "";
    QTest::newRow("written back") << "nom, prenom desc" << false << ""
                                  << "NOM, PRENOM DESC";
    QTest::newRow("ascending spelt out is left out") << "NOM ASC" << false << ""
                                                     << "NOM";
    // NOM, PRENOM DESC, CODE reversed gives NOM DESC, PRENOM, CODE DESC, with each direction
    // turned.
    QTest::newRow("reversed turns every column") << "NOM, PRENOM DESC, CODE" << true << ""
                                                 << "NOM DESC, PRENOM, CODE DESC";
    QTest::newRow("qualified") << "NOM, PRENOM DESC" << false << "X."
                               << "X.NOM, X.PRENOM DESC";
    // NOM DESC, PRENOM reversed and qualified gives X.NOM, X.PRENOM DESC.
    QTest::newRow("qualified reversed") << "NOM DESC, PRENOM" << true << "X."
                                        << "X.NOM, X.PRENOM DESC";
}

void TestSelectBuilder::orderText() {
    QFETCH(QString, order);
    QFETCH(bool, reversed);
    QFETCH(QString, qualifier);
    QFETCH(QString, expected);
    const OrderItems items = db::parseOrder(order);
    // The round trip below runs only for plain rows, because reversed or qualified text would not
    // read back as the same items.
    QCOMPARE(db::orderText(items, reversed, qualifier), expected);
    // What is written reads back as the same order.
    if (!reversed && qualifier.isEmpty())
        QCOMPARE(db::parseOrder(db::orderText(items)), items);
}

// Only a top-level ORDER BY is split off. The statement is trimmed, and the order text keeps its
// case and inner spacing but loses trailing blanks.
void TestSelectBuilder::splitOrder_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("order");

    QTest::newRow("no order") << "SELECT * FROM TB_PATIENT"
                              << "SELECT * FROM TB_PATIENT"
                              << "";
    QTest::newRow("no order, blanks around") << "  SELECT * FROM TB_PATIENT \n  "
                                             << "SELECT * FROM TB_PATIENT"
                                             << "";
    QTest::newRow("trailing order") << "SELECT * FROM TB_PATIENT ORDER BY NOM_PATIENT"
                                    << "SELECT * FROM TB_PATIENT"
                                    << "NOM_PATIENT";
    // Unlike parseOrder, the order part comes back lower case and unnormalised: "nom_patient desc,
    // prenom_patient".
    QTest::newRow("lower case, several columns, trailing blanks")
        << "select * from tb_patient where nom_patient starting with :n order by nom_patient "
           "desc, prenom_patient  \n\t"
        << "select * from tb_patient where nom_patient starting with :n"
        << "nom_patient desc, prenom_patient";
    QTest::newRow("blanks between ORDER and BY") << "SELECT * FROM T ORDER \n  BY A"
                                                 << "SELECT * FROM T"
                                                 << "A";
    // An ORDER BY inside parentheses belongs to the sub-select, so the statement is left whole and
    // the order is empty.
    QTest::newRow("order of a sub-select stays")
        << "SELECT * FROM T WHERE A IN (SELECT A FROM U ORDER BY A ROWS 3)"
        << "SELECT * FROM T WHERE A IN (SELECT A FROM U ORDER BY A ROWS 3)"
        << "";
    // The parenthesised ORDER BY A is skipped and the later top-level ORDER BY B DESC is split
    // off.
    QTest::newRow("outer order after a sub-select's")
        << "SELECT * FROM (SELECT * FROM U ORDER BY A ROWS 10) ORDER BY B DESC"
        << "SELECT * FROM (SELECT * FROM U ORDER BY A ROWS 10)"
        << "B DESC";
    // ORDER BY 1 after a UNION sorts the whole union, so it is split off like any outer order.
    QTest::newRow("order after a union") << "SELECT A FROM T UNION SELECT A FROM U ORDER BY 1"
                                         << "SELECT A FROM T UNION SELECT A FROM U"
                                         << "1";
    // ORDER must stand as a whole word; BORDER followed by BY_X matches nothing.
    QTest::newRow("ORDER inside a word is no order") << "SELECT BORDER BY_X FROM T"
                                                     << "SELECT BORDER BY_X FROM T"
                                                     << "";
}

void TestSelectBuilder::splitOrder() {
    QFETCH(QString, sql);
    QFETCH(QString, select);
    QFETCH(QString, order);
    const db::SplitStatement split = db::splitOrder(sql);
    QCOMPARE(split.select, select);
    QCOMPARE(split.order, order);
}

// Each non-null value gives "field = :prefix" plus the value's position, joined by AND. A null,
// whether invalid or typed, gives IS NULL and binds nothing, and an empty string counts as a
// value.
void TestSelectBuilder::equalityCondition_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QVariantMap>("params");

    QTest::newRow("one key") << QStringList{"CODE"} << QVariantList{42} << ""
                             << "CODE = :p_0" << QVariantMap{{"p_0", 42}};
    QTest::newRow("two keys, qualified")
        << QStringList{"CODE", "JOUR"} << QVariantList{7, QDate(2026, 3, 2)} << "X."
        << "X.CODE = :p_0 AND X.JOUR = :p_1" << QVariantMap{{"p_0", 7}, {"p_1", QDate(2026, 3, 2)}};
    // B is null, so p_1 is never bound, and C still takes p_2 because numbering follows list
    // position.
    QTest::newRow("null read from the database")
        << QStringList{"A", "B", "C"} << QVariantList{1, nullText(), 3} << ""
        << "A = :p_0 AND B IS NULL AND C = :p_2" << QVariantMap{{"p_0", 1}, {"p_2", 3}};
    QTest::newRow("invalid value is null")
        << QStringList{"A", "B"} << QVariantList{QVariant(), "x"} << "X."
        << "X.A IS NULL AND X.B = :p_1" << QVariantMap{{"p_1", "x"}};
    QTest::newRow("every value null")
        << QStringList{"A", "B"} << QVariantList{QVariant(), nullText()} << ""
        << "A IS NULL AND B IS NULL" << QVariantMap{};
    QTest::newRow("empty text is a value") << QStringList{"A"} << QVariantList{QString("")} << ""
                                           << "A = :p_0" << QVariantMap{{"p_0", QString("")}};
}

void TestSelectBuilder::equalityCondition() {
    QFETCH(QStringList, fields);
    QFETCH(QVariantList, values);
    QFETCH(QString, qualifier);
    QFETCH(QString, expected);
    QFETCH(QVariantMap, params);
    // Parameters already bound stay.
    QVariantMap bound{{"jour", 1}};
    // The "p_" prefix names the parameters p_0, p_1 and so on by position.
    QCOMPARE(db::equalityCondition(fields, values, "p_", &bound, qualifier), expected);
    // The pre-bound entry is added to the expected map, so the comparison also proves it was kept.
    params.insert("jour", 1);
    QCOMPARE(bound, params);
}

// The condition selects rows that sort before a given row. An ascending column uses < and a
// descending one uses >, and reversed swaps them. With several columns it ORs one term per column,
// equal on the columns before it and strict on it. A non-strict bound on the first column is ANDed
// in front.
void TestSelectBuilder::precedingCondition_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("expected");

    // A single column gets only its strict term in parentheses, with no leading bound.
    QTest::newRow("one ascending") << "CODE" << false << "(X.CODE < :ord_0)";
    QTest::newRow("one descending") << "CODE DESC" << false << "(X.CODE > :ord_0)";
    QTest::newRow("one ascending, from the end") << "CODE" << true << "(X.CODE > :ord_0)";
    QTest::newRow("one descending, from the end") << "CODE DESC" << true << "(X.CODE < :ord_0)";
    // Two ascending columns: NOM <= bound, then (NOM < ord_0) OR (NOM = ord_0 AND PRENOM < ord_1).
    QTest::newRow("two ascending")
        << "NOM, PRENOM" << false
        << "X.NOM <= :ord_0 AND ((X.NOM < :ord_0) OR (X.NOM = :ord_0 AND X.PRENOM < :ord_1))";
    QTest::newRow("two descending")
        << "NOM DESC, PRENOM DESC" << false
        << "X.NOM >= :ord_0 AND ((X.NOM > :ord_0) OR (X.NOM = :ord_0 AND X.PRENOM > :ord_1))";
    // Each column keeps its own direction: JOUR DESC gives >= and >, HEURE gives <, and CODE DESC
    // gives >.
    QTest::newRow("mixed directions")
        << "JOUR DESC, HEURE, CODE DESC" << false
        << "X.JOUR >= :ord_0 AND ((X.JOUR > :ord_0) OR (X.JOUR = :ord_0 AND X.HEURE < :ord_1) OR "
           "(X.JOUR = :ord_0 AND X.HEURE = :ord_1 AND X.CODE > :ord_2))";
    // Read from the end, every comparison is mirrored, including the leading JOUR <= bound.
    QTest::newRow("mixed directions, from the end")
        << "JOUR DESC, HEURE, CODE DESC" << true
        << "X.JOUR <= :ord_0 AND ((X.JOUR < :ord_0) OR (X.JOUR = :ord_0 AND X.HEURE > :ord_1) OR "
           "(X.JOUR = :ord_0 AND X.HEURE = :ord_1 AND X.CODE < :ord_2))";
}

void TestSelectBuilder::precedingCondition() {
    QFETCH(QString, order);
    QFETCH(bool, reversed);
    QFETCH(QString, expected);
    const OrderItems items = db::parseOrder(order);
    QVariantList values;
    QVariantMap params{{"jour", 5}};
    QVariantMap expectedParams = params;
    // Value i is the text "v" plus i and must be bound as ord_i. The earlier "jour" entry must
    // survive.
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        values << QStringLiteral("v%1").arg(i);
        expectedParams.insert(QStringLiteral("ord_%1").arg(i), values.last());
    }
    QCOMPARE(db::precedingCondition(items, values, reversed, &params, "X."), expected);
    QCOMPARE(params, expectedParams);
}

// The statement is wrapped as derived table X and filtered on the first order column against
// :anchor, then limited to ROWS 1 TO the count. Before the anchor, the comparison is strict and
// the sort is reversed. From the anchor on, the comparison includes it and the sort keeps its
// direction.
void TestSelectBuilder::anchoredSelect_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("before");
    QTest::addColumn<QString>("expected");

    // Nearest first: rows before the anchor are read backwards.
    QTest::newRow("ascending, before") << "CODE" << true
                                       << "SELECT * FROM (SELECT * FROM T) X WHERE X.CODE < "
                                          ":anchor ORDER BY X.CODE DESC ROWS 1 TO 30";
    QTest::newRow("ascending, from it on") << "CODE" << false
                                           << "SELECT * FROM (SELECT * FROM T) X WHERE X.CODE >= "
                                              ":anchor ORDER BY X.CODE ROWS 1 TO 30";
    // Descending CODE before the anchor means larger codes, read in ascending order: X.CODE >
    // :anchor ORDER BY X.CODE.
    QTest::newRow("descending, before") << "CODE DESC" << true
                                        << "SELECT * FROM (SELECT * FROM T) X WHERE X.CODE > "
                                           ":anchor ORDER BY X.CODE ROWS 1 TO 30";
    QTest::newRow("descending, from it on")
        << "CODE DESC" << false
        << "SELECT * FROM (SELECT * FROM T) X WHERE X.CODE <= :anchor ORDER BY X.CODE DESC "
           "ROWS 1 TO 30";
}

void TestSelectBuilder::anchoredSelect() {
    QFETCH(QString, order);
    QFETCH(bool, before);
    QFETCH(QString, expected);
    // Only the first parsed item is passed, and every row's order is non-empty, so front() has an
    // item. 30 becomes ROWS 1 TO 30.
    QCOMPARE(db::anchoredSelect("SELECT * FROM T", db::parseOrder(order).front(), before, 30),
             expected);
}

// The clause starts with a space so it can be appended to a statement. A blank order falls back to
// the key fields as ascending, and with neither order nor key the result is empty.
void TestSelectBuilder::orderClause_data() {
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("keyFields");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QString>("expected");

    QTest::newRow("order set") << "nom, prenom desc" << QStringList{"CODE"} << false << ""
                               << " ORDER BY NOM, PRENOM DESC";
    QTest::newRow("order set, reversed") << "NOM, PRENOM DESC" << QStringList{"CODE"} << true << ""
                                         << " ORDER BY NOM DESC, PRENOM";
    // The qualifier applies to the fallback key fields too: X.CODE, X.JOUR.
    QTest::newRow("no order: the key's") << "" << QStringList{"CODE", "JOUR"} << false << "X."
                                         << " ORDER BY X.CODE, X.JOUR";
    // An order of only a blank counts as no order, and reversing turns the key to CODE DESC.
    QTest::newRow("no order: the key's, reversed") << " " << QStringList{"CODE"} << true << ""
                                                   << " ORDER BY CODE DESC";
    QTest::newRow("neither order nor key") << "" << QStringList{} << false << ""
                                           << "";
}

void TestSelectBuilder::orderClause() {
    QFETCH(QString, order);
    QFETCH(QStringList, keyFields);
    QFETCH(bool, reversed);
    QFETCH(QString, qualifier);
    QFETCH(QString, expected);
    // The fields are set directly; table is set but never shows in the expected clause.
    SelectBuilder select;
    select.table = "T";
    select.order = order;
    select.keyFields = keyFields;
    QCOMPARE(select.orderClause(reversed, qualifier), expected);
}

// Without a statement, base selects all from the table and never adds the order (JOUR_VISITE is
// set but absent). A master link ANDs "= :master_i" conditions, and a filter is ANDed in
// parentheses. filterParams are bound only when the filter is used.
void TestSelectBuilder::baseSelect_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("detailFields");
    QTest::addColumn<QVariantList>("masterValues");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QVariantMap>("params");

    const QVariantMap own{{"n", "A"}};
    const QStringList noLink;
    const QVariantList noValues;
    QTest::newRow("table") << "" << noLink << noValues << ""
                           << "SELECT * FROM TB_VISITE" << own;
    QTest::newRow("filter") << "" << noLink << noValues << "JOUR_VISITE = :jour OR URGENT = 1"
                            << "SELECT * FROM TB_VISITE WHERE (JOUR_VISITE = :jour OR URGENT = 1)"
                            << QVariantMap{{"n", "A"}, {"jour", 9}};
    // Each detail field is matched to the master value at the same position, as master_0,
    // master_1.
    QTest::newRow("master link")
        << "" << QStringList{"CODE_PATIENT", "CODE_MEDECIN"} << QVariantList{"1/2026", 4} << ""
        << "SELECT * FROM TB_VISITE WHERE CODE_PATIENT = :master_0 AND CODE_MEDECIN = :master_1"
        << QVariantMap{{"n", "A"}, {"master_0", "1/2026"}, {"master_1", 4}};
    QTest::newRow("master link and filter")
        << "" << QStringList{"CODE_PATIENT"} << QVariantList{"1/2026"} << "JOUR_VISITE = :jour"
        << "SELECT * FROM TB_VISITE WHERE CODE_PATIENT = :master_0 AND (JOUR_VISITE = :jour)"
        << QVariantMap{{"n", "A"}, {"master_0", "1/2026"}, {"jour", 9}};
    // No rows, by a null that the link's index answers at once.
    QTest::newRow("no master record: no rows")
        << "" << QStringList{"CODE_PATIENT"} << QVariantList{nullText()} << ""
        << "SELECT * FROM TB_VISITE WHERE CODE_PATIENT = :master_0"
        << QVariantMap{{"n", "A"}, {"master_0", QVariant()}};
    // One master value for two detail fields: the missing master_1 is bound as a null variant.
    QTest::newRow("no master value given: no rows")
        << "" << QStringList{"CODE_PATIENT", "CODE_MEDECIN"} << QVariantList{"1/2026"} << ""
        << "SELECT * FROM TB_VISITE WHERE CODE_PATIENT = :master_0 AND CODE_MEDECIN = :master_1"
        << QVariantMap{{"n", "A"}, {"master_0", "1/2026"}, {"master_1", QVariant()}};
    // A null master value is bound, not turned into IS NULL as in equalityCondition, so the
    // comparison keeps the filter but matches no row.
    QTest::newRow("no master record, filtered")
        << "" << QStringList{"CODE_PATIENT"} << QVariantList{QVariant()} << "JOUR_VISITE = :jour"
        << "SELECT * FROM TB_VISITE WHERE CODE_PATIENT = :master_0 AND (JOUR_VISITE = :jour)"
        << QVariantMap{{"n", "A"}, {"master_0", QVariant()}, {"jour", 9}};
    // A replaced statement is taken as it is but for its order: it holds its own conditions.
    QTest::newRow("replaced statement")
        << "SELECT * FROM TB_VISITE WHERE NOM = :n ORDER BY JOUR_VISITE DESC "
        << QStringList{"CODE_PATIENT"} << QVariantList{"1/2026"} << "JOUR_VISITE = :jour"
        << "SELECT * FROM TB_VISITE WHERE NOM = :n" << own;
    // A statement of only blanks counts as no statement, so the table's own select is used.
    QTest::newRow("blank statement is the table") << "  \n"
                                                  << noLink << noValues << ""
                                                  << "SELECT * FROM TB_VISITE" << own;
}

void TestSelectBuilder::baseSelect() {
    QFETCH(QString, statement);
    QFETCH(QStringList, detailFields);
    QFETCH(QVariantList, masterValues);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QFETCH(QVariantMap, params);
    SelectBuilder select;
    select.table = "TB_VISITE";
    select.statement = statement;
    select.params = {{"n", "A"}};
    select.order = "JOUR_VISITE";
    select.keyFields = {"CODE"};
    select.detailFields = detailFields;
    select.masterValues = masterValues;
    select.filter = filter;
    select.filterParams = {{"jour", 9}};
    // "stale" never appears in any expected map, so base clears the map before binding. The
    // select's own "n" is in every row.
    QVariantMap bound{{"stale", 1}};
    QCOMPARE(select.base(&bound), expected);
    QCOMPARE(bound, params);
}

VIREON_TEST_MAIN(TestSelectBuilder)
#include "tst_selectbuilder.moc"
