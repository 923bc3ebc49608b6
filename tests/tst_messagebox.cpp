/*
 * Tests ui::showError and ui::showMessage by answering the real modal boxes they open. A
 * ModalAnswerer either presses a button chosen by its text (answer) or hands the modal widget to a
 * callback (act). inspect() queues a callback that copies the box's title, text, icon, text
 * format, modality and sorted button texts into a Shown, and then runs a follow-up that has to
 * close the box. Tests check pending() is zero, so that every queued answer was used, and compare
 * seen() entries written as "title|text".
 */
#include "fixture/ModalAnswerer.h"
#include "fixture/TestMain.h"

#include "common/Text.h"
#include "ui/MessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>

using ui::MessageButton;
using ui::MessageButtons;
using ui::MessageKind;

// Registered so these enums and flags can be columns in the data functions and be read back with
// QFETCH.
Q_DECLARE_METATYPE(MessageKind)
Q_DECLARE_METATYPE(MessageButton)
Q_DECLARE_METATYPE(MessageButtons)

namespace {

// What a box showed, read from the real widget before it is answered.
struct Shown {
    QString title;
    QString text;
    // The defaults are the values of a box that was never inspected, so a missed box fails the
    // comparisons instead of passing them.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    bool modal = false;
};

// The Shown must outlive the box, since the callback writes to it through the captured pointer;
// then must dismiss the box.
void inspect(ModalAnswerer& answerer, Shown* shown, std::function<void(QMessageBox*)> then) {
    answerer.act([shown, then](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) {
            modal->close(); // not ours: let the test fail instead of hanging
            return;
        }
        shown->title = box->windowTitle();
        shown->text = box->text();
        shown->icon = box->icon();
        shown->format = box->textFormat();
        shown->modal = box->isModal();
        for (auto* button : box->buttons())
            shown->buttons << button->text();
        // Sorted so the checks do not depend on the order of the buttons on screen; '&' sorts
        // before letters, which puts "&Non" before "&Oui" and "Annuler".
        shown->buttons.sort();
        then(box);
    });
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    void errorBoxFullStop_data();
    void errorBoxFullStop();
    void errorBox();
    void kinds_data();
    void kinds();
    void pressedButton_data();
    void pressedButton();
    void keys_data();
    void keys();
    void refusalDetailsOnDemand();
};

void TestMessageBox::errorBoxFullStop_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // A full stop is added unless the text already ends with one, even after "!", "?" or "…";
    // empty text becomes ".".
    QTest::newRow("no stop") << "Le champ 'NOM' doit avoir une valeur"
                             << "Le champ 'NOM' doit avoir une valeur.";
    QTest::newRow("has stop") << "Opération refusée."
                              << "Opération refusée.";
    QTest::newRow("stop inside only") << "Version 3.0 refusée"
                                      << "Version 3.0 refusée.";
    QTest::newRow("exclamation") << "Impossible !"
                                 << "Impossible !.";
    QTest::newRow("question") << "Pourquoi ?"
                              << "Pourquoi ?.";
    QTest::newRow("ellipsis") << "Patientez…"
                              << "Patientez….";
    QTest::newRow("several lines") << "violation of FOREIGN KEY constraint \"FK_X\"\nForeign key "
                                      "references are present for the record"
                                   << "violation of FOREIGN KEY constraint \"FK_X\"\nForeign key "
                                      "references are present for the record.";
    QTest::newRow("empty") << ""
                           << ".";
}

void TestMessageBox::errorBoxFullStop() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ModalAnswerer answerer;
    // Presses the button labelled "OK" on the next box shown.
    answerer.answer("OK");
    ui::showError(nullptr, text);
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen(), QStringList{"Vireon|" + shown});
}

void TestMessageBox::errorBox() {
    QWidget window;
    window.show();
    ModalAnswerer answerer;
    Shown shown;
    QWidget* parent = nullptr;
    // The parent is read while the box is open, to check that it is the window passed in.
    inspect(answerer, &shown, [&parent](QMessageBox* box) {
        parent = box->parentWidget();
        ModalAnswerer::click(box, "OK");
    });
    // A database refusal may quote SQL with '<': it is shown as it is, not as markup.
    ui::showError(&window, "arithmetic exception <b>a < b</b>");
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(shown.title, QString("Vireon"));
    QCOMPARE(shown.text, QString("arithmetic exception <b>a < b</b>."));
    QCOMPARE(shown.icon, QMessageBox::Critical);
    // Plain text format is what keeps the "<b>" above from being read as markup.
    QCOMPARE(shown.format, Qt::PlainText);
    QCOMPARE(shown.buttons, QStringList{"OK"});
    QVERIFY(shown.modal);
    QCOMPARE(parent, &window);
}

void TestMessageBox::kinds_data() {
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QMessageBox::Icon>("icon");
    // Each kind gives its own title and icon; Plain keeps the application title and shows no icon.
    QTest::newRow("warning") << MessageKind::Warning << "Avertissement" << QMessageBox::Warning;
    QTest::newRow("error") << MessageKind::Error << "Erreur" << QMessageBox::Critical;
    QTest::newRow("information") << MessageKind::Information << "Informations"
                                 << QMessageBox::Information;
    QTest::newRow("confirmation") << MessageKind::Confirmation << "Confirmer"
                                  << QMessageBox::Question;
    QTest::newRow("plain") << MessageKind::Plain << "Vireon" << QMessageBox::NoIcon;
}

