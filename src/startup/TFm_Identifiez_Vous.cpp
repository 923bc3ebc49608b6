#include "startup/TFm_Identifiez_Vous.h"

#include "common/PasswordHash.h"
#include "data/BillingQueries.h"
#include "data/DatabaseAccounts.h"
#include "data/DatabaseLogin.h"
#include "data/JournalQueries.h"
#include "data/PatientQueries.h"
#include "data/Tdm_Medic.h"
#include "data/UserQueries.h"
#include "db/DataSet.h"
#include "startup/SettingsStore.h"
#include "startup/Tfm_Connexion.h"
#include "ui/MessageBox.h"
#include "ui/PasswordPrompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kLocale = QStringLiteral("Locale");
const QString kDistante = QStringLiteral("Distante");

// A drop-down list that says when its list closes, however it closes.
class UserComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> closedUp;

    void hidePopup() override {
        QComboBox::hidePopup();
        if (closedUp)
            closedUp();
    }
};

bool isLocalAddress(const QString& address) {
    return address == QLatin1String("127.0.0.1") || address == QLatin1String("localhost") ||
           address.isEmpty();
}

} // namespace

TFm_Identifiez_Vous::TFm_Identifiez_Vous(Tdm_Medic* module, QWidget* parent)
    : ui::Window<QDialog>(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowCloseButtonHint)
    , dm_(module) {
    setObjectName("Fm_Identifiez_Vous");
    setWindowTitle("Identification");
    activateAfterShow();

    auto* bienvenue = new QLabel("Bienvenue !", this);
    QFont bold = bienvenue->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    bienvenue->setFont(bold);
    auto* consigne = new QLabel("Choisissez un utilisateur et saisissez son mot de passe. ", this);

    auto* combo = new UserComboBox(this);
    RzComboBox_User = combo;
    RzComboBox_User->setObjectName("RzComboBox_User");
    RzComboBox_User->setEditable(false);
    RzComboBox_User->addItem("<UTILISATEUR>");
    RzComboBox_User->setMinimumContentsLength(24);

    RzEdit_MotdePasse = new QLineEdit(this);
    RzEdit_MotdePasse->setObjectName("RzEdit_MotdePasse");
    RzEdit_MotdePasse->setEchoMode(QLineEdit::Password);
    RzEdit_MotdePasse->setStyleSheet("lineedit-password-character: 42"); // '*'
    RzEdit_MotdePasse->setContextMenuPolicy(Qt::NoContextMenu);

    RzCheckBox_Memo = new QCheckBox("Mémoriser vos paramètres de connexion", this);
    RzCheckBox_Memo->setObjectName("RzCheckBox_Memo");
    RzCheckBox_Memo->setChecked(true);

    BOK = new QPushButton("OK", this);
    BOK->setObjectName("BOK");
    BOK->setDefault(true);
    BOK->setEnabled(false);
    BitBtn1 = new QPushButton("&Fermer", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setAutoDefault(false);

    auto* statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    RzStatusPane_Profil = new QLabel("Profil", statusBar);
    RzStatusPane_Profil->setObjectName("RzStatusPane_Profil");
    statusBar->addWidget(RzStatusPane_Profil, 1);

    auto* form = new QFormLayout;
    form->addRow("Utilisateur", RzComboBox_User);
    form->addRow("Mot de passe", RzEdit_MotdePasse);
    form->addRow(QString(), RzCheckBox_Memo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BOK);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bienvenue);
    layout->addWidget(consigne);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(statusBar);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(RzComboBox_User, &QComboBox::activated, this, [this] { RzComboBox_UserSelect(); });
    combo->closedUp = [this] { RzComboBox_UserCloseUp(); };
    RzComboBox_User->installEventFilter(this);
    connect(RzEdit_MotdePasse, &QLineEdit::textChanged, this,
            [this] { RzEdit_MotdePasseChange(); });
    connect(RzCheckBox_Memo, &QCheckBox::clicked, this, [this] { RzCheckBox_MemoClick(); });
    connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });

    chooseDatabaseFile = [this] {
        QFileDialog RzOpenDialog_fdb(this);
        RzOpenDialog_fdb.setObjectName("RzOpenDialog_fdb");
        RzOpenDialog_fdb.setNameFilter("BD Firebird (*.FDB *.fdb)");
        RzOpenDialog_fdb.setDefaultSuffix("FDB");
        RzOpenDialog_fdb.setFileMode(QFileDialog::ExistingFile);
        RzOpenDialog_fdb.setAcceptMode(QFileDialog::AcceptOpen);
        if (RzOpenDialog_fdb.exec() != QDialog::Accepted)
            return QString();
        return RzOpenDialog_fdb.selectedFiles().value(0);
    };

    chooseNewPassword = [this](QString* password) {
        ui::showMessage(this, ui::MessageKind::Information,
                        "Votre mot de passe a été donné par l'administrateur : choisissez le "
                        "vôtre.",
                        ui::MessageButton::Ok);
        return ui::askNewPassword(this, password);
    };

    LireParametres();
}

