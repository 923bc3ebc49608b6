/*
 * Drives the connection-choice dialog Tfm_Connexion with simulated clicks and keystrokes, and
 * checks what it returns and what it stores. Before each test, init empties the settings
 * directory. Each test then shows a fresh dialog, waits until it is active, and finds its radio
 * buttons, masked address field and OK button by object name. The checks cover the choice code
 * votre_choix (0 when opened, closed or refused, 1 for local, 2 for remote), the address from
 * adresse(), and what storeContents() reports as written. For the prompt raised on an empty
 * address, a ModalAnswerer is given its answer before the click that opens it.
 */
#include "fixture/ModalAnswerer.h"
#include "fixture/SettingsFile.h"
#include "fixture/TestMain.h"

#include "startup/Tfm_Connexion.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Returns null after a warning that names the missing widget. Callers use the result at once, so
// that warning is what identifies a renamed widget in the output.
template <typename T> T* child(QWidget* window, const char* name) {
    auto* widget = window->findChild<T*>(name);
    if (!widget)
        qWarning("no %s", name);
    return widget;
}

} // namespace

class TestConnexion : public QObject {
    Q_OBJECT
private slots:
    void init();

    void opensOnRemoteWithFocusInAddress();
    void localGreysAddressAndKeepsIt();
    void remoteStoresTrimmedAddress_data();
    void remoteStoresTrimmedAddress();
    void localStoresNothing();
    void emptyAddressAsks();
    void closeBoxStoresNothing();

private:
    void choose(Tfm_Connexion& dialog, const char* radio);
    void valider(Tfm_Connexion& dialog);
};

// QtTest runs this before every test function, so storeContents() only ever sees what the current
// test's dialog wrote.
void TestConnexion::init() {
    QDir(configDir()).removeRecursively();
}

void TestConnexion::choose(Tfm_Connexion& dialog, const char* radio) {
    // On the button's mark: a radio button takes clicks on its mark and text only.
    auto* button = child<QRadioButton>(&dialog, radio);
    // The x offset of 6 pixels lands on the indicator, and the y offset is mid-height: a
    // 20-pixel-high button is clicked at (6, 10).
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void TestConnexion::valider(Tfm_Connexion& dialog) {
    // The OK click either closes the dialog or raises the confirmation prompt, which
    // emptyAddressAsks exercises.
    QTest::mouseClick(child<QPushButton>(&dialog, "RzButton_OK"), Qt::LeftButton);
}

void TestConnexion::opensOnRemoteWithFocusInAddress() {
    Tfm_Connexion dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Votre connexion à la BD"));
    QVERIFY(child<QRadioButton>(&dialog, "RzRadioGroup1_Distante")->isChecked());
    auto* address = child<QLineEdit>(&dialog, "RzMaskEdit_IP");
    QVERIFY(address->isEnabled());
    // Focus can settle after activation, so this polls until the field has it instead of reading
    // it once.
    QTRY_COMPARE(dialog.focusWidget(), address);
    // The untouched mask shows four groups of three blanks joined by dots, which is fifteen
    // characters.
    QCOMPARE(address->displayText(), QString("   .   .   .   "));
    QCOMPARE(dialog.votre_choix, 0);
}

void TestConnexion::localGreysAddressAndKeepsIt() {
    Tfm_Connexion dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* address = child<QLineEdit>(&dialog, "RzMaskEdit_IP");
    address->setFocus();
    // Typing must start at the mask's first position, or the keystrokes would fill groups from
    // wherever the cursor sits.
    address->home(false);
    QTest::keyClicks(address, "192.168.1.20");

    choose(dialog, "RzRadioGroup1_Locale");
    QVERIFY(!address->isEnabled());
    choose(dialog, "RzRadioGroup1_Distante");
    QVERIFY(address->isEnabled());
    // The address survives being disabled and re-enabled, and adresse() returns it without the
    // mask's blanks.
    QCOMPARE(dialog.adresse(), QString("192.168.1.20"));
}

void TestConnexion::remoteStoresTrimmedAddress_data() {
    // typed is the keystrokes, shown is the masked text on screen, and stored is what adresse()
    // and the settings must hold.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::newRow("full") << "192.168.100.200"
                          << "192.168.100.200"
                          << "192.168.100.200";
    // Short groups leave blank positions on screen; the address has none.
    QTest::newRow("short groups") << "10.0.0.1"
                                  << "10 .0  .0  .1  "
                                  << "10.0.0.1";
}

void TestConnexion::remoteStoresTrimmedAddress() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    Tfm_Connexion dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* address = child<QLineEdit>(&dialog, "RzMaskEdit_IP");
    address->setFocus();
    address->home(false);
    QTest::keyClicks(address, typed);
    QCOMPARE(address->displayText(), shown);

    valider(dialog);
    QVERIFY(!dialog.isVisible());
    // A remote choice confirmed with a non-empty address gives code 2 and closes the dialog.
    QCOMPARE(dialog.votre_choix, 2);
    QCOMPARE(dialog.adresse(), stored);
    // Only a remote choice writes settings: the path key, the connection kind and the address.
    const QVariantMap expected{
        {"Chemin", "bd_Vireon"}, {"connexion", "Distante"}, {"adresse IP", stored}};
    QCOMPARE(storeContents(), expected);
}

void TestConnexion::localStoresNothing() {
    Tfm_Connexion dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClicks(child<QLineEdit>(&dialog, "RzMaskEdit_IP"), "10.1.1.1");
    choose(dialog, "RzRadioGroup1_Locale");
    valider(dialog);
    QVERIFY(!dialog.isVisible());
    // Code 1 is the local choice; the address typed before switching is neither checked nor
    // stored.
    QCOMPARE(dialog.votre_choix, 1);
    QCOMPARE(storeContents(), QVariantMap());
}

void TestConnexion::emptyAddressAsks() {
    Tfm_Connexion dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* address = child<QLineEdit>(&dialog, "RzMaskEdit_IP");
    // A field with only blanks and dots counts as empty.
    QTest::keyClicks(address, "...");

    // The prompt is modal and would block the click, so its answer is set up before valider.
    ModalAnswerer answerer;
    answerer.answer("Oui");
    valider(dialog);
    QCOMPARE(answerer.seen(), QStringList{"Confirmer|Renseigner l'adresse IP de cette connexion"});
    // "Oui" keeps the dialog open and puts focus back in the address field for it to be filled.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.focusWidget(), address);

    // "Non" closes the dialog as if nothing was chosen: code 0, no address and an empty store.
    answerer.answer("Non");
    valider(dialog);
    QCOMPARE(answerer.seen().size(), 2);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.votre_choix, 0);
    QCOMPARE(dialog.adresse(), QString());
    QCOMPARE(storeContents(), QVariantMap());
}

void TestConnexion::closeBoxStoresNothing() {
    Tfm_Connexion dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClicks(child<QLineEdit>(&dialog, "RzMaskEdit_IP"), "10.1.1.1");
    // The close box is accepted, yet it keeps code 0 and writes nothing, even with an address
    // typed.
    QVERIFY(dialog.close());
    QCOMPARE(dialog.votre_choix, 0);
    QCOMPARE(storeContents(), QVariantMap());
}

VIREON_TEST_MAIN(TestConnexion)
#include "tst_connexion.moc"