void TestMessageBox::kinds() {
    QFETCH(MessageKind, kind);
    QFETCH(QString, title);
    QFETCH(QMessageBox::Icon, icon);
    ModalAnswerer answerer;
    Shown shown;
    inspect(answerer, &shown, [](QMessageBox* box) { ModalAnswerer::click(box, "OK"); });
    const MessageButton pressed =
        ui::showMessage(nullptr, kind, "Voulez-vous quitter Vireon ?", MessageButton::Ok);
    QCOMPARE(pressed, MessageButton::Ok);
    QCOMPARE(shown.title, title);
    QCOMPARE(shown.icon, icon);
    QCOMPARE(shown.text, QString("Voulez-vous quitter Vireon ?")); // no full stop added here
    QVERIFY(shown.modal);
}

void TestMessageBox::pressedButton_data() {
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("press");
    QTest::addColumn<MessageButton>("expected");
    // Combinations of flags offered by a single call.
    const MessageButtons yesNo = MessageButton::Yes | MessageButton::No;
    const MessageButtons yesNoCancel = yesNo | MessageButton::Cancel;
    const MessageButtons okCancel = MessageButton::Ok | MessageButton::Cancel;
    QTest::newRow("yes") << yesNo << QStringList{"&Non", "&Oui"} << "Oui" << MessageButton::Yes;
    QTest::newRow("no") << yesNo << QStringList{"&Non", "&Oui"} << "Non" << MessageButton::No;
    // The shown texts carry their '&' mnemonic, while the text to press is given without it.
    QTest::newRow("cancel of three") << yesNoCancel << QStringList{"&Non", "&Oui", "Annuler"}
                                     << "Annuler" << MessageButton::Cancel;
    QTest::newRow("ok") << okCancel << QStringList{"Annuler", "OK"} << "OK" << MessageButton::Ok;
    QTest::newRow("cancel") << okCancel << QStringList{"Annuler", "OK"} << "Annuler"
                            << MessageButton::Cancel;
    QTest::newRow("close") << MessageButtons(MessageButton::Close) << QStringList{"&Fermer"}
                           << "Fermer" << MessageButton::Close;
}

void TestMessageBox::pressedButton() {
    QFETCH(MessageButtons, buttons);
    QFETCH(QStringList, texts);
    QFETCH(QString, press);
    QFETCH(MessageButton, expected);
    ModalAnswerer answerer;
    Shown shown;
    inspect(answerer, &shown, [press](QMessageBox* box) { ModalAnswerer::click(box, press); });
    QCOMPARE(ui::showMessage(nullptr, MessageKind::Confirmation, "Supprimer ?", buttons), expected);
    QCOMPARE(shown.buttons, texts);
}

void TestMessageBox::keys_data() {
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<MessageButton>("expected");
    const MessageButtons yesNo = MessageButton::Yes | MessageButton::No;
    const MessageButtons okCancel = MessageButton::Ok | MessageButton::Cancel;
    // Escape picks No over Close when both exist, and Cancel whenever it is offered; a lone Ok or
    // Close is its own escape.
    QTest::newRow("escape yes/no") << yesNo << int(Qt::Key_Escape) << MessageButton::No;
    QTest::newRow("escape yes/no/cancel")
        << (yesNo | MessageButton::Cancel) << int(Qt::Key_Escape) << MessageButton::Cancel;
    QTest::newRow("escape ok/cancel") << okCancel << int(Qt::Key_Escape) << MessageButton::Cancel;
    QTest::newRow("escape ok") << MessageButtons(MessageButton::Ok) << int(Qt::Key_Escape)
                               << MessageButton::Ok;
    QTest::newRow("escape close") << MessageButtons(MessageButton::Close) << int(Qt::Key_Escape)
                                  << MessageButton::Close;
    QTest::newRow("escape yes/no/close")
        << (yesNo | MessageButton::Close) << int(Qt::Key_Escape) << MessageButton::No;
    // Return presses the default button, Yes or Ok in these sets.
    QTest::newRow("return yes/no") << yesNo << int(Qt::Key_Return) << MessageButton::Yes;
    QTest::newRow("return ok/cancel") << okCancel << int(Qt::Key_Return) << MessageButton::Ok;
}

void TestMessageBox::keys() {
    QFETCH(MessageButtons, buttons);
    QFETCH(int, key);
    QFETCH(MessageButton, expected);
    ModalAnswerer answerer;
    // The key goes to the modal box itself, with no button aimed at.
    answerer.act([key](QWidget* modal) { QTest::keyClick(modal, Qt::Key(key)); });
    QCOMPARE(ui::showMessage(nullptr, MessageKind::Confirmation, "Continuer ?", buttons), expected);
    QCOMPARE(answerer.pending(), 0);
}

// A translated refusal shows its sentence; Firebird's text waits behind "Détails" for support,
// and asking for it keeps the box open with both.
void TestMessageBox::refusalDetailsOnDemand() {
    const QString firebird = "violation of FOREIGN KEY constraint \"FK_CONSULTATION_PATIENT\"";
    ModalAnswerer answerer;
    Shown first;
    Shown second;
    QString informative;
    // The callbacks are queued in order: the first box is answered with "Détails", the second
    // callback takes the box shown after that.
    inspect(answerer, &first, [](QMessageBox* box) { ModalAnswerer::click(box, "Détails"); });
    inspect(answerer, &second, [&informative](QMessageBox* box) {
        informative = box->informativeText();
        ModalAnswerer::click(box, "OK");
    });
    ui::showError(nullptr, Text::withDetails("Ce patient a des consultations", firebird));
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(first.text, QString("Ce patient a des consultations."));
    // Before the details are asked for, the box offers them next to OK; afterwards only OK
    // remains.
    QCOMPARE(first.buttons, (QStringList{"&Détails", "OK"}));
    QCOMPARE(second.text, first.text);
    QCOMPARE(second.buttons, QStringList{"OK"});
    // The database's text is shown as it is, with no full stop added.
    QCOMPARE(informative, firebird);
}

VIREON_TEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
