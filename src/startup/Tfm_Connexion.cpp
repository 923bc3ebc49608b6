/*
 * The connection dialog: the user picks a local or a remote database, with an address for remote,
 * and OK records the pick in votre_choix and closes. Only a remote pick with an address is written
 * to the settings store, under the database name "bd_Vireon"; a local pick writes nothing here.
 * The login runs it modally, then reads votre_choix and adresse(). Closing by the close box leaves
 * votre_choix as it was.
 */
#include "startup/Tfm_Connexion.h"

#include "startup/SettingsStore.h"
#include "ui/MessageBox.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

Tfm_Connexion::Tfm_Connexion(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("fm_Connexion");
    setWindowTitle("Votre connexion à la BD");

    RzRadioGroup1 = new QGroupBox("Connexion", this);
    RzRadioGroup1->setObjectName("RzRadioGroup1");
    locale_ = new QRadioButton("Locale", RzRadioGroup1);
    locale_->setObjectName("RzRadioGroup1_Locale");
    distante_ = new QRadioButton("Distante", RzRadioGroup1);
    distante_->setObjectName("RzRadioGroup1_Distante");
    choices_ = new QButtonGroup(this);
    choices_->addButton(locale_, Locale);
    choices_->addButton(distante_, Distante);
    // Remote is the first choice, and the address field starts enabled to match, since
    // RzRadioGroup1Click only runs on a click.
    distante_->setChecked(true);

    RzMaskEdit_IP = new QLineEdit(RzRadioGroup1);
    RzMaskEdit_IP->setObjectName("RzMaskEdit_IP");
    // Four groups of one digit and up to two more ('9' required, '0' optional in Qt's
    // notation), dots kept, blank positions shown as spaces: "   .   .   .   " when empty.
    RzMaskEdit_IP->setInputMask("900.900.900.900; ");

    RzButton_OK = new QPushButton("Valider", this);
    RzButton_OK->setObjectName("RzButton_OK");
    RzButton_OK->setDefault(true);

    auto* groupLayout = new QVBoxLayout(RzRadioGroup1);
    groupLayout->addWidget(locale_);
    groupLayout->addWidget(distante_);
    groupLayout->addWidget(RzMaskEdit_IP);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(RzButton_OK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzRadioGroup1);
    layout->addLayout(buttons);

    connect(choices_, &QButtonGroup::idClicked, this, [this] { RzRadioGroup1Click(); });
    connect(RzButton_OK, &QPushButton::clicked, this, [this] { RzButton_OKClick(); });
}

QString Tfm_Connexion::adresse() const {
    // With a mask, text() already leaves the blank positions out.
    const QString text = RzMaskEdit_IP->text().trimmed();
    for (const QChar c : text)
        if (c.isDigit())
            return text;
    return {};
}

void Tfm_Connexion::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // After the window is up, or the focus would go to whichever control comes first.
    QTimer::singleShot(0, this, [this] { RzMaskEdit_IP->setFocus(); });
}

void Tfm_Connexion::RzRadioGroup1Click() {
    // The address only matters for a remote connection, so it is editable only then.
    RzMaskEdit_IP->setEnabled(choices_->checkedId() == Distante);
}

void Tfm_Connexion::RzButton_OKClick() {
    if (choices_->checkedId() == Locale) {
        votre_choix = Locale;
        close();
        return;
    }
    const QString address = adresse();
    // Yes keeps the dialog open on the address; no closes it without setting votre_choix.
    if (address.isEmpty()) {
        const auto answer = ui::showMessage(this, ui::MessageKind::Confirmation,
                                            "Renseigner l'adresse IP de cette connexion",
                                            ui::MessageButton::Yes | ui::MessageButton::No);
        if (answer == ui::MessageButton::Yes) {
            RzMaskEdit_IP->setFocus();
            return;
        }
        close();
        return;
    }
    votre_choix = Distante;
    QString error;
    // A failed write is reported, but the remote choice still stands and the dialog still closes.
    if (!SettingsStore::EcrireConnexion("bd_Vireon", "Distante", address, &error))
        ui::showError(this, error);
    close();
}
