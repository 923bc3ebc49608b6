/*
 * Tests the settings store behind the login dialog. Each test starts from an empty configuration
 * folder, seeds the QSettings file with the fixture helpers, calls one SettingsStore routine, and
 * checks both the values handed back and the file itself as raw() sees it. Each data-driven test
 * pairs a _data slot, which builds rows, with a slot that fetches the columns by name and type, so
 * the two must agree. Passwords are checked twice: with no keyring, where they must never reach
 * the file, and inside a private keyring session that keyring() starts by rerunning itself.
 */
#include "fixture/KeyringSession.h"
#include "fixture/SettingsFile.h"
#include "fixture/TestMain.h"

#include "data/DatabaseLogin.h"
#include "startup/SecretStore.h"
#include "startup/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

using SettingsStore::LoginValues;

namespace {

// The seven keys that a first start is expected to create. lireParametres_data deletes each in
// turn, so a key added to the login values is only covered once it is listed here.
const QStringList kNames{"Chemin",   "connexion", "adresse IP", "UTILISATEUR",
                         "PASSWORD", "PROFIL",    "MEMORISER"};

// The store as another program (or a person with an editor) sees it.
QSettings raw() {
    // A new QSettings object on each call, opened on the same organization and application pair.
    // Tests use it to get the file path and to check stored values without going through
    // SettingsStore.
    return QSettings("Vireon", "Vireon");
}

// A complete remembered login as it would sit in the file. PASSWORD is empty because the password
// is never written there, and MEMORISER is an int, which is why expected file contents go through
// asText.
QVariantMap remembered() {
    return {{"Chemin", "/srv/cabinet/vireon.fdb"},
            {"connexion", "Locale"},
            {"adresse IP", "127.0.0.1"},
            {"UTILISATEUR", "DOCTEUR"},
            {"PASSWORD", ""},
            {"PROFIL", "MEDECIN"},
            {"MEMORISER", 1}};
}

// Turns every value into its string form to match how the file contents are compared: MEMORISER 1
// becomes "1" and an empty string stays "". The map is taken by value, so the caller's copy is
// untouched.
QVariantMap asText(QVariantMap values) {
    for (auto& value : values)
        value = value.toString();
    return values;
}

} // namespace

// What the login dialog would find at its next creation.
#define READ_STORE(values)                                                                         \
    LoginValues values;                                                                            \
    do {                                                                                           \
        QString readError_;                                                                        \
        QVERIFY2(SettingsStore::LireParametres(&values, &readError_), qPrintable(readError_));     \
    } while (false)

// QtTest runs these private slots in declaration order. initTestCase() runs once first, init()
// runs before every test function, and each foo_data slot supplies the rows that foo runs once per
// row.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void lireParametres_data();
    void lireParametres();
    void lireConnexion_data();
    void lireConnexion();
    void addressStoredTrimmed_data();
    void addressStoredTrimmed();
    void profilFromPane_data();
    void profilFromPane();
    void rememberClearedKeepsProfil();
    void passwordNeverInFile();
    void databasePasswordKeepsFileOwnerOnly_data();
    void databasePasswordKeepsFileOwnerOnly();
    void storeFailure_data();
    void storeFailure();
    void noKeyringRemembersUserOnly();
    void keyring();
};

void TestSettings::initTestCase() {
    // Runs once before every test. noKeyringRemembersUserOnly relies on a SecretStore write
    // failing outside keyring(), which starts its own session.
    keepOffTheDevelopersKeyring();
}

void TestSettings::init() {
    // Both calls are needed because storeFailure leaves a plain file at configDir(), which
    // QDir::removeRecursively would not delete, while a real folder needs the recursive removal.
    QFile::remove(configDir());
    QDir(configDir()).removeRecursively();
}

