#include "fixture/TestMain.h"

#include "db/RowLocator.h"

#include <algorithm>

using db::OrderItem;
using db::OrderItems;
using db::PageCache;
using db::ResultRows;
using db::RowLocator;
using Row = RowLocator::Row;
using Rows = std::vector<Row>;

namespace {

constexpr int kPageSize = 100;

// A result held in memory, in its order: CODE then NOM in every row. It keeps the offsets it
// was asked for, as a row placed by guess must never be read by its offset.
class ListReader : public db::RowReader {
public:
    ListReader(Rows rows, OrderItems order, ResultRows* state)
        : rows_(std::move(rows))
        , order_(std::move(order))
        , state_(state) {}

    OrderItems orderItems() const override { return order_; }
    int columnOf(const QString& field) const override {
        return QStringList{"CODE", "NOM"}.indexOf(field.toUpper());
    }
    bool readRows(int from, int rows, bool reversed, Rows* into) const override {
        offsetsRead_ << from;
        for (int i = from - 1; i < from - 1 + rows && i < size(); ++i)
            into->push_back(rows_[reversed ? size() - 1 - i : i]);
        return true;
    }
    bool readBeside(const QVariantList& values, bool after, int rows, Rows* into) const override {
        ++besideReads_;
        Rows found;
        for (int i = 0; i < size(); ++i)
            if (after ? compare(rows_[i], values) > 0 : compare(rows_[i], values) < 0)
                found.push_back(rows_[i]);
        const int taken = std::min(rows, static_cast<int>(found.size()));
        if (after)
            into->insert(into->end(), found.begin(), found.begin() + taken);
        else
            into->insert(into->end(), found.end() - taken, found.end());
        return true;
    }
    bool readAnchored(const QVariant& value, bool before, int rows, Rows* into) const override {
        Rows found;
        for (int i = 0; i < size(); ++i) {
            const int c = compare(rows_[i], {value});
            if (before ? c < 0 : c >= 0)
                found.push_back(rows_[i]);
        }
        if (before)
            std::reverse(found.begin(), found.end());
        found.resize(std::min(rows, static_cast<int>(found.size())));
        into->insert(into->end(), found.begin(), found.end());
        return true;
    }
    int countBeside(const QVariantList& values, bool after, int bound) const override {
        int count = 0;
        for (const Row& row : rows_)
            count += after ? compare(row, values) > 0 : compare(row, values) < 0;
        return bound > 0 ? std::min(count, bound) : count;
    }
    bool readKeyRow(const QVariantMap& key, Row* row, bool*) const override {
        for (const Row& candidate : rows_)
            if (candidate[0] == key.value("CODE")) {
                *row = candidate;
                return true;
            }
        return false;
    }
    bool readEnd(bool last, QVariant* value) const override {
        if (rows_.empty())
            return false;
        *value = (last ? rows_.back() : rows_.front())[columnOf(order_[0].column)];
        return true;
    }
    bool countsAtOnce() const override { return false; }
    bool countAll() override {
        state_->count = size();
        state_->countKnown = true;
        state_->countPartial = false;
        return true;
    }

    int size() const { return static_cast<int>(rows_.size()); }
    const Row& at(int index) const { return rows_[index]; }
    int indexOf(int code) const {
        for (int i = 0; i < size(); ++i)
            if (rows_[i][0].toInt() == code)
                return i;
        return -1;
    }
    QList<int> offsetsRead() const { return offsetsRead_; }
    int besideReads() const { return besideReads_; }

private:
    // <0 when the row comes before a row with these order values.
    int compare(const Row& row, const QVariantList& values) const {
        for (int i = 0; i < static_cast<int>(order_.size()); ++i) {
            const QVariant& mine = row[columnOf(order_[i].column)];
            const int c = QVariant::compare(mine, values[i]) == QPartialOrdering::Less      ? -1
                          : QVariant::compare(mine, values[i]) == QPartialOrdering::Greater ? 1
                                                                                            : 0;
            if (c != 0)
                return order_[i].descending ? -c : c;
        }
        return 0;
    }