TFm_Identifiez_Vous::~TFm_Identifiez_Vous() = default;

void TFm_Identifiez_Vous::LireParametres() {
    SettingsStore::LoginValues values;
    QString error;
    const bool ok = SettingsStore::LireParametres(&values, &error);
    // What was read before a failure still counts.
    User_name = values.User_name;
    MDP = values.MDP;
    Profil = values.Profil;
    Memorise = values.Memorise;
    if (!ok)
        ui::showError(this, error);
}

QString TFm_Identifiez_Vous::AdresseLocale() {
    // Always the loopback address rather than the first network address: a stable choice
    // that keeps a local workstation local (its file opens in this process) instead of
    // turning it into a remote client of its own network address after the first login.
    return QStringLiteral("127.0.0.1");
}

// --- first activation ------------------------------------------------------------------

// A user who knows his password types it at once, while the connection opens and the users
// are read: his keys go to the password field and stay there.
void TFm_Identifiez_Vous::FormShow() {
    RzEdit_MotdePasse->setFocus();
    typedEarly_ = false;
    typing_ =
        connect(RzEdit_MotdePasse, &QLineEdit::textEdited, this, [this] { typedEarly_ = true; });
}

void TFm_Identifiez_Vous::FormActivate() {
    openAndListUsers();
    disconnect(typing_);
    emit activationFinished();
}

void TFm_Identifiez_Vous::askConnection() {
    Tfm_Connexion fm_Connexion(this);
    fm_Connexion.exec();
    mon_choix = static_cast<quint8>(fm_Connexion.votre_choix);
    adresse_IP = fm_Connexion.adresse();
}

bool TFm_Identifiez_Vous::openConnection() {
    return dm_->con_vireon->open();
}

bool TFm_Identifiez_Vous::openLocalConnection() {
    db::Connection* con = dm_->con_vireon;
    con->setDatabase(chemin_bd);
    return con->openLocal();
}