void TestSettings::lireParametres_data() {
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("profil");
    QTest::addColumn<bool>("memorise");
    QTest::addColumn<QVariantMap>("after");
    QTest::addColumn<QString>("badValue");

    // After a first start, all seven keys must exist with empty text and MEMORISER must read "0",
    // so the file is never left half-made.
    const QVariantMap empty{{"Chemin", ""},      {"connexion", ""}, {"adresse IP", ""},
                            {"UTILISATEUR", ""}, {"PASSWORD", ""},  {"PROFIL", ""},
                            {"MEMORISER", "0"}};
    QTest::newRow("first start") << QVariantMap{} << ""
                                 << "" << false << empty << "";

    const QVariantMap full = remembered();
    QTest::newRow("all there, nothing changed") << full << "DOCTEUR"
                                                << "MEDECIN" << true << asText(full) << "";

    // Each row deletes one key and expects it back as "" ("0" for MEMORISER), with only the field
    // it feeds changed. For example, deleting PROFIL gives profil "" while the user stays
    // "DOCTEUR", and deleting MEMORISER makes memorise false.
    for (const QString& name : kNames) {
        QVariantMap before = full;
        before.remove(name);
        QVariantMap after = asText(full);
        after[name] = name == "MEMORISER" ? "0" : "";
        QTest::addRow("%s deleted by hand", qPrintable(name))
            << before << (name == "UTILISATEUR" ? "" : "DOCTEUR")
            << (name == "PROFIL" ? "" : "MEDECIN") << (name != "MEMORISER") << after << "";
    }

    // Any non-zero number counts as remembered, including "-1", and so does "true"; "0" and
    // "false" do not. The stored text must be left exactly as found, not rewritten as 0 or 1.
    for (const auto& [stored, memorise] : std::initializer_list<std::pair<QString, bool>>{
             {"5", true}, {"-1", true}, {"0", false}, {"true", true}, {"false", false}}) {
        QVariantMap before = full;
        before["MEMORISER"] = stored;
        QVariantMap after = asText(full);
        after["MEMORISER"] = stored;
        QTest::addRow("MEMORISER stored as %s", qPrintable(stored))
            << before << "DOCTEUR"
            << "MEDECIN" << memorise << after << "";
    }

    // A value of another type stops the routine there; what was read before it is kept.
    QVariantMap notANumber = full;
    // "oui" converts neither to a number nor to a boolean, so the routine must report an error.
    // The expected after-map is empty because the failure branch of the test never compares it.
    notANumber["MEMORISER"] = "oui";
    QTest::newRow("MEMORISER not a number") << notANumber << "DOCTEUR"
                                            << "MEDECIN" << false << QVariantMap{} << "MEMORISER";
    QVariantMap list = full;
    // profil stays "" while userName is "DOCTEUR", which pins the reading order: UTILISATEUR is
    // read before PROFIL.
    list["PROFIL"] = QStringList{"MEDECIN", "SECRETAIRE"};
    QTest::newRow("PROFIL a list") << list << "DOCTEUR"
                                   << "" << false << QVariantMap{} << "PROFIL";
}

void TestSettings::lireParametres() {
    QFETCH(QVariantMap, before);
    QFETCH(QString, userName);
    QFETCH(QString, profil);
    QFETCH(bool, memorise);
    QFETCH(QVariantMap, after);
    QFETCH(QString, badValue);
    fillStore(before);

    LoginValues values;
    QString error;
    const bool ok = SettingsStore::LireParametres(&values, &error);
    QCOMPARE(values.User_name, userName);
    QCOMPARE(values.Profil, profil);
    QCOMPARE(values.Memorise, memorise);
    QCOMPARE(values.MDP, QString()); // no keyring here, and never the file
    // An empty badValue means the row must succeed and leave exactly the expected text in the
    // file. Otherwise the error must name the key in single quotes, and the bad value must still
    // be in the file, unchanged.
    if (badValue.isEmpty()) {
        QVERIFY2(ok, qPrintable(error));
        QCOMPARE(storeContents(), after);
    } else {
        QVERIFY(!ok);
        QVERIFY2(error.contains('\'' + badValue + '\''), qPrintable(error));
        QCOMPARE(raw().value(badValue), before.value(badValue));
    }
}

void TestSettings::lireConnexion_data() {
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("path");

    // The out-parameters start as "untouched-..." so that leaving them alone shows.
    QTest::newRow("no key") << QVariantMap{} << "untouched-address"
                            << "untouched-mode"
                            << "";
    // A fully set connection is returned as stored, path included.
    QTest::newRow("remote") << QVariantMap{{"Chemin", "bd_Vireon"},
                                           {"connexion", "Distante"},
                                           {"adresse IP", "192.168.1.20"}}
                            << "192.168.1.20"
                            << "Distante"
                            << "bd_Vireon";
    // With no connection key present, the store empties all three outputs here, while the "no key"
    // row above, with an empty store, expects address and mode left alone and only the path
    // emptied.
    QTest::newRow("only the remembered login")
        << QVariantMap{{"UTILISATEUR", "SECRETAIRE"}, {"MEMORISER", 1}} << ""
        << ""
        << "";
    // Keys present but empty read back as empty strings, not as the untouched markers.
    QTest::newRow("created empty")
        << QVariantMap{{"Chemin", ""}, {"connexion", ""}, {"adresse IP", ""}} << ""
        << ""
        << "";
}