    Rows rows_;
    OrderItems order_;
    ResultRows* state_;
    mutable QList<int> offsetsRead_;
    mutable int besideReads_ = 0;
};

// Codes 1..5000, then 20001..(20000 + rest): a gap that fools a guess by value.
Rows codesWithAGap(int count) {
    Rows rows;
    for (int i = 0; i < count; ++i) {
        const int code = i < 5000 ? i + 1 : 20001 + (i - 5000);
        rows.push_back({code, QStringLiteral("N%1").arg(i, 6, 10, QChar('0'))});
    }
    return rows;
}

// A result as a data set holds it just opened: the first page, and whether more follow.
struct Opened {
    Opened(Rows list, OrderItems order, bool unique, bool countKnown)
        : reader(std::move(list), std::move(order), &rows) {
        rows.orderIsUnique = unique;
        Rows first;
        reader.readRows(1, kPageSize, false, &first);
        const bool more = reader.size() > kPageSize;
        rows.count = countKnown ? reader.size() : static_cast<int>(first.size());
        rows.countKnown = countKnown || !more;
        rows.countPartial = !rows.countKnown;
        rows.current = rows.count > 0 ? 0 : -1;
        pages.put(0, std::move(first), 0);
    }

    int codeAt(int index) {
        const Row* row = locator.rowAt(index);
        return row ? (*row)[0].toInt() : -1;
    }

    ResultRows rows;
    ListReader reader;
    PageCache pages{kPageSize, 40};
    RowLocator locator{&reader, &pages, &rows};
};

} // namespace

class TestRowLocator : public QObject {
    Q_OBJECT
private slots:
    void aFarKeyIsPlacedAmongItsNeighbours_data();
    void aFarKeyIsPlacedAmongItsNeighbours();
    void tiesInANonUniqueOrderAreReadThrough_data();
    void tiesInANonUniqueOrderAreReadThrough();
    void aKeyThatIsGoneGivesItsNeighbour_data();
    void aKeyThatIsGoneGivesItsNeighbour();
    void anEmptySetHasNoPlace();
    void pagesAfterTheFirstAreReadBesideIt();
    void rowsReadInTheirOrderComeManyPagesAtATime();
};

void TestRowLocator::aFarKeyIsPlacedAmongItsNeighbours_data() {
    QTest::addColumn<bool>("countKnown");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("placed"); // where it shows first
    QTest::addColumn<bool>("guessed");
    QTest::addColumn<int>("total"); // the count learnt on the way; -1 none

    const int far = 20001 + 2000; // its true place is 7000
    QTest::newRow("count unknown: past the rows counted at once")
        << false << far << 2000 << true << -1;
    QTest::newRow("count known: between the ends by its value")
        << true << far << 10000 - 1 - RowLocator::kCountedAtOnce << true << -1;
    QTest::newRow("near the start: counted at once") << false << 150 << 149 << false << -1;
    QTest::newRow("near the end of a known count: counted from the end")
        << true << 20001 + 4900 << 9900 << false << -1;
    QTest::newRow("near both ends: the count is learnt") << false << 150 << 149 << false << 2000;
}

void TestRowLocator::aFarKeyIsPlacedAmongItsNeighbours() {
    QFETCH(bool, countKnown);
    QFETCH(int, code);
    QFETCH(int, placed);
    QFETCH(bool, guessed);
    QFETCH(int, total);
    // Learning the count needs a set near both ends: a small one in that case.
    Opened set(codesWithAGap(total > 0 ? total : 10000), {{"CODE", false}}, true, countKnown);
    const int exact = set.reader.indexOf(code);
    Row found = set.reader.at(exact);

    RowLocator::Placement placement;
    QVERIFY(set.locator.findPosition({{"CODE", code}}, 0, &placement, &found));
    QCOMPARE(placement.index, placed);
    QCOMPARE(placement.guessed, guessed);
    QCOMPARE(placement.countLearnt, total);
    QCOMPARE(set.rows.positionKnown, !guessed);
    set.rows.current = placement.index;
    if (placement.countLearnt >= 0) {
        set.rows.count = placement.countLearnt;
        set.rows.countKnown = true;
    }

    // Among its neighbours, whatever its place: the rows beside it are the true ones.
    QCOMPARE(set.codeAt(placed), code);
    QCOMPARE(set.codeAt(placed + 1), set.reader.at(exact + 1)[0].toInt());
    if (placed + kPageSize < set.rows.count)
        QCOMPARE(set.codeAt(placed + kPageSize), set.reader.at(exact + kPageSize)[0].toInt());
    QCOMPARE(set.codeAt(placed - 1), set.reader.at(exact - 1)[0].toInt());
    // Nothing after the first page was read by its offset: it would not agree with a guess.
    QCOMPARE(set.reader.offsetsRead(), QList<int>{1});

    if (!guessed)
        return;
    // The count of the rows before it arrives: everything moves to its true place, the
    // current record with it.
    const int delta = set.locator.settle(set.reader.countBeside({code}, false, 0));
    QCOMPARE(delta, exact - placed);
    QVERIFY(set.rows.positionKnown);
    QCOMPARE(set.rows.current, exact);
    QCOMPARE(set.codeAt(exact), code);
    QCOMPARE(set.codeAt(exact + 1), set.reader.at(exact + 1)[0].toInt());
    QCOMPARE(set.codeAt(exact - 1), set.reader.at(exact - 1)[0].toInt());
    QVERIFY(set.rows.count > exact);
}

