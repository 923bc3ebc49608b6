/*
 * Holds result rows in a map from page number to page, where page n starts at row n × pageSize.
 * The owner stores pages with put, which evicts the held page farthest from the current one once
 * maxPages are held; shift renumbers rows when a guessed place is corrected, and keepRun trims to
 * the held pages contiguous with one.
 */
#include "db/PageCache.h"

#include <algorithm>
#include <cstdlib>

namespace db {

PageCache::PageCache(int pageSize, int maxPages)
    : pageSize_(pageSize)
    , maxPages_(maxPages) {}

const PageCache::Page* PageCache::page(int page) const {
    const auto it = pages_.find(page);
    return it == pages_.end() ? nullptr : &it->second;
}

const PageCache::Row* PageCache::row(int index) const {
    if (index < 0)
        return nullptr;
    const Page* rows = page(pageOf(index));
    const int offset = index % pageSize_;
    return rows && offset < static_cast<int>(rows->size()) ? &(*rows)[offset] : nullptr;
}

void PageCache::put(int page, Page rows, int inUse) {
    // Replacing a held page never evicts. Example: inUse 5 with pages 3 and 7 held: both are 2
    // away, the strict > keeps the first found, so page 3 goes.
    if (!contains(page) && heldPages() >= maxPages_ && !pages_.empty()) {
        // Of pages equally far, the lower goes.
        auto farthest = pages_.begin();
        for (auto it = pages_.begin(); it != pages_.end(); ++it)
            if (std::abs(it->first - inUse) > std::abs(farthest->first - inUse))
                farthest = it;
        pages_.erase(farthest);
    }
    pages_[page] = std::move(rows);
}

void PageCache::shift(int delta, int count) {
    if (delta == 0)
        return;
    // Each moved page with the offset of its first row: held pages need not be adjacent.
    std::map<int, std::pair<int, Page>> moved;
    for (auto& [number, rows] : pages_)
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const int index = number * pageSize_ + i + delta;
            if (index < 0 || index >= count)
                continue;
            // Rows join their new page only while they follow on from the first offset seen there;
            // after a gap, no more rows are added to that page.
            auto& [first, page] = moved[pageOf(index)];
            if (page.empty())
                first = index % pageSize_;
            if (first + static_cast<int>(page.size()) == index % pageSize_)
                page.push_back(std::move(rows[i]));
        }
    pages_.clear();
    // A page is held whole or not at all: one the move cut is dropped.
    for (auto& [number, held] : moved)
        if (held.first == 0 &&
            static_cast<int>(held.second.size()) == std::min(pageSize_, count - number * pageSize_))
            pages_[number] = std::move(held.second);
}

void PageCache::keepRun(int page) {
    if (!contains(page)) {
        pages_.clear();
        return;
    }
    int low = page;
    while (contains(low - 1))
        --low;
    int high = page;
    while (contains(high + 1))
        ++high;
    std::erase_if(pages_, [&](const auto& held) { return held.first < low || held.first > high; });
}

} // namespace db
