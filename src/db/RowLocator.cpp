#include "db/RowLocator.h"

#include "db/RecordWriter.h"

#include <algorithm>

namespace db {

RowLocator::RowLocator(RowReader* reader, PageCache* pages, ResultRows* rows)
    : reader_(reader)
    , pages_(pages)
    , rows_(rows) {}

int RowLocator::currentPage() const {
    return pages_->pageOf(std::max(rows_->current, 0));
}

const RowLocator::Row* RowLocator::rowAt(int index) {
    if (index < 0 || index >= rows_->count || !loadPage(pages_->pageOf(index)))
        return nullptr;
    return pages_->row(index);
}

bool RowLocator::loadPage(int page) {
    if (pages_->contains(page))
        return true;
    const int pageSize = pages_->pageSize();
    const int start = page * pageSize;
    const int size = std::min(pageSize, rows_->count - start);
    if (size <= 0)
        return false;
    // The page after a held full one: the rows are read in order, the next pages too.
    const PageCache::Page* before = pages_->page(page - 1);
    if (rows_->orderIsUnique && rows_->countKnown && before &&
        static_cast<int>(before->size()) == pageSize && size == pageSize) {
        int ahead = 1;
        while (ahead < std::min(kReadAheadPages, pages_->maxPages() / 2) &&
               (page + ahead) * pageSize < rows_->count && !pages_->contains(page + ahead))
            ++ahead;
        const QVariantList values = orderValues(before->back());
        if (ahead > 1 && !values.isEmpty()) {
            std::vector<Row> rows;
            if (!reader_->readBeside(values, true, std::min(ahead * pageSize, rows_->count - start),
                                     &rows))
                return false;
            for (int p = 0; p * pageSize < static_cast<int>(rows.size()); ++p) {
                const auto from = rows.begin() + p * pageSize;
                const auto to = rows.begin() + std::min<qsizetype>((p + 1) * pageSize, rows.size());
                pages_->put(
                    page + p,
                    std::vector<Row>(std::make_move_iterator(from), std::make_move_iterator(to)),
                    currentPage());
            }
            return pages_->contains(page);
        }
    }
    std::vector<Row> rows;
    if (!readPage(page, size, &rows))
        return false;
    pages_->put(page, std::move(rows), currentPage());
    return true;
}

bool RowLocator::readPage(int page, int size, std::vector<Row>* into) {
    const int pageSize = pages_->pageSize();
    const int start = page * pageSize;
    // Beside a held page, through the order's index from the row next to it: as fast at the
    // millionth row as at the first, and the only way that agrees with a guessed place.
    if (rows_->orderIsUnique) {
        const PageCache::Page* before = pages_->page(page - 1);
        const PageCache::Page* after = pages_->page(page + 1);
        if (before && static_cast<int>(before->size()) == pageSize) {
            const QVariantList values = orderValues(before->back());
            if (!values.isEmpty())
                return reader_->readBeside(values, true, size, into);
        }
        if (after && !after->empty() && size == pageSize) {
            const QVariantList values = orderValues(after->front());
            if (!values.isEmpty())
                return reader_->readBeside(values, false, size, into);
        }
    }
    // Backwards from the end needs to know where the end is.
    const int count = rows_->count;
    const bool reversed = rows_->countKnown && rows_->orderIsUnique && count > kReverseThreshold &&
                          start >= count / 2;
    const int from = reversed ? count - start - size + 1 : start + 1;
    std::vector<Row> rows;
    if (!reader_->readRows(from, size, reversed, &rows))
        return false;
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    into->insert(into->end(), std::make_move_iterator(rows.begin()),
                 std::make_move_iterator(rows.end()));
    return true;
}

QVariantList RowLocator::orderValues(const Row& row) const {
    QVariantList values;
    for (const OrderItem& item : reader_->orderItems()) {
        const int column = reader_->columnOf(item.column);
        // A null compares with nothing: such a row cannot be placed by its order.
        if (column < 0 || column >= static_cast<int>(row.size()) || row[column].isNull())
            return {};
        values << row[column];
    }
    return values;
}

bool RowLocator::rowHasKey(const Row& row, const QVariantMap& key) const {
    for (auto it = key.cbegin(); it != key.cend(); ++it) {
        const int column = reader_->columnOf(it.key());
        if (column < 0 || column >= static_cast<int>(row.size()) ||
            !RecordWriter::sameValue(row[column], it.value()))
            return false;
    }
    return true;
}

int RowLocator::guessPosition(const QVariantList& values, int hint) const {
    int guess = hint;
    const QVariant& at = values.front();
    if (rows_->countKnown && reader_->orderItems().size() == 1 &&
        at.typeId() != QMetaType::QString && at.canConvert<double>()) {
        // Between the two ends by its value: right for codes given in turn. Each end through
        // the order's index; MIN and MAX together would scan.
        QVariant first;
        QVariant last;
        if (reader_->readEnd(false, &first) && reader_->readEnd(true, &last) &&
            last.toDouble() != first.toDouble())
            guess = static_cast<int>((at.toDouble() - first.toDouble()) /
                                     (last.toDouble() - first.toDouble()) * (rows_->count - 1));
    }
    // A row placed by guess has at least so many before it, and after it when the count is
    // known.
    if (rows_->countKnown)
        guess = std::min(guess, rows_->count - 1 - kCountedAtOnce);
    return std::max(guess, kCountedAtOnce);
}

bool RowLocator::fillPageAround(int index, const Row& row, bool* more) {
    const QVariantList values = orderValues(row);
    const int page = pages_->pageOf(index);
    const int first = page * pages_->pageSize();
    const int before = index - first;
    std::vector<Row> rows;
    // One row more than the page holds tells whether more follow.
    const int after = first + pages_->pageSize() - index;
    std::vector<Row> later;
    if (!reader_->readBeside(values, false, before, &rows) ||
        !reader_->readBeside(values, true, after, &later) ||
        static_cast<int>(rows.size()) != before)
        return false;
    *more = static_cast<int>(later.size()) == after;
    if (*more)
        later.pop_back();
    rows.push_back(row);
    rows.insert(rows.end(), std::make_move_iterator(later.begin()),
                std::make_move_iterator(later.end()));
    pages_->put(page, std::move(rows), page);
    return true;
}

// A row far from the start is not counted to: the rows next to it are read through the order's
// index, its place is counted when it is near an end and guessed otherwise, and the counter
// tells the true place later (settle).
bool RowLocator::placeByOrder(const Row& anchor, int hint, bool learnCount, Placement* placement) {
    const QVariantList values = orderValues(anchor);
    if (!rows_->orderIsUnique || values.isEmpty())
        return false;
    const bool atOnce = reader_->countsAtOnce();
    int place = reader_->countBeside(values, false, atOnce ? 0 : kCountedAtOnce);
    if (place < 0)
        return false;
    const bool nearStart = atOnce || place < kCountedAtOnce;
    // The rows after it: its place from the end of a counted set, or the count of a set
    // near both ends.
    int after = -1;
    if (!atOnce && (nearStart ? !rows_->countKnown && learnCount : rows_->countKnown)) {
        after = reader_->countBeside(values, true, kCountedAtOnce);
        if (after < 0)
            return false;
    }
    const bool nearEnd = after >= 0 && after < kCountedAtOnce;
    int total = -1;
    if (!nearStart)
        place = nearEnd ? rows_->count - 1 - after : -1;
    else if (!rows_->countKnown && nearEnd)
        total = place + 1 + after;
    const bool guessed = place < 0;
    if (guessed) {
        place = guessPosition(values, hint);
        // Pages read at their true places would not join the guessed ones; the first stays.
        const PageCache::Page* firstPage = pages_->page(0);
        PageCache::Page kept = firstPage ? *firstPage : PageCache::Page();
        pages_->clear();
        if (firstPage)
            pages_->put(0, std::move(kept), 0);
    }
    bool more = false;
    if (!fillPageAround(place, anchor, &more))
        return false;
    placement->previousCount = rows_->count;
    const int end = pages_->pageOf(place) * pages_->pageSize() +
                    static_cast<int>(pages_->page(pages_->pageOf(place))->size());
    if (total < 0 && !rows_->countKnown)
        rows_->count = std::max(rows_->count, end + (more ? 1 : 0));
    if (guessed) {
        rows_->positionKnown = false;
        rows_->deferredCount.reset();
        rows_->anchorIndex = place;
        rows_->anchorValues = values;
    }
    placement->index = place;
    placement->countLearnt = total;
    placement->guessed = guessed;
    return true;
}

int RowLocator::settle(int exact) {
    rows_->positionKnown = true;
    const int delta = exact - rows_->anchorIndex;
    if (delta == 0)
        return 0;
    // The rows read beside the placed one move with it; the current record stays.
    const Row* current = pages_->row(rows_->current);
    const Row kept = current ? *current : Row();
    pages_->keepRun(pages_->pageOf(rows_->anchorIndex));
    if (!rows_->countKnown)
        rows_->count = std::max(rows_->count + delta, exact + 1);
    pages_->shift(delta, rows_->count);
    rows_->current = std::clamp(rows_->current + delta, 0, rows_->count - 1);
    bool more = false;
    if (!kept.empty() && !pages_->contains(pages_->pageOf(rows_->current)))
        fillPageAround(rows_->current, kept, &more);
    return delta;
}

bool RowLocator::findPosition(const QVariantMap& key, int hint, Placement* placement,
                              const Row* found, const QVariantList& near) {
    placement->previousCount = rows_->count;
    if (rows_->count == 0 || (key.isEmpty() && near.isEmpty()))
        return false;
    // Most often the row is where it was, or close by.
    const int pageSize = pages_->pageSize();
    const int hintPage = pages_->pageOf(std::clamp(hint, 0, rows_->count - 1));
    const OrderItems order = reader_->orderItems();
    const bool byOrder = rows_->orderIsUnique && !order.empty();
    for (int page : {hintPage, hintPage + 1, hintPage - 1}) {
        // Placed by its order, a row needs no page read by its offset to look for it.
        if (page < 0 || page * pageSize >= rows_->count || (byOrder && !pages_->contains(page)) ||
            key.isEmpty() || !loadPage(page))
            continue;
        const PageCache::Page& rows = *pages_->page(page);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (rowHasKey(rows[i], key)) {
                placement->index = page * pageSize + i;
                return true;
            }
    }

    if (byOrder) {
        Row row;
        bool failed = false;
        if (found) {
            row = *found;
        } else if (key.isEmpty() || !reader_->readKeyRow(key, &row, &failed)) {
            if (failed || near.isEmpty())
                return false;
            // Gone: the nearest row after where it was, else the one before.
            std::vector<Row> beside;
            if (!reader_->readBeside(near, true, 1, &beside) ||
                (beside.empty() && !reader_->readBeside(near, false, 1, &beside)) || beside.empty())
                return false;
            row = std::move(beside.front());
        }
        // A refresh keeps its former count until the counter's comes; a locate near both
        // ends learns it on the way.
        if (placeByOrder(row, hint, found != nullptr, placement))
            return true;
    }
    if (key.isEmpty())
        return false;
    // Elsewhere: count the rows before it in the set's order, then look around there. That
    // needs to know where the end is.
    if (!rows_->countKnown && !reader_->countAll())
        return false;
    placement->previousCount = rows_->count;
    int start = 0;
    if (!order.empty()) {
        Row target;
        bool failed = false;
        if (!reader_->readKeyRow(key, &target, &failed))
            return false;
        QVariantList values;
        bool anyNull = false;
        for (const OrderItem& item : order) {
            const int column = reader_->columnOf(item.column);
            const QVariant value = column >= 0 && column < static_cast<int>(target.size())
                                       ? target[column]
                                       : QVariant();
            values << value;
            anyNull = anyNull || value.isNull();
        }
        if (!anyNull) {
            // With one unique order, count from whichever end is nearer: the count reads
            // every row it passes.
            bool fromEnd = false;
            if (order.size() == 1 && rows_->orderIsUnique && rows_->count > kReverseThreshold &&
                values[0].canConvert<double>() && values[0].typeId() != QMetaType::QString) {
                // Both ends through the order's index; MIN and MAX together would scan.
                const bool descending = order[0].descending;
                QVariant low;
                QVariant high;
                if (reader_->readEnd(descending, &low) && reader_->readEnd(!descending, &high)) {
                    const double at = values[0].toDouble();
                    fromEnd = (at - low.toDouble() > high.toDouble() - at) != descending;
                }
            }
            // From the end, the rows after it are counted.
            const int passed = reader_->countBeside(values, fromEnd, 0);
            if (passed < 0)
                return false;
            start = fromEnd ? std::max(0, rows_->count - 1 - passed) : passed;
            if (order.size() == 1 && rows_->orderIsUnique)
                loadPageAt(start, values[0]);
        }
    }
    // Rows that tie in the order come after 'start'; read on until the key shows.
    for (int page = pages_->pageOf(start); page * pageSize < rows_->count; ++page) {
        if (!loadPage(page))
            return false;
        const PageCache::Page& rows = *pages_->page(page);
        for (int i = 0; i < static_cast<int>(rows.size()); ++i)
            if (page * pageSize + i >= start && rowHasKey(rows[i], key)) {
                placement->index = page * pageSize + i;
                return true;
            }
    }
    return false;
}

void RowLocator::loadPageAt(int index, const QVariant& value) {
    // The page holding a row whose place is known reads through the order's index on both
    // sides of it, instead of skipping every row before it.
    const int page = pages_->pageOf(index);
    if (pages_->contains(page))
        return;
    const int before = index - page * pages_->pageSize();
    const int after = std::min(pages_->pageSize() - before, rows_->count - index);
    std::vector<Row> earlier;
    std::vector<Row> rows;
    if ((before > 0 && !reader_->readAnchored(value, true, before, &earlier)) ||
        (after > 0 && !reader_->readAnchored(value, false, after, &rows)) ||
        static_cast<int>(earlier.size()) != before)
        return; // the rows moved meanwhile: the plain page read will do
    std::reverse(earlier.begin(), earlier.end());
    earlier.insert(earlier.end(), std::make_move_iterator(rows.begin()),
                   std::make_move_iterator(rows.end()));
    pages_->put(page, std::move(earlier), currentPage());
}

} // namespace db