void TestRowLocator::tiesInANonUniqueOrderAreReadThrough_data() {
    QTest::addColumn<int>("code");

    QTest::newRow("first of its tie") << 1001;
    QTest::newRow("inside a tie that spans pages") << 1187;
    QTest::newRow("last row") << 3000;
}

void TestRowLocator::tiesInANonUniqueOrderAreReadThrough() {
    QFETCH(int, code);
    // Names tie by runs of 500: the name alone cannot say where a row is.
    Rows list;
    for (int i = 0; i < 3000; ++i)
        list.push_back({i + 1, QStringLiteral("NOM%1").arg(i / 500)});
    Opened set(list, {{"NOM", false}}, false, false);
    RowLocator::Placement placement;
    QVERIFY(set.locator.findPosition({{"CODE", code}}, 0, &placement));
    QCOMPARE(placement.index, code - 1);
    QVERIFY(!placement.guessed);
    // The search needed the end: the set was counted.
    QVERIFY(set.rows.countKnown);
    QCOMPARE(set.codeAt(placement.index), code);
}

void TestRowLocator::aKeyThatIsGoneGivesItsNeighbour_data() {
    QTest::addColumn<int>("gone");
    QTest::addColumn<int>("expected");

    QTest::newRow("the next row stands in") << 4000 << 4001;
    QTest::newRow("the last row: the one before") << 20001 + 4999 << 20001 + 4998;
    QTest::newRow("near the start") << 50 << 51;
}

void TestRowLocator::aKeyThatIsGoneGivesItsNeighbour() {
    QFETCH(int, gone);
    QFETCH(int, expected);
    Rows list = codesWithAGap(10000);
    const auto at = std::find_if(list.begin(), list.end(),
                                 [&](const Row& row) { return row[0].toInt() == gone; });
    list.erase(at);
    Opened set(list, {{"CODE", false}}, true, true);
    RowLocator::Placement placement;
    QVERIFY(set.locator.findPosition({{"CODE", gone}}, 0, &placement, nullptr, {gone}));
    QCOMPARE(set.codeAt(placement.index), expected);
}

void TestRowLocator::anEmptySetHasNoPlace() {
    Opened set({}, {{"CODE", false}}, true, true);
    RowLocator::Placement placement;
    QVERIFY(!set.locator.findPosition({{"CODE", 1}}, 0, &placement, nullptr, {1}));
    QVERIFY(!set.locator.rowAt(0));
    QCOMPARE(set.rows.count, 0);
}

void TestRowLocator::pagesAfterTheFirstAreReadBesideIt() {
    // Descending, so that "beside" must follow each column's own direction.
    Rows list = codesWithAGap(1000);
    std::reverse(list.begin(), list.end());
    Opened set(list, {{"CODE", true}}, true, true);
    for (int index : {99, 100, 199, 200, 250})
        QCOMPARE(set.codeAt(index), list[index][0].toInt());
    // Each page after the first came from the row before it, not from its offset.
    QCOMPARE(set.reader.offsetsRead(), QList<int>{1});
    QCOMPARE(set.codeAt(999), list[999][0].toInt());
    QVERIFY(!set.locator.rowAt(1000));
}

void TestRowLocator::rowsReadInTheirOrderComeManyPagesAtATime() {
    const Rows list = codesWithAGap(6000);
    Opened set(list, {{"CODE", false}}, true, true);
    // A grouped grid reads every row in order: ten pages a statement.
    for (int index = 0; index < 2500; ++index)
        QCOMPARE(set.codeAt(index), list[index][0].toInt());
    QCOMPARE(set.reader.besideReads(), 3);
    // A jump reads its own page, and the rows after it come in their order again.
    QCOMPARE(set.codeAt(5550), list[5550][0].toInt());
    for (int index = 5600; index < 6000; ++index)
        QCOMPARE(set.codeAt(index), list[index][0].toInt());
    QVERIFY(!set.locator.rowAt(6000));
}

VIREON_TEST_MAIN(TestRowLocator)
#include "tst_rowlocator.moc"
