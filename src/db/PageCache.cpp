#include "db/PageCache.h"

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

} // namespace db