void TestSettings::lireConnexion() {
    QFETCH(QVariantMap, before);
    QFETCH(QString, address);
    QFETCH(QString, mode);
    QFETCH(QString, path);
    fillStore(before);

    QString readAddress = "untouched-address";
    QString readMode = "untouched-mode";
    QString readPath = "untouched-path";
    QString error;
    QVERIFY2(SettingsStore::LireConnexion(&readAddress, &readMode, &readPath, &error),
             qPrintable(error));
    QCOMPARE(readAddress, address);
    QCOMPARE(readMode, mode);
    QCOMPARE(readPath, path);
    QCOMPARE(storeContents(), asText(before)); // reading creates nothing
}

void TestSettings::addressStoredTrimmed_data() {
    QTest::addColumn<bool>("atLogin");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    for (bool atLogin : {false, true}) {
        const char* writer = atLogin ? "EcrireParametres" : "EcrireConnexion";
        QTest::addRow("%s, blanks around", writer) << atLogin << "  192.168.1.20 "
                                                   << "192.168.1.20";
        QTest::addRow("%s, tab and newline", writer) << atLogin << "\t10.0.0.5\n"
                                                     << "10.0.0.5";
        QTest::addRow("%s, only blanks", writer) << atLogin << "   "
                                                 << "";
        QTest::addRow("%s, clean", writer) << atLogin << "127.0.0.1"
                                           << "127.0.0.1";
    }
}

void TestSettings::addressStoredTrimmed() {
    QFETCH(bool, atLogin);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QString error;
    const bool ok = atLogin
                        ? SettingsStore::EcrireParametres("bd_Vireon", "Distante", typed,
                                                          "SECRETAIRE", "", false, &error)
                        : SettingsStore::EcrireConnexion("bd_Vireon", "Distante", typed, &error);
    QVERIFY2(ok, qPrintable(error));
    // Checks the file directly, then reads it back through LireConnexion, so trimming on read
    // alone would not pass.
    QCOMPARE(raw().value("adresse IP").toString(), stored);
    QCOMPARE(raw().value("Chemin").toString(), QString("bd_Vireon"));
    QCOMPARE(raw().value("connexion").toString(), QString("Distante"));

    QString address, mode, path;
    QVERIFY(SettingsStore::LireConnexion(&address, &mode, &path, &error));
    QCOMPARE(address, stored);
}

void TestSettings::profilFromPane_data() {
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("stored");
    // The profile is taken from the text after the first colon and trimmed; with no colon the
    // whole text is trimmed. For example, "Profil : A:B " gives "A:B".
    QTest::newRow("pane format") << "Profil : MEDECIN"
                                 << "MEDECIN";
    QTest::newRow("no colon, blanks around") << "  SECRETAIRE  "
                                             << "SECRETAIRE";
    QTest::newRow("no colon, blank inside") << " CHEF DE SERVICE "
                                            << "CHEF DE SERVICE";
    QTest::newRow("second colon kept") << "Profil : A:B "
                                       << "A:B";
    QTest::newRow("nothing after colon") << "Profil :  "
                                         << "";
    QTest::newRow("empty pane") << ""
                                << "";
}

void TestSettings::profilFromPane() {
    QFETCH(QString, pane);
    QFETCH(QString, stored);
    QString error;
    // The arguments are the user name, the password and the profile pane's text. Only the user and
    // the parsed profile are checked in the file.
    QVERIFY2(SettingsStore::EcrireMemorisation("DOCTEUR", "docteur", pane, &error),
             qPrintable(error));
    QCOMPARE(raw().value("PROFIL").toString(), stored);
    QCOMPARE(raw().value("UTILISATEUR").toString(), QString("DOCTEUR"));
    READ_STORE(next);
    QCOMPARE(next.Profil, stored);
}

