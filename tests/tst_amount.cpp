/*
 * Checks Amount and AmountText through Qt Test data-driven slots: each *_data slot fills a table
 * of rows, and the slot of the same name without the suffix runs once per row, reading its columns
 * with QFETCH. The expected units show that an amount is a whole count of ten-thousandths held in
 * a qint64, so 1500 is 15000000 units. Text comes in through parse, which fills an Amount or an
 * error string, and goes out through show, stored (for values read from the database) and french.
 * plus and minus return an empty optional out of range. parse→show→parse and Amount→double→Amount
 * are each expected to give back the same amount.
 */
#include "fixture/TestMain.h"

#include "common/Amount.h"
#include "common/AmountText.h"

#include <QLocale>

#include <limits>

// The conversion of typed and stored amounts, their exact arithmetic and how they print.
class TestAmount : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void refused_data();
    void refused();
    void localeChangesNothing();
    void stored_data();
    void stored();
    void french_data();
    void french();
    void arithmetic_data();
    void arithmetic();
    void throughADoubleColumn_data();
    void throughADoubleColumn();
};

// Each row pairs typed text with the units it must parse to and with the text show must print for
// them, so one row checks both directions.
void TestAmount::parse_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("shown");

    QTest::newRow("whole") << "1500" << qint64(15000000) << "1500";
    QTest::newRow("one decimal") << "1250.5" << qint64(12505000) << "1250.5";
    QTest::newRow("negative") << "-500" << qint64(-5000000) << "-500";
    QTest::newRow("plus sign") << "+3" << qint64(30000) << "3";
    QTest::newRow("blanks around") << "  42  " << qint64(420000) << "42";
    QTest::newRow("tabs around") << "\t7\t" << qint64(70000) << "7";
    QTest::newRow("not stored yet") << "0.00" << qint64(0) << "0";
    QTest::newRow("minus zero") << "-0" << qint64(0) << "0";
    // Neither ".5" nor "5." needs digits on both sides of the point; show writes a leading "0" and
    // drops a bare point.
    QTest::newRow("no whole part") << ".5" << qint64(5000) << "0.5";
    QTest::newRow("point without fraction") << "5." << qint64(50000) << "5";
    QTest::newRow("leading zeros") << "000000000000000000001" << qint64(10000) << "1";
    QTest::newRow("four decimals") << "0.0001" << qint64(1) << "0.0001";
    QTest::newRow("trailing zeros dropped") << "12.3400" << qint64(123400) << "12.34";
    // Digits past the fourth decimal round half to even on the units: 0.00005 is 0.5 units and
    // goes to 0, 0.00015 is 1.5 and goes to 2, and 0.00025 is 2.5 and stays at 2.
    QTest::newRow("tie to even, down") << "0.00005" << qint64(0) << "0";
    QTest::newRow("tie to even, up") << "0.00015" << qint64(2) << "0.0002";
    QTest::newRow("tie to even, stays") << "0.00025" << qint64(2) << "0.0002";
    // Just past the half, the tie rule no longer applies: 0.000250001 is 2.50001 units, which
    // rounds up to 3.
    QTest::newRow("just above a tie") << "0.000250001" << qint64(3) << "0.0003";
    QTest::newRow("below a half") << "1.23444999" << qint64(12344) << "1.2344";
    QTest::newRow("above a half") << "1.23449" << qint64(12345) << "1.2345";
    QTest::newRow("negative tie") << "-0.00015" << qint64(-2) << "-0.0002";
    // 9.99995 is 99999.5 units, a tie whose even neighbour is 100000, so the rounding carries into
    // the whole part and prints as "10".
    QTest::newRow("rounds into the next unit") << "9.99995" << qint64(100000) << "10";
    // A single comma is taken as the decimal mark, never as a thousands separator (see the refused
    // rows "1,500.5" and "1,500,5").
    QTest::newRow("decimal comma") << "1000,5" << qint64(10005000) << "1000.5";
    QTest::newRow("comma without fraction") << "-12," << qint64(-120000) << "-12";
    // The range ends at ±999999999999999 units, i.e. eleven integer digits and four decimals.
    QTest::newRow("largest") << "99999999999.9999" << qint64(999999999999999) << "99999999999.9999";
    QTest::newRow("smallest") << "-99999999999.9999" << qint64(-999999999999999)
                              << "-99999999999.9999";
}

