#include "fixture/TestMain.h"

#include "db/PageCache.h"

using db::PageCache;

namespace {

constexpr int kPageSize = 3;

// A page whose rows hold their own index, rows short of a full page.
PageCache::Page makePage(int page, int rows = kPageSize) {
    PageCache::Page result;
    for (int i = 0; i < rows; ++i)
        result.push_back({page * kPageSize + i});
    return result;
}

QList<int> held(const PageCache& cache) {
    QList<int> pages;
    for (int page = 0; page < 100; ++page)
        if (cache.contains(page))
            pages << page;
    return pages;
}

} // namespace

class TestPageCache : public QObject {
    Q_OBJECT
private slots:
    void rowLookup_data();
    void rowLookup();
    void eviction_data();
    void eviction();
    void scrollingKeepsThePagesAroundTheCurrentOne();
    void rowsStayPutWhileOtherPagesComeAndGo();
    void clearForgetsEverything();
};

void TestPageCache::rowLookup_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QVariant>("expected"); // invalid: a miss

    QTest::newRow("first row of a held page") << 0 << QVariant(0);
    QTest::newRow("last row of a held page") << 2 << QVariant(2);
    QTest::newRow("page not held") << 3 << QVariant();
    QTest::newRow("row of a short page") << 7 << QVariant(7);
    QTest::newRow("past the end of a short page") << 8 << QVariant();
    QTest::newRow("before the first row") << -1 << QVariant();
    QTest::newRow("far beyond") << 300 << QVariant();
}

void TestPageCache::rowLookup() {
    QFETCH(int, index);
    QFETCH(QVariant, expected);
    PageCache cache(kPageSize, 10);
    cache.put(0, makePage(0), 0);
    cache.put(2, makePage(2, 2), 0); // a row deleted elsewhere since the count

    const PageCache::Row* row = cache.row(index);
    QCOMPARE(row != nullptr, expected.isValid());
    if (row)
        QCOMPARE(row->front(), expected);
}

void TestPageCache::eviction_data() {
    QTest::addColumn<QList<int>>("pages"); // held before, at most three
    QTest::addColumn<int>("inUse");
    QTest::addColumn<int>("added");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("under the limit nothing goes")
        << QList<int>{0, 5} << 0 << 9 << QList<int>{0, 5, 9};
    QTest::newRow("farthest below goes") << QList<int>{0, 1, 2} << 2 << 3 << QList<int>{1, 2, 3};
    QTest::newRow("farthest above goes") << QList<int>{5, 6, 7} << 5 << 4 << QList<int>{4, 5, 6};
    QTest::newRow("in use in the middle") << QList<int>{1, 4, 9} << 5 << 6 << QList<int>{4, 6, 9};
    QTest::newRow("a page put far from the one in use")
        << QList<int>{0, 1, 2} << 0 << 9 << QList<int>{0, 1, 9};
    QTest::newRow("of two equally far, the lower goes")
        << QList<int>{0, 2, 4} << 2 << 3 << QList<int>{2, 3, 4};
    QTest::newRow("in use far from every held page")
        << QList<int>{10, 20, 30} << 0 << 1 << QList<int>{1, 10, 20};
    QTest::newRow("a page already held is replaced, nothing goes")
        << QList<int>{0, 1, 2} << 0 << 2 << QList<int>{0, 1, 2};
}

void TestPageCache::eviction() {
    QFETCH(QList<int>, pages);
    QFETCH(int, inUse);
    QFETCH(int, added);
    QFETCH(QList<int>, expected);
    PageCache cache(kPageSize, 3);
    for (int page : pages)
        cache.put(page, makePage(page), page);

    cache.put(added, makePage(added, 1), inUse);
    QCOMPARE(held(cache), expected);
    QCOMPARE(cache.heldPages(), static_cast<int>(expected.size()));
    // The page put is the one held now, even when it replaced another.
    QCOMPARE(cache.page(added)->size(), size_t(1));
}

void TestPageCache::scrollingKeepsThePagesAroundTheCurrentOne() {
    PageCache cache(kPageSize, 4);
    // Down to page 20, reading each page as the current record reaches it...
    for (int page = 0; page <= 20; ++page)
        cache.put(page, makePage(page), page);
    QCOMPARE(held(cache), (QList<int>{17, 18, 19, 20}));
    // ...then back up from page 20: what is behind goes first.
    for (int page = 16; page >= 12; --page)
        cache.put(page, makePage(page), page);
    QCOMPARE(held(cache), (QList<int>{12, 13, 14, 15}));
    // A jump to the end keeps the pages nearest to it.
    cache.put(40, makePage(40), 40);
    QCOMPARE(held(cache), (QList<int>{13, 14, 15, 40}));
}

void TestPageCache::rowsStayPutWhileOtherPagesComeAndGo() {
    // A data set holds a row while it reads other pages (a looked-up name, a locate).
    PageCache cache(kPageSize, 3);
    cache.put(5, makePage(5), 5);
    const PageCache::Row* row = cache.row(16);
    QVERIFY(row);
    for (int page = 0; page < 30; ++page)
        if (page != 5)
            cache.put(page, makePage(page), 5);
    QCOMPARE(cache.row(16), row);
    QCOMPARE(row->front(), QVariant(16));
}

void TestPageCache::clearForgetsEverything() {
    PageCache cache(kPageSize, 3);
    cache.put(0, makePage(0), 0);
    cache.put(1, makePage(1), 0);
    cache.clear();
    QCOMPARE(cache.heldPages(), 0);
    QVERIFY(!cache.row(0));
    QVERIFY(!cache.page(1));
    // Full room again: three pages, none pushed out.
    for (int page : {7, 8, 9})
        cache.put(page, makePage(page), 7);
    QCOMPARE(held(cache), (QList<int>{7, 8, 9}));
}

VIREON_TEST_MAIN(TestPageCache)
#include "tst_pagecache.moc"