void TestSettings::rememberClearedKeepsProfil() {
    // A remembered login, then a login with the remember box cleared: the dialog empties the
    // user and password boxes before the write.
    QString error;
    // The first write remembers DOCTEUR and the memorisation that follows stores PROFIL. The
    // second write, with the box cleared, must then clear the login without losing that profile.
    QVERIFY(SettingsStore::EcrireParametres("/srv/vireon.fdb", "Locale", "127.0.0.1", "DOCTEUR",
                                            "docteur", true, &error));
    QVERIFY(SettingsStore::EcrireMemorisation("DOCTEUR", "docteur", "Profil : MEDECIN", &error));
    {
        READ_STORE(before);
        QCOMPARE(before.Memorise, true);
    }

    QVERIFY(SettingsStore::EcrireParametres("/srv/vireon.fdb", "Locale", "127.0.0.1", "", "", false,
                                            &error));
    READ_STORE(next);
    QCOMPARE(next.User_name, QString());
    QCOMPARE(next.MDP, QString());
    QCOMPARE(next.Memorise, false);
    // EcrireParametres does not take a profile, so the value stored by EcrireMemorisation must
    // survive the cleared login.
    QCOMPARE(next.Profil, QString("MEDECIN"));
    QCOMPARE(raw().value("MEMORISER").toString(), QString("0"));
    QCOMPARE(raw().value("UTILISATEUR").toString(), QString());
    QCOMPARE(raw().value("PASSWORD").toString(), QString());
}

void TestSettings::passwordNeverInFile() {
    // The semicolon, the equals sign and the accented letter are characters an INI writer may
    // quote or escape, so the file is searched for plain fragments that would survive any such
    // encoding.
    const QString password = "Sésame, ouvre-toi;=42";
    QString error;
    QVERIFY(SettingsStore::EcrireParametres("/srv/vireon.fdb", "Locale", "", "DOCTEUR", password,
                                            true, &error));
    QVERIFY(SettingsStore::EcrireMemorisation("DOCTEUR", password, "Profil : MEDECIN", &error));
    QCOMPARE(raw().value("PASSWORD").toString(), QString());

    // Reads the raw bytes rather than QSettings values, so a password stored under any other key
    // would also be caught.
    QFile file(raw().fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("DOCTEUR")); // the right file
    // However QSettings escapes it, a distinctive part would still show.
    for (const char* piece : {"ouvre-toi", "ouvre", "42"})
        QVERIFY2(!bytes.contains(piece), bytes.constData());
}

// Each row's number selects a case in the switch of databasePasswordKeepsFileOwnerOnly, so the two
// lists must be changed together.
void TestSettings::databasePasswordKeepsFileOwnerOnly_data() {
    QTest::addColumn<int>("routine");
    QTest::newRow("the database login reads it") << 0;
    QTest::newRow("LireParametres") << 1;
    QTest::newRow("LireConnexion") << 2;
    QTest::newRow("EcrireConnexion") << 3;
    QTest::newRow("EcrireParametres") << 4;
    QTest::newRow("EcrireMemorisation") << 5;
}

