#pragma once

#include "db/PageCache.h"
#include "db/SelectBuilder.h"

#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace db {

// What the locator reads through: the rows of one result in its order. A data set reads
// them with statements; a test from a sorted list.
class RowReader {
public:
    using Row = std::vector<QVariant>;

    virtual ~RowReader() = default;

    // The result's order, and where a field sits in its rows (-1: not there).
    virtual OrderItems orderItems() const = 0;
    virtual int columnOf(const QString& field) const = 0;
    // `rows` rows from the place `from` (1 the first), counted from the end when reversed and
    // given in that reversed order.
    virtual bool readRows(int from, int rows, bool reversed, std::vector<Row>* into) const = 0;
    // At most `rows` rows just before (or after) a row with these order values, in the
    // result's order; rows that tie with it on every item are in neither.
    virtual bool readBeside(const QVariantList& values, bool after, int rows,
                            std::vector<Row>* into) const = 0;
    // At most `rows` rows of a single-column order next to `value`, nearest first: those
    // strictly before it, or it and those after.
    virtual bool readAnchored(const QVariant& value, bool before, int rows,
                              std::vector<Row>* into) const = 0;
    // The rows before (or after) a row with these order values, counted up to `bound`
    // (0: all); -1 when the read failed.
    virtual int countBeside(const QVariantList& values, bool after, int bound) const = 0;
    // The row with this key. False when it is gone, or the read failed (*failed).
    virtual bool readKeyRow(const QVariantMap& key, Row* row, bool* failed) const = 0;
    // The first order column's value in the first (or last) row of the result.
    virtual bool readEnd(bool last, QVariant* value) const = 0;
    // Whether counts must be made at once, on the reader's own transaction, rather than later
    // by a counter that would not see its uncommitted rows.
    virtual bool countsAtOnce() const = 0;
    // Counts the whole result now, for a search that needs to know where the end is.
    virtual bool countAll() = 0;
};

// What is known of a result's rows: how many, which is current, and whether the rows held sit
// at their true places.
struct ResultRows {
    int count = 0;
    bool countKnown = true;
    // count is only the rows read so far, more following.
    bool countPartial = false;
    int current = -1;
    // Whether no two rows tie in the order, so that it reads the same backwards and a row's
    // order values say where it is.
    bool orderIsUnique = false;
    // A row placed by its order values before its place was counted: where it was put, and
    // what it is counted by.
    bool positionKnown = true;
    int anchorIndex = -1;
    QVariantList anchorValues;
    std::optional<int> deferredCount; // a count that came before the place it depends on
};

// Where rows are in a result that is read a page at a time: the page of an index, the place
// of a row found by its key, the rows next to it. A row far from the start is put among its
// neighbours at a guessed place, so that a million rows locate at once; it settles when its
// true place is counted.
class RowLocator {
public:
    using Row = RowReader::Row;

    // Below this size reading from the start is as fast as reading backwards.
    static constexpr int kReverseThreshold = 2000;
    // Pages read in one statement when the rows are being read in their order (a grouped
    // grid, a printout): one statement for a thousand rows instead of ten.
    static constexpr int kReadAheadPages = 10;
    // Rows counted at once before (or after) a row found by its key; beyond them its place is
    // guessed and counted later, off the window's path.
    static constexpr int kCountedAtOnce = 2000;

    RowLocator(RowReader* reader, PageCache* pages, ResultRows* rows);

    int currentPage() const;
    // nullptr past the end, or when its page cannot be read.
    const Row* rowAt(int index);
    bool loadPage(int page);
    bool readPage(int page, int size, std::vector<Row>* into);

    // The row's values in the result's order; empty when one is null, as such a row cannot
    // be placed by its order.
    QVariantList orderValues(const Row& row) const;
    bool rowHasKey(const Row& row, const QVariantMap& key) const;

    // What finding a row learnt beside its place.
    struct Placement {
        int index = -1;
        int previousCount = 0;
        int countLearnt = -1; // the whole count, learnt near both ends; -1: not learnt
        bool guessed = false; // placed by guess: rows.anchorValues is what to count it by
    };
    // The place of the row with `key`, looked for near `hint` first. `found` is the row when
    // it was just read; `near` the order values of a row that may be gone, whose neighbour
    // then stands in for it.
    bool findPosition(const QVariantMap& key, int hint, Placement* placement,
                      const Row* found = nullptr, const QVariantList& near = {});
    // Reads the page of `index` around a row known to be there.
    bool fillPageAround(int index, const Row& row, bool* more);
    // The row placed by guess is at `exact`: the rows read beside it move there, the current
    // record with them. Returns how far they moved.
    int settle(int exact);

private:
    bool placeByOrder(const Row& anchor, int hint, bool learnCount, Placement* placement);
    int guessPosition(const QVariantList& values, int hint) const;
    void loadPageAt(int index, const QVariant& value);

    RowReader* reader_;
    PageCache* pages_;
    ResultRows* rows_;
};

} // namespace db
