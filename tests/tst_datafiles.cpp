#include "fixture/TestMain.h"

#include "common/DataFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

// Where the lexicon and the article file are read and written: the user's copy, then the
// installed defaults (the first system data folder that has one), then the current directory.
class TestDataFiles : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lookUp_data();
    void lookUp();
    void userCopy_data();
    void userCopy();
    void userCopyKeptOnceMade();
    void userFolderBlocked();

private:
    QString folder(const QString& place) const;
    void put(const QString& place, const QString& name);
    static QString contents(const QString& path);

    std::unique_ptr<QTemporaryDir> root_;
    QString before_;
};

// Places: "user" (XDG_DATA_HOME/Vireon), "local" and "system" (the two XDG_DATA_DIRS, in
// that order, each with its vireon folder) and "current" (the working directory).
QString TestDataFiles::folder(const QString& place) const {
    if (place == "user")
        return root_->filePath("home/Vireon");
    if (place == "local" || place == "system")
        return root_->filePath(place + "/vireon");
    return root_->filePath("current");
}

void TestDataFiles::put(const QString& place, const QString& name) {
    QVERIFY(QDir().mkpath(folder(place)));
    QFile file(QDir(folder(place)).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(place.toUtf8());
}

QString TestDataFiles::contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestDataFiles::init() {
    root_ = std::make_unique<QTemporaryDir>();
    qputenv("XDG_DATA_HOME", root_->filePath("home").toUtf8());
    qputenv("XDG_DATA_DIRS", (root_->filePath("local") + ":" + root_->filePath("system")).toUtf8());
    QVERIFY(QDir().mkpath(folder("current")));
    before_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder("current")));
}

void TestDataFiles::cleanup() {
    QDir::setCurrent(before_);
    root_.reset();
}

void TestDataFiles::lookUp_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("read");

    QTest::newRow("everywhere") << QStringList{"user", "local", "system", "current"} << "user";
    QTest::newRow("installed and current") << QStringList{"system", "current"} << "system";
    QTest::newRow("first system folder") << QStringList{"local", "system", "current"} << "local";
    QTest::newRow("current only") << QStringList{"current"} << "current";
    QTest::newRow("user and current") << QStringList{"user", "current"} << "user";
    QTest::newRow("nowhere") << QStringList{} << "";
}

void TestDataFiles::lookUp() {
    QFETCH(QStringList, present);
    QFETCH(QString, read);
    for (const QString& place : present)
        put(place, "ExamenClinique.txt");
    const QString path = DataFiles::lookUp("ExamenClinique.txt");
    QCOMPARE(contents(path), read);
    if (read.isEmpty())
        QCOMPARE(path, QDir(folder("user")).filePath("ExamenClinique.txt"));
    // Another file's copies do not stand in for this one.
    put("current", "Vireon.ini");
    QCOMPARE(DataFiles::lookUp("ExamenClinique.txt"), path);
}

void TestDataFiles::userCopy_data() {
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("seeded");

    QTest::newRow("from the installed default") << QStringList{"system", "current"} << "system";
    QTest::newRow("from the current directory") << QStringList{"current"} << "current";
    QTest::newRow("already the user's") << QStringList{"user", "system"} << "user";
    QTest::newRow("nowhere") << QStringList{} << "";
}

void TestDataFiles::userCopy() {
    QFETCH(QStringList, present);
    QFETCH(QString, seeded);
    for (const QString& place : present) {
        put(place, "Vireon.ini");
        // As a package installs it.
        if (place == "system")
            QFile::setPermissions(QDir(folder(place)).filePath("Vireon.ini"),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    const QString path = DataFiles::userCopy("Vireon.ini");
    QCOMPARE(path, QDir(folder("user")).filePath("Vireon.ini"));
    QCOMPARE(contents(path), seeded);
    QCOMPARE(DataFiles::lookUp("Vireon.ini"), path);

    // The user changes his copy; the copy it came from stays as it was.
    QFile mine(path);
    QVERIFY2(mine.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(mine.errorString()));
    mine.write("changed");
    mine.close();
    for (const QString& place : present)
        if (place != "user")
            QCOMPARE(contents(QDir(folder(place)).filePath("Vireon.ini")), place);
}

void TestDataFiles::userCopyKeptOnceMade() {
    put("current", "Vireon.ini");
    const QString path = DataFiles::userCopy("Vireon.ini");
    QCOMPARE(contents(path), QString("current"));
    // A default installed afterwards does not replace what the user has.
    put("system", "Vireon.ini");
    QCOMPARE(DataFiles::userCopy("Vireon.ini"), path);
    QCOMPARE(contents(path), QString("current"));
}

void TestDataFiles::userFolderBlocked() {
    // A file where the user's data folder should be: nothing can be made there, and the
    // copy that is read is still read.
    QFile blocker(root_->filePath("home"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    put("system", "Vireon.ini");
    QCOMPARE(contents(DataFiles::userCopy("Vireon.ini")), QString("system"));
}

VIREON_TEST_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