void TFm_Identifiez_Vous::openAndListUsers() {
    db::Connection* con = dm_->con_vireon;

    mon_choix = 0;
    QString path;
    QString error;
    if (!SettingsStore::LireConnexion(&adresse_IP, &cc, &path, &error))
        ui::showError(this, error);
    chemin_bd = path;
    con->setDatabase(chemin_bd);

    if (cc == kLocale) {
        adresse_IP = AdresseLocale();
        // Through this machine's server when one answers, else the file in this process. A
        // database that is neither a file here nor the server's is asked for again; a file
        // that fails to open says why when the users are listed.
        if (!openLocalConnection() && !QFileInfo(chemin_bd).isFile())
            cc.clear();
    }

    if (cc.isEmpty())
        askConnection();

    if (cc == kDistante) {
        con->setServer(adresse_IP.trimmed());
        con->setDatabase(chemin_bd);
        if (!openConnection()) {
            ui::showMessage(this, ui::MessageKind::Plain,
                            QStringLiteral("Le poste [%1] ne répond pas").arg(adresse_IP),
                            ui::MessageButton::Ok);
            const auto answer =
                ui::showMessage(this, ui::MessageKind::Confirmation,
                                "Voulez-vous redéfinir les paramètres de votre connexion",
                                ui::MessageButton::Yes | ui::MessageButton::No);
            if (answer == ui::MessageButton::Yes) {
                con->setServer(QString());
                con->setDatabase(QString());
                askConnection();
            } else {
                // The main window's closing procedure asks whether to quit and ends the
                // program on yes; on no we go on without a connection.
                if (closeProgram && closeProgram())
                    return;
            }
        }
    }

    if (mon_choix == Tfm_Connexion::Locale) {
        cc = kLocale;
        adresse_IP.clear();
        const QString file = chooseDatabaseFile();
        if (!file.isEmpty()) {
            con->setDatabase(file);
            chemin_bd = file;
            if (!openLocalConnection()) {
                // The program cannot go on with a file that does not open; say why first.
                ui::showError(this, con->lastError());
                QCoreApplication::quit();
                return;
            }
        }
    }

    if (mon_choix == Tfm_Connexion::Distante) {
        cc = kDistante;
        con->setServer(adresse_IP);
        con->setDatabase("bd_Vireon");
        chemin_bd = "bd_Vireon";
        if (!openConnection()) {
            ui::showMessage(this, ui::MessageKind::Plain,
                            QStringLiteral("Le poste [%1] ne répond pas").arg(adresse_IP),
                            ui::MessageButton::Ok);
            return;
        }
    }

    fillUsers();

    if (Memorise) {
        RzComboBox_User->setCurrentIndex(
            RzComboBox_User->findText(User_name, Qt::MatchExactly | Qt::MatchCaseSensitive));
        if (!typedEarly_)
            RzEdit_MotdePasse->setText(MDP);
        RzStatusPane_Profil->setText(Profil);
    } else {
        if (!typedEarly_)
            RzEdit_MotdePasse->clear();
        RzComboBox_User->setCurrentIndex(0);
        RzComboBox_UserSelect();
        RzEdit_MotdePasse->setFocus();
    }
    RzEdit_MotdePasseChange();
}

void TFm_Identifiez_Vous::fillUsers() {
    RzComboBox_User->clear();
    QStringList names;
    if (readGuard()) {
        QString error;
        if (!UserQueries::listedUsers(dm_->con_vireon, &names, &error)) {
            ui::showError(this, error);
            return;
        }
    } else {
        db::DataSet* users = dm_->IBCTable_USER;
        if (!users->open()) {
            ui::showError(this, users->lastError());
            return;
        }
        for (int row = 0; row < users->recordCount(); ++row)
            names << users->valueAt(row, "NOM_UTILISATEUR").toString();
    }
    // Alphabetical as people read it: accents and case do not push a name to the end.
    QCollator collator(QLocale(QLocale::French, QLocale::France));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(), collator);
    RzComboBox_User->addItems(names);
}

// --- the user list and the password ----------------------------------------------------

void TFm_Identifiez_Vous::RzComboBox_UserSelect() {
    QString nomProfil;
    // Without a connection the list step has already said why; no second error for it.
    if (dm_->con_vireon->isOpen()) {
        QString error;
        const QString user = RzComboBox_User->currentText();
        if (!(dm_->guarded
                  ? UserQueries::listedProfile(dm_->con_vireon, user, &nomProfil, &error)
                  : UserQueries::profileOfUser(dm_->con_vireon, user, &nomProfil, &error))) {
            ui::showError(this, error);
            return;
        }
    }
    RzStatusPane_Profil->setText(QStringLiteral("Profil : %1").arg(nomProfil));
}

