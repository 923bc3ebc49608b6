#pragma once

#include <QVariant>

#include <map>
#include <vector>

namespace db {

// The rows of a result held by page, so that a grid scrolling through 100,000 rows keeps only
// the pages around what it shows. It reads nothing: its owner reads a page when it is missing
// and hands it over.
class PageCache {
public:
    using Row = std::vector<QVariant>;
    using Page = std::vector<Row>;

    static constexpr int kDefaultPageSize = 100;
    static constexpr int kDefaultMaxPages = 40;

    explicit PageCache(int pageSize = kDefaultPageSize, int maxPages = kDefaultMaxPages);

    int pageSize() const { return pageSize_; }
    int maxPages() const { return maxPages_; }
    int pageOf(int index) const { return index / pageSize_; }
    int heldPages() const { return static_cast<int>(pages_.size()); }

    bool contains(int page) const { return pages_.count(page) > 0; }
    // nullptr when the page is not held.
    const Page* page(int page) const;
    // nullptr when the row's page is not held, or is short: rows deleted by another
    // workstation since they were counted.
    const Row* row(int index) const;

    // Holds the page, replacing what was held for it. When full, the page farthest from
    // inUse (the page of the current record) goes first; pointers to the other pages' rows
    // stay valid.
    void put(int page, Page rows, int inUse);
    void clear() { pages_.clear(); }
    // Moves every held row `delta` places (a row whose place was guessed has learnt its
    // place). Only pages whole after the move are kept: `count` rows exist in all.
    void shift(int delta, int count);
    // Keeps only the pages that join, held page to held page, the given one.
    void keepRun(int page);

private:
    int pageSize_;
    int maxPages_;
    std::map<int, Page> pages_;
};

} // namespace db