// The error text is passed to QVERIFY2 so that a failing row prints why parse refused it.
void TestAmount::parse() {
    QFETCH(QString, typed);
    QFETCH(qint64, units);
    QFETCH(QString, shown);
    Amount amount;
    QString error;
    QVERIFY2(AmountText::parse(typed, &amount, &error), qPrintable(error));
    QCOMPARE(amount.units(), units);
    QCOMPARE(AmountText::show(amount), shown);
    // What is shown reads back as the same amount.
    Amount again;
    // A null error pointer is accepted here, so callers that do not want the message may pass
    // nullptr.
    QVERIFY(AmountText::parse(AmountText::show(amount), &again, nullptr));
    QCOMPARE(again, amount);
}

void TestAmount::refused_data() {
    QTest::addColumn<QString>("typed");

    QTest::newRow("empty") << "";
    QTest::newRow("blanks only") << "   ";
    QTest::newRow("lone minus") << "-";
    QTest::newRow("lone plus") << "+";
    QTest::newRow("lone point") << ".";
    QTest::newRow("sign and point") << "-.";
    QTest::newRow("letters") << "abc";
    QTest::newRow("letters after digits") << "12a";
    QTest::newRow("comma and point") << "1,500.5";
    QTest::newRow("two commas") << "1,500,5";
    QTest::newRow("blank as thousands") << "1 500";
    QTest::newRow("no-break space as thousands") << QString("1") + QChar(0x00A0) + "500";
    QTest::newRow("points as thousands") << "1.500.00";
    QTest::newRow("exponent") << "1e3";
    QTest::newRow("two signs") << "--5";
    QTest::newRow("mixed signs") << "+-5";
    QTest::newRow("blank after sign") << "- 5";
    QTest::newRow("sign after") << "5-";
    QTest::newRow("arabic digits") << QString::fromUtf8("١٢");
    QTest::newRow("hexadecimal") << "0x10";
    QTest::newRow("infinity") << "inf";
    QTest::newRow("not a number") << "nan";
    // 99999999999.99995 is within the typed range before rounding, but the tie rounds to
    // 1000000000000000 units, one past the largest, so it is refused like "too large".
    QTest::newRow("rounds out of range") << "99999999999.99995";
    QTest::newRow("too large") << "100000000000";
    QTest::newRow("far too large") << "123456789012345678901234567890";
}

void TestAmount::refused() {
    QFETCH(QString, typed);
    // The amount starts at 7 units so the last check can prove that a refused parse leaves the
    // target untouched.
    Amount amount = *Amount::fromUnits(7);
    QString error;
    QVERIFY(!AmountText::parse(typed, &amount, &error));
    // The message quotes the input exactly as typed, blanks and all, in every refusal case.
    QCOMPARE(error, QString("'%1' n'est pas une valeur en virgule flottante correcte").arg(typed));
    QCOMPARE(amount.units(), qint64(7)); // left as it was
}

// The default locale is switched to French to show that parse, show and stored ignore it; the
// previous default is restored at the end.
void TestAmount::localeChangesNothing() {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    Amount amount;
    QVERIFY(AmountText::parse("1250.5", &amount, nullptr));
    QCOMPARE(AmountText::show(amount), QString("1250.5"));
    QCOMPARE(AmountText::stored(QVariant(1250.5)), QString("1250.5"));
    // A French user's comma is the decimal mark, whatever the regional settings.
    QVERIFY(AmountText::parse("1250,5", &amount, nullptr));
    QCOMPARE(AmountText::show(amount), QString("1250.5"));
    QLocale::setDefault(before);
}

void TestAmount::stored_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("isAmount");
    QTest::addColumn<qint64>("units");

    QTest::newRow("empty") << QVariant() << "" << true << qint64(0);
    QTest::newRow("whole") << QVariant(1500.0) << "1500" << true << qint64(15000000);
    QTest::newRow("half") << QVariant(1250.5) << "1250.5" << true << qint64(12505000);
    QTest::newRow("negative") << QVariant(-500.0) << "-500" << true << qint64(-5000000);
    // 0.1 has no exact binary form, yet stored prints "0.1" and fromStored gives exactly 1000
    // units.
    QTest::newRow("binary tenth") << QVariant(0.1) << "0.1" << true << qint64(1000);
    // These two doubles are exact in binary and fall on a half unit: 1.03125 is 10312.5 units,
    // rounding to the even 10312, and 1.09375 is 10937.5, rounding to 10938.
    QTest::newRow("binary tie to even") << QVariant(1.03125) << "1.0312" << true << qint64(10312);
    QTest::newRow("binary tie, odd") << QVariant(1.09375) << "1.0938" << true << qint64(10938);
    QTest::newRow("integer column") << QVariant(qlonglong(42)) << "42" << true << qint64(420000);
    // A value outside the amount range still prints through stored, but fromStored reports it as
    // no amount; the units column is then not checked.
    QTest::newRow("out of range") << QVariant(1e20) << "1e+20" << false << qint64(0);
    QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << "nan"
                                  << false << qint64(0);
}