void TFm_Identifiez_Vous::RzComboBox_UserCloseUp() {
    RzEdit_MotdePasseChange();
    RzEdit_MotdePasse->clear();
    RzEdit_MotdePasse->setFocus();
    dm_->IBCTable_USER->close();
}

bool TFm_Identifiez_Vous::RzComboBox_UserKeyPress(int key) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    RzEdit_MotdePasse->setFocus();
    return true;
}

bool TFm_Identifiez_Vous::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the user list goes to the password, not to the default button.
    if (watched == RzComboBox_User && event->type() == QEvent::KeyPress &&
        RzComboBox_UserKeyPress(static_cast<QKeyEvent*>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFm_Identifiez_Vous::keyPressEvent(QKeyEvent* event) {
    // Escape would close the dialog and with it the program; only "&Fermer" and the close
    // box do that.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFm_Identifiez_Vous::RzEdit_MotdePasseChange() {
    BOK->setEnabled(!RzComboBox_User->currentText().isEmpty() &&
                    !RzEdit_MotdePasse->text().isEmpty());
}

void TFm_Identifiez_Vous::RzCheckBox_MemoClick() {
    if (!RzCheckBox_Memo->isChecked())
        return;
    QString error;
    if (!SettingsStore::EcrireMemorisation(RzComboBox_User->currentText(),
                                           RzEdit_MotdePasse->text(), RzStatusPane_Profil->text(),
                                           &error))
        ui::showError(this, error);
}

// --- the OK command --------------------------------------------------------------------

bool TFm_Identifiez_Vous::checkPassword(const QVariant& code, const QString& stored) {
    const QString typed = RzEdit_MotdePasse->text();
    if (PasswordHash::isHash(stored))
        return PasswordHash::verify(typed, stored);
    // A row from before passwords were hashed: accepted on an exact match, and hashed now
    // so that the clear text leaves the database. An empty password never matches.
    if (stored.isEmpty() || typed != stored)
        return false;
    const QString hashed = PasswordHash::hash(typed);
    QString error;
    if (hashed.isEmpty() || !UserQueries::storePasswordHash(dm_->con_vireon, code, hashed, &error))
        // The login itself stands; the row is rewritten at a later login.
        ui::showError(this, hashed.isEmpty()
                                ? QStringLiteral("Impossible de chiffrer le mot de passe")
                                : error);
    return true;
}

// Whether the open connection reaches a database that guards itself; the data module
// keeps the answer for the windows. Without a connection, the hash check as before.
bool TFm_Identifiez_Vous::readGuard() {
    bool guarded = false;
    QString error;
    if (dm_->con_vireon->isOpen() &&
        !DatabaseAccounts::isGuarded(dm_->con_vireon, &guarded, &error))
        ui::showError(this, error);
    dm_->guarded = guarded;
    return guarded;
}

bool TFm_Identifiez_Vous::reconnectShared(QString* error) {
    db::Connection* con = dm_->con_vireon;
    con->close();
    con->setLogin(DatabaseLogin::user(), DatabaseLogin::password());
    if (con->open())
        return true;
    *error = con->lastError();
    return false;
}

void TFm_Identifiez_Vous::refusePassword() {
    JournalQueries::loginFailed(dm_->con_vireon, RzComboBox_User->currentText());
    RzEdit_MotdePasse->clear();
    ui::showMessage(this, ui::MessageKind::Error, "Mot de passe invalide !", ui::MessageButton::Ok);
    RzEdit_MotdePasse->setFocus();
}

// The server checks the password: the workstation leaves the shared login for the user's
// own account, in his profile's role. Any refusal of that account is a wrong password, as
// long as the shared login still gets in (else the server itself is gone, and says so).
bool TFm_Identifiez_Vous::connectAsUser(QString* profile) {
    db::Connection* con = dm_->con_vireon;
    const QString user = RzComboBox_User->currentText();
    QString error;
    if (!UserQueries::listedProfile(con, user, profile, &error)) {
        ui::showError(this, error);
        return false;
    }
    con->close();
    con->setLogin(user, RzEdit_MotdePasse->text(), DatabaseAccounts::roleOf(*profile));
    if (!DatabaseAccounts::isValidName(user) || !con->open()) {
        if (!reconnectShared(&error))
            ui::showError(this, error);
        else
            refusePassword();
        return false;
    }
    bool mustChange = false;
    if (!UserQueries::mustChangePassword(con, &mustChange, &error)) {
        ui::showError(this, error);
        reconnectShared(&error);
        return false;
    }
    if (!mustChange)
        return true;
    QString chosen;
    if (!chooseNewPassword || !chooseNewPassword(&chosen) ||
        !DatabaseAccounts::changeOwnPassword(con, chosen, &error)) {
        if (!error.isEmpty())
            ui::showError(this, error);
        reconnectShared(&error);
        RzEdit_MotdePasse->clear();
        RzEdit_MotdePasse->setFocus();
        return false;
    }
    con->setLogin(user, chosen, con->params().role);
    // What is remembered is the password that now opens the account.
    RzEdit_MotdePasse->setText(chosen);
    return true;
}

void TFm_Identifiez_Vous::BOKClick() {
    User_name = RzComboBox_User->currentText();
    QString error;

    if (dm_->guarded) {
        QString profile;
        if (!connectAsUser(&profile))
            return;
        Profil = profile;
    } else {
        UserQueries::LoginRow row;
        if (!UserQueries::loginRow(dm_->con_vireon, RzComboBox_User->currentText(), &row, &error)) {
            ui::showError(this, error);
            return;
        }
        const QVariant codeUtilisateur = row.codeUtilisateur;
        const QString stored = row.storedPassword;
        const QVariant codeProfil = row.codeProfil;

        if (!checkPassword(codeUtilisateur, stored)) {
            refusePassword();
            return;
        }

        Profil.clear();
        if (!codeProfil.isNull() &&
            !UserQueries::profileName(dm_->con_vireon, codeProfil, &Profil, &error)) {
            ui::showError(this, error);
            return;
        }
    }

    if (!RzCheckBox_Memo->isChecked()) {
        RzComboBox_User->setCurrentIndex(-1);
        RzEdit_MotdePasse->clear();
    }

    // The mode the workstation was set to: a remote workstation stays remote whatever its
    // address, so that it never takes a served database into its own process.
    const QString mode = cc == kDistante || !isLocalAddress(adresse_IP) ? kDistante : kLocale;
    if (!SettingsStore::EcrireParametres(chemin_bd, mode, adresse_IP,
                                         RzComboBox_User->currentText(), RzEdit_MotdePasse->text(),
                                         RzCheckBox_Memo->isChecked(), &error))
        ui::showError(this, error);
    QString shown = QStringLiteral("Connexion : %1").arg(mode);
    if (mode == kLocale)
        shown += dm_->con_vireon->isEmbedded() ? QStringLiteral(" (fichier)")
                                               : QStringLiteral(" (serveur)");
    emit connectionShown(shown);

    // This connection's workstation row, found through the context its ON CONNECT trigger
    // set, takes the user's name. A plain statement: the search query object only reads.
    if (!UserQueries::removeDeadWorkstations(dm_->con_vireon, &error, dm_->guarded) ||
        !UserQueries::labelWorkstation(dm_->con_vireon, User_name, &error))
        ui::showError(this, error);
    JournalQueries::loggedIn(dm_->con_vireon);
    // Housekeeping that changes no figure: a merge another workstation runs at the same
    // moment wins, and this one is dropped.
    QString unmerged;
    BillingQueries::mergePaymentTotals(dm_->con_vireon, &unmerged);
    PatientQueries::mergePatientTotals(dm_->con_vireon, &unmerged);

    RzCheckBox_MemoClick();

    emit loggedIn();
}