// The database password was put in by hand, with an editor that left the file readable by
// all: whatever touches the store leaves it its user's alone.
void TestSettings::databasePasswordKeepsFileOwnerOnly() {
    QFETCH(int, routine);
    QVariantMap values = remembered();
    // A key the login routines never write. It must come back unchanged, and its presence is why
    // the file has to stay private to its owner.
    values.insert("MotDePasseBD", "Base-Secrete;42");
    fillStore(values);
    const QString path = raw().fileName();
    // Gives the file group and other read access before the routine runs, so the test fails unless
    // something actually removes those bits.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));

    QString error;
    QString address, mode, chemin;
    LoginValues read;
    bool ok = true;
    switch (routine) {
    case 0:
        // A failing QCOMPARE returns from the test here, so this row checks only that reading the
        // key keeps the permissions and the value.
        QCOMPARE(DatabaseLogin::password(), QString("Base-Secrete;42"));
        break;
    case 1:
        ok = SettingsStore::LireParametres(&read, &error);
        break;
    case 2:
        ok = SettingsStore::LireConnexion(&address, &mode, &chemin, &error);
        break;
    case 3:
        ok = SettingsStore::EcrireConnexion("bd_Vireon", "Distante", "10.0.0.5", &error);
        break;
    case 4:
        ok = SettingsStore::EcrireParametres("bd_Vireon", "Distante", "10.0.0.5", "DOCTEUR",
                                             "docteur", false, &error);
        break;
    case 5:
        ok = SettingsStore::EcrireMemorisation("DOCTEUR", "docteur", "Profil : MEDECIN", &error);
        break;
    }
    QVERIFY2(ok, qPrintable(error));
    // Any group or other bit, whether read, write or execute, fails the check. The failure message
    // prints the flags in hexadecimal.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    QVERIFY2(!(permissions & others), qPrintable(QString::number(permissions, 16)));
    QVERIFY(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // Rewriting the file must carry over keys the routines do not know about.
    QCOMPARE(raw().value("MotDePasseBD").toString(), QString("Base-Secrete;42"));
}

void TestSettings::storeFailure_data() {
    QTest::addColumn<int>("routine");
    QTest::newRow("LireParametres") << 0;
    QTest::newRow("EcrireConnexion") << 1;
    QTest::newRow("EcrireParametres") << 2;
    QTest::newRow("EcrireMemorisation") << 3;
}

void TestSettings::storeFailure() {
    QFETCH(int, routine);
    // The settings folder is a file: nothing can be written there, not even by root.
    QDir().mkpath(QFileInfo(configDir()).path());
    QFile blocker(configDir());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    QString error;
    LoginValues values;
    bool ok = true;
    switch (routine) {
    case 0:
        ok = SettingsStore::LireParametres(&values, &error);
        break;
    case 1:
        ok = SettingsStore::EcrireConnexion("bd_Vireon", "Distante", "10.0.0.5", &error);
        break;
    case 2:
        ok = SettingsStore::EcrireParametres("bd_Vireon", "Distante", "10.0.0.5", "DOCTEUR",
                                             "docteur", true, &error);
        break;
    case 3:
        ok = SettingsStore::EcrireMemorisation("DOCTEUR", "docteur", "Profil : MEDECIN", &error);
        break;
    }
    QVERIFY(!ok);
    // Every writing routine, and LireParametres too because it creates missing keys, must fail
    // with the same French message naming the file's path.
    QVERIFY2(error.startsWith("Impossible d'enregistrer les paramètres"), qPrintable(error));
    QVERIFY2(error.contains(raw().fileName()), qPrintable(error));
}

void TestSettings::noKeyringRemembersUserOnly() {
    QString error;
    // Outside a keyring session, a SecretStore write is expected to fail and to explain why.
    QVERIFY(!SecretStore().write("DOCTEUR", "docteur", &error));
    QVERIFY(!error.isEmpty());

    // Remembering still succeeds: the user name is kept, the password box will be empty.
    QVERIFY(SettingsStore::EcrireParametres("/srv/vireon.fdb", "Locale", "", "DOCTEUR", "docteur",
                                            true, &error));
    QVERIFY(SettingsStore::EcrireMemorisation("DOCTEUR", "docteur", "Profil : MEDECIN", &error));
    READ_STORE(next);
    QCOMPARE(next.User_name, QString("DOCTEUR"));
    QCOMPARE(next.MDP, QString());
    QCOMPARE(next.Memorise, true);
}

void TestSettings::keyring() {
    // In the first run this slot only starts the rerun and returns without checking anything
    // itself.
    if (!insideKeyringSession()) {
        // Run this very test again with a private keyring of its own.
        rerunInKeyringSession(this);
        return;
    }

    const SecretStore keyring;
    QString secret, error;
    // Writing and removing a probe entry shows the keyring works before the real checks, so a
    // broken session fails here rather than as a missing password later.
    QVERIFY2(keyring.write("PROBE", "x", &error), qPrintable(error));
    QVERIFY(keyring.remove("PROBE", &error));

    QVERIFY(SettingsStore::EcrireParametres("/srv/vireon.fdb", "Locale", "", "DOCTEUR", "Sésame 42",
                                            true, &error));
    QVERIFY(SettingsStore::EcrireMemorisation("DOCTEUR", "Sésame 42", "Profil : MEDECIN", &error));
    {
        READ_STORE(doctor);
        QCOMPARE(doctor.MDP, QString("Sésame 42"));
    }
    // Even with a working keyring, the file keeps an empty PASSWORD.
    QCOMPARE(raw().value("PASSWORD").toString(), QString());

    // Another user remembered: the first one's password leaves the keyring.
    QVERIFY(SettingsStore::EcrireParametres("/srv/vireon.fdb", "Locale", "", "SECRETAIRE",
                                            "secretaire", true, &error));
    // Remembering a new user removes the previous user's entry from the keyring.
    QVERIFY(!keyring.read("DOCTEUR", &secret));
    {
        READ_STORE(secretary);
        QCOMPARE(secretary.MDP, QString("secretaire"));
    }

    // Remember box cleared: nothing is left.
    QVERIFY(
        SettingsStore::EcrireParametres("/srv/vireon.fdb", "Locale", "", "", "", false, &error));
    // Clearing the box removes the remembered user's password from the keyring as well.
    QVERIFY(!keyring.read("SECRETAIRE", &secret));
    READ_STORE(nobody);
    QCOMPARE(nobody.User_name, QString());
    QCOMPARE(nobody.MDP, QString());
}

// The moc file included below is needed because TestSettings, a Q_OBJECT class, is declared in
// this .cpp file.
VIREON_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