void TestAmount::stored() {
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QFETCH(bool, isAmount);
    QFETCH(qint64, units);
    QCOMPARE(AmountText::stored(value), shown);
    Amount amount;
    QCOMPARE(AmountText::fromStored(value, &amount), isAmount);
    // units are compared only when fromStored accepted the value, as the out-of-range rows leave
    // the amount unspecified.
    if (isAmount)
        QCOMPARE(amount.units(), units);
}

// french groups thousands with a space, uses a comma as decimal mark and writes at least two
// decimals, keeping up to four: 1500 becomes "1 500,00" and 0.0015 stays "0,0015".
void TestAmount::french_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("written");
    QTest::newRow("thousands and cents") << "1500.25"
                                         << "1 500,25";
    QTest::newRow("whole") << "1500"
                           << "1 500,00";
    QTest::newRow("below a thousand") << "999.5"
                                      << "999,50";
    QTest::newRow("four decimals kept") << "0.0015"
                                        << "0,0015";
    QTest::newRow("negative millions") << "-1234567"
                                       << "-1 234 567,00";
    QTest::newRow("zero") << "0"
                          << "0,00";
    QTest::newRow("largest") << "99999999999.9999"
                             << "99 999 999 999,9999";
}

void TestAmount::french() {
    QFETCH(QString, amount);
    QFETCH(QString, written);
    Amount value;
    QVERIFY(AmountText::parse(amount, &value, nullptr));
    QCOMPARE(AmountText::french(value), written);
}

// An empty result column marks an operation expected to leave the range, for which plus or minus
// must return an empty optional.
void TestAmount::arithmetic_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("result"); // empty: out of range

    QTest::newRow("two lines") << "1500"
                               << "+"
                               << "2000"
                               << "3500";
    QTest::newRow("owed") << "3000"
                          << "-"
                          << "3500"
                          << "-500";
    QTest::newRow("settled") << "3500"
                             << "-"
                             << "3500"
                             << "0";
    // 0.1 + 0.2 is 1000 + 2000 units, so the sum is exactly 3000 units and prints as "0.3" with no
    // binary error.
    QTest::newRow("tenths add exactly") << "0.1"
                                        << "+"
                                        << "0.2"
                                        << "0.3";
    QTest::newRow("ten-thousandths") << "1000000.0001"
                                     << "-"
                                     << "0.0002"
                                     << "999999.9999";
    // 999999999999999 + 1 units exceeds the largest amount, so the sum is refused rather than
    // wrapped or clamped.
    QTest::newRow("beyond the largest") << "99999999999.9999"
                                        << "+"
                                        << "0.0001"
                                        << "";
    QTest::newRow("beyond the smallest") << "-99999999999.9999"
                                         << "-"
                                         << "0.0001"
                                         << "";
}

void TestAmount::arithmetic() {
    QFETCH(QString, left);
    QFETCH(QString, op);
    QFETCH(QString, right);
    QFETCH(QString, result);
    Amount a;
    Amount b;
    QVERIFY(AmountText::parse(left, &a, nullptr));
    QVERIFY(AmountText::parse(right, &b, nullptr));
    // op selects plus for "+" and minus for anything else; the data uses only "+" and "-".
    const std::optional<Amount> sum = op == "+" ? a.plus(b) : a.minus(b);
    if (result.isEmpty()) {
        QVERIFY(!sum);
        return;
    }
    QVERIFY(sum);
    QCOMPARE(AmountText::show(*sum), result);
}

// Each typed text doubles as the row name; the values cover the smallest unit, the extremes and
// long runs of digits.
void TestAmount::throughADoubleColumn_data() {
    QTest::addColumn<QString>("typed");
    for (const char* text : {"0.0001", "0.1", "1250.5", "-500", "12345678.9012", "99999999999.9999",
                             "-99999999999.9999", "33333333333.3333", "0.0003"})
        QTest::newRow(text) << text;
}

// DOUBLE PRECISION is what the columns hold: an amount stored and read back is the same one.
void TestAmount::throughADoubleColumn() {
    QFETCH(QString, typed);
    Amount amount;
    QVERIFY(AmountText::parse(typed, &amount, nullptr));
    const std::optional<Amount> back = Amount::fromDouble(amount.toDouble());
    QVERIFY(back);
    QCOMPARE(*back, amount);
    // Reading the stored double back through stored must print the same text as show, so a saved
    // amount displays unchanged.
    QCOMPARE(AmountText::stored(QVariant(amount.toDouble())), AmountText::show(amount));
}

VIREON_TEST_MAIN(TestAmount)
#include "tst_amount.moc"
