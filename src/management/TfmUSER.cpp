/*
 * Builds and runs the dialog that manages who may log in. Its five tabs add, delete or change a
 * user, edit each profile's read and write flags per data area, and edit the user-to-profile
 * assignments in a grid. Each field edit runs Edit_USERChange, which enables OK and Annuler only
 * when the current tab's fields are filled and the window is not read-only. OK dispatches on the
 * current tab to addUser, updateUser or deleteUser. When dm_->guarded is set, each change to the
 * user rows is paired with a server account change, ordered so that a failed step can be undone or
 * finished by repeating it. FormActivate must run before use: it fills the user lists and lookup
 * choices, opens the tables and loads the current profile's rights.
 */
#include "management/TfmUSER.h"

#include "common/PasswordHash.h"
#include "data/DatabaseAccounts.h"
#include "data/ObjectNames.h"
#include "data/Tdm_Medic.h"
#include "data/UserQueries.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "ui/AccessLock.h"
#include "ui/DataGrid.h"
#include "ui/DbComboBox.h"
#include "ui/DbStateStatus.h"
#include "ui/LookupDelegate.h"
#include "ui/MessageBox.h"
#include "ui/Navigator.h"
#include "ui/UpperCaseValidator.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Tab indexes. They hold only because the constructor calls the build methods in this order, so
// reordering those calls breaks every switch on currentIndex().
enum Page { PageAdd = 0, PageDel = 1, PageUpd = 2, PageProfil = 3, PageAttribution = 4 };

// Shown by passwordsMatch, which then clears only the second entry.
const char* const kMismatch =
    "Les deux saisies du mot de passe sont différentes. Rien n'a été enregistré.";

// Password entry that masks what is typed, used for both entries on the add and change tabs.
QLineEdit* passwordBox(QWidget* parent, const char* name) {
    auto* box = ui::make<QLineEdit>(name, parent);
    box->setEchoMode(QLineEdit::Password);
    return box;
}

// Editable so a name can be typed as well as picked. NoInsert keeps typed names out of the list,
// which only loadUsers fills.
QComboBox* userBox(QWidget* parent, const char* name) {
    auto* box = ui::make<QComboBox>(name, parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The name acted on is the name typed: no completion turns "ADMIN" into another user.
    box->setCompleter(nullptr);
    return box;
}

} // namespace

// --- build -----------------------------------------------------------------------------

TfmUSER::TfmUSER(Tdm_Medic* module, QWidget* parent)
    : ui::Window<QDialog>(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , dm_(module) {
    setObjectName(names::TfmUSER);
    setWindowTitle("GESTION DES UTILISATEURS");
    resize(560, 420);
    // What the profile may not read is not offered here either.
    setAccessRefusal(dm_->accessRights.refusals());
    // Without the right to change users, the window shows and changes nothing.
    readOnly_ = !dm_->accessRights.canWrite(DataArea::Utilisateurs);

    // Built before the pages because the attribution grid is bound to ds_USER_PROFIL, made here.
    // readOnly_ is set above because the pages read it.
    buildAssignments();
    auto* layout = new QVBoxLayout(this);
    RzPageControl_USER = ui::make<QTabWidget>("RzPageControl_USER", this);
    layout->addWidget(RzPageControl_USER, 1);
    buildAddPage();
    buildDeletePage();
    buildUpdatePage();
    buildProfilesPage();
    buildAttributionPage();
    layout->addLayout(buildButtons());
    layout->addWidget(buildStatusBar());
    // Connected last, once every widget it wires exists.
    connectCommands();
}

void TfmUSER::buildAssignments() {
    // Assignment rows are identified by the pair of codes. The lookup fields "user" and "profil"
    // show names from TB_UTILISATEURS and TB_PROFIL in place of the codes, and they are the grid's
    // two columns.
    IBCTable_USER_PROFIL = ui::make<db::DataSet>("IBCTable_USER_PROFIL", dm_->con_vireon, this);
    IBCTable_USER_PROFIL->setTableName("TB_UTILISATEUR_PROFIL");
    IBCTable_USER_PROFIL->setKeyFields({"CODE_UTILISATEUR", "CODE_PROFIL"});
    IBCTable_USER_PROFIL->addLookupField(
        {"user", "CODE_UTILISATEUR", "TB_UTILISATEURS", "CODE_UTILISATEUR", "NOM_UTILISATEUR"});
    IBCTable_USER_PROFIL->addLookupField(
        {"profil", "CODE_PROFIL", "TB_PROFIL", "CODE_PROFIL", "NOM_PROFIL"});
    ds_USER_PROFIL = new db::DataSource(IBCTable_USER_PROFIL, this);
}

void TfmUSER::buildAddPage() {
    auto* form = ui::addPage<QFormLayout>(RzPageControl_USER, "TabSheet_ADD", "Ajouter");
    QWidget* add = form->parentWidget();
    Edit_USER = ui::make<QLineEdit>("Edit_USER", add);
    Edit_USER->setValidator(new ui::UpperCaseValidator(Edit_USER));
    Edit_PW = passwordBox(add, "Edit_PW");
    Edit_PW_CONFIRM = passwordBox(add, "Edit_PW_CONFIRM");
    RzComboBox_PROFIL = ui::make<QComboBox>("RzComboBox_PROFIL", add);
    RzComboBox_PROFIL->setEditable(true);
    RzComboBox_PROFIL->setInsertPolicy(QComboBox::NoInsert);
    RzComboBox_PROFIL->addItems(UserQueries::profileNames());
    // No item is current, so the box starts empty and OK stays disabled until a profile is chosen
    // or typed.
    RzComboBox_PROFIL->setCurrentIndex(-1);
    RzComboBox_PROFIL->lineEdit()->setValidator(
        new ui::UpperCaseValidator(RzComboBox_PROFIL->lineEdit()));
    form->addRow("UTILISATEUR", Edit_USER);
    form->addRow("MOT DE PASSE", Edit_PW);
    form->addRow("CONFIRMATION", Edit_PW_CONFIRM);
    form->addRow("PROFIL", RzComboBox_PROFIL);
}

void TfmUSER::buildDeletePage() {
    auto* form = ui::addPage<QFormLayout>(RzPageControl_USER, "TabSheet_DEL", "Supprimer");
    RzComboBox_USER = userBox(form->parentWidget(), "RzComboBox_USER");
    form->addRow("UTILISATEUR A SUPPRIMER", RzComboBox_USER);
}

void TfmUSER::buildUpdatePage() {
    auto* form = ui::addPage<QFormLayout>(RzPageControl_USER, "TabSheet_UPD", "Modifier");
    QWidget* upd = form->parentWidget();
    RzComboBox_USER_UPDATE = userBox(upd, "RzComboBox_USER_UPDATE");
    Edit_PW_UPDATE = passwordBox(upd, "Edit_PW_UPDATE");
    Edit_PW_UPDATE_CONFIRM = passwordBox(upd, "Edit_PW_UPDATE_CONFIRM");
    // Unlike the add tab's box, this one is not editable: a new profile can only be picked. For
    // that reason connectCommands watches its index rather than its text.
    RzComboBox_PROFIL_UPDATE = ui::make<QComboBox>("RzComboBox_PROFIL_UPDATE", upd);
    RzComboBox_PROFIL_UPDATE->addItems(UserQueries::profileNames());
    RzComboBox_PROFIL_UPDATE->setCurrentIndex(-1);
    form->addRow("UTILISATEUR", RzComboBox_USER_UPDATE);
    form->addRow("NOUVEAU MOT DE PASSE", Edit_PW_UPDATE);
    form->addRow("CONFIRMATION", Edit_PW_UPDATE_CONFIRM);
    form->addRow("NOUVEAU PROFIL", RzComboBox_PROFIL_UPDATE);
}

void TfmUSER::buildProfilesPage() {
    auto* layout =
        ui::addPage<QVBoxLayout>(RzPageControl_USER, "TabSheet_Profil", "Gestion des profils");
    QWidget* profiles = layout->parentWidget();
    auto* profileRow = new QHBoxLayout;
    auto* profileCaption = new QLabel("PROFIL", profiles);
    profileRow->addWidget(profileCaption);
    // Bound to NOM_PROFIL of the shared profiles source. The navigator beside it moves the current
    // profile, which fires ds_Profil's dataChange and so runs loadRights.
    cxDBComboBox1 =
        ui::make<ui::DbComboBox>("cxDBComboBox1", dm_->ds_Profil, "NOM_PROFIL", profiles);
    profileCaption->setBuddy(cxDBComboBox1);
    cxDBComboBox1->setValues(UserQueries::profileNames(), true);
    cxDBComboBox1->setUpperCase(true);
    profileRow->addWidget(cxDBComboBox1, 1);
    RzDBNavigator1 =
        ui::make<ui::Navigator>("RzDBNavigator1", dm_->ds_Profil,
                                ui::Navigator::moveButtons() | ui::Navigator::Edit, profiles);
    profileRow->addWidget(RzDBNavigator1);
    layout->addLayout(profileRow);
    // Three columns: the area name, then the read and write flags. loadRights places the flags as
    // combo-box cell widgets, so the items themselves are never edited.
    RzDBGrid1 = ui::make<QTableWidget>("RzDBGrid1", 0, 3, profiles);
    RzDBGrid1->setHorizontalHeaderLabels({"Table", "LIRE", "ECRIRE"});
    RzDBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    RzDBGrid1->verticalHeader()->hide();
    RzDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(RzDBGrid1, 1);
}

void TfmUSER::buildAttributionPage() {
    auto* layout =
        ui::addPage<QVBoxLayout>(RzPageControl_USER, "TabSheet_Attribution", "Attribution");
    DBGrid_USER_PROFIL =
        ui::make<ui::DataGrid>("DBGrid_USER_PROFIL", ds_USER_PROFIL, layout->parentWidget());
    DBGrid_USER_PROFIL->setColumns({"user", "profil"}, {"UTILISATEUR", "PROFIL"});
    // Each name is chosen among its table's names and stored as its code; Insert adds a row,
    // Ctrl+Delete deletes one after the grid's question.
    DBGrid_USER_PROFIL->setEditable(!readOnly_);
    DBGrid_USER_PROFIL->setRowCommands(!readOnly_, true);
    // Filled with code/name pairs only by loadUsers, so the grid offers no choices before
    // FormActivate has run.
    userChoices_ = new ui::LookupDelegate(this);
    profileChoices_ = new ui::LookupDelegate(this);
    // The delegates are set on the lookup columns, found by name in the model, and only when the
    // grid has a model.
    if (db::DataSetModel* model = DBGrid_USER_PROFIL->model()) {
        DBGrid_USER_PROFIL->view()->setItemDelegateForColumn(model->columnOf("user"), userChoices_);
        DBGrid_USER_PROFIL->view()->setItemDelegateForColumn(model->columnOf("profil"),
                                                             profileChoices_);
    }
    layout->addWidget(DBGrid_USER_PROFIL);
}

QLayout* TfmUSER::buildButtons() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnOK = ui::make<QPushButton>("BtnOK", "OK", this);
    // OK is the default button. Annuler and Quitter are kept from becoming default so they never
    // take Enter.
    BtnOK->setDefault(true);
    BtnCancel = ui::make<QPushButton>("BtnCancel", "Annuler", this);
    BtnQuit = ui::make<QPushButton>("BtnQuit", "Quitter", this);
    BtnQuit->setAutoDefault(false);
    BtnCancel->setAutoDefault(false);
    for (QPushButton* button : {BtnOK, BtnCancel, BtnQuit})
        buttons->addWidget(button);
    // Both start disabled until Edit_USERChange finds the current tab's fields filled.
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
    return buttons;
}

QWidget* TfmUSER::buildStatusBar() {
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // The page of the profiles edits their names through the shared profiles table.
    auto* state = ui::make<ui::DbStateStatus>("RzDBStateStatus1", status);
    state->setDataSource(dm_->ds_Profil);
    status->addWidget(state);
    // Shows the user count that loadUsers writes.
    RzStatusPane_RECORDCOUNT = ui::make<QLabel>("RzStatusPane_RECORDCOUNT", status);
    status->addWidget(RzStatusPane_RECORDCOUNT, 1);
    return status;
}

void TfmUSER::connectCommands() {
    // Every field that Edit_USERChange reads recomputes the buttons when it changes.
    for (QLineEdit* box :
         {Edit_USER, Edit_PW, Edit_PW_CONFIRM, Edit_PW_UPDATE, Edit_PW_UPDATE_CONFIRM})
        connect(box, &QLineEdit::textChanged, this, &TfmUSER::Edit_USERChange);
    for (QComboBox* box : {RzComboBox_PROFIL, RzComboBox_USER, RzComboBox_USER_UPDATE})
        connect(box, &QComboBox::currentTextChanged, this, &TfmUSER::Edit_USERChange);
    // This box is not editable, so its index is what changes.
    connect(RzComboBox_PROFIL_UPDATE, &QComboBox::currentIndexChanged, this,
            &TfmUSER::Edit_USERChange);
    connect(RzPageControl_USER, &QTabWidget::currentChanged, this,
            &TfmUSER::RzPageControl_USERPageChange);
    connect(BtnOK, &QPushButton::clicked, this, &TfmUSER::BtnOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TfmUSER::BtnCancelClick);
    connect(BtnQuit, &QPushButton::clicked, this, &QDialog::reject);
    // Moving to another profile in the shared profiles source rebuilds the rights grid.
    connect(dm_->ds_Profil, &db::DataSource::dataChange, this, &TfmUSER::loadRights);
}

// --- activate --------------------------------------------------------------------------

void TfmUSER::FormActivate() {
    // Users and choices are loaded first. On the first call the assignments table is not yet open,
    // so loadUsers skips its refresh.
    loadUsers();
    // Each table is opened on its own. One that fails shows its error, and the others are still
    // opened.
    for (db::DataSet* set : {dm_->IBCTable_USER, dm_->IBCTable_Profil, IBCTable_USER_PROFIL})
        if (!set->open())
            ui::showError(this, set->lastError());
    // Runs after the tables are opened so the profiles table has a current row whose code
    // loadRights reads.
    loadRights();
    // If the add tab is already current, no page change fires; that is why the buttons are
    // disabled explicitly below.
    RzPageControl_USER->setCurrentIndex(PageAdd);
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
}

void TfmUSER::loadUsers() {
    QStringList names;
    QString error;
    // A failed read shows the error, and loading goes on.
    if (!UserQueries::userNames(dm_->con_vireon, &names, &error))
        ui::showError(this, error);
    // Both user boxes get the new list and keep what was typed in them. Their signals are blocked
    // meanwhile so clearing does not run Edit_USERChange on a half-rebuilt box.
    for (QComboBox* box : {RzComboBox_USER, RzComboBox_USER_UPDATE}) {
        const QString typed = box->currentText();
        QSignalBlocker quiet(box);
        box->clear();
        box->addItems(names);
        // With no item selected, the typed text is restored as typed rather than snapped to a list
        // entry.
        box->setCurrentIndex(-1);
        box->setEditText(typed);
    }
    QList<UserQueries::CodeName> choices;
    if (!UserQueries::userChoices(dm_->con_vireon, &choices, &error))
        ui::showError(this, error);
    userChoices_->setChoices(choices);
    if (!UserQueries::profileChoices(dm_->con_vireon, &choices, &error))
        ui::showError(this, error);
    profileChoices_->setChoices(choices);
    // Singular only for exactly one: 1 gives "1 utilisateur", while 0 or 3 give the plural.
    RzStatusPane_RECORDCOUNT->setText((names.size() == 1
                                           ? QStringLiteral("BD Vireon --> %1 utilisateur")
                                           : QStringLiteral("BD Vireon --> %1 utilisateurs"))
                                          .arg(names.size()));
    // Refreshed only when open, so assignment rows follow added or removed users.
    if (IBCTable_USER_PROFIL->isActive() && !IBCTable_USER_PROFIL->refresh())
        ui::showError(this, IBCTable_USER_PROFIL->lastError());
}

// --- commands --------------------------------------------------------------------------

void TfmUSER::Edit_USERChange() {
    // ok stays false on the profiles and attribution tabs, whose changes are stored by their own
    // grids.
    bool ok = false;
    switch (RzPageControl_USER->currentIndex()) {
    case PageAdd:
        ok = !Edit_USER->text().isEmpty() && !Edit_PW->text().isEmpty() &&
             !Edit_PW_CONFIRM->text().isEmpty() && !RzComboBox_PROFIL->currentText().isEmpty();
        break;
    case PageUpd: {
        const QString user = RzComboBox_USER_UPDATE->currentText();
        // A new profile may be left empty only for the name "ADMIN". Any other name also needs a
        // profile before OK enables, and both password entries must be filled in every case.
        ok = !user.isEmpty() && !Edit_PW_UPDATE->text().isEmpty() &&
             !Edit_PW_UPDATE_CONFIRM->text().isEmpty() &&
             (user == "ADMIN" || !RzComboBox_PROFIL_UPDATE->currentText().isEmpty());
        break;
    }
    case PageDel:
        ok = !RzComboBox_USER->currentText().isEmpty();
        break;
    default:
        break;
    }
    // A read-only window never enables the buttons, whatever was typed.
    ok = ok && !readOnly_;
    BtnOK->setEnabled(ok);
    BtnCancel->setEnabled(ok);
}

void TfmUSER::RzPageControl_USERPageChange(int index) {
    // page_ still holds the tab being left. Coming away from the delete tab reloads the user lists
    // and choices.
    if (page_ == PageDel)
        loadUsers();
    page_ = index;
    // Changing tab disables the buttons until a field of the new tab changes.
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
}

void TfmUSER::BtnOKClick() {
    // Guards the Enter key, which calls this directly even while OK is disabled.
    if (!BtnOK->isEnabled())
        return;
    switch (RzPageControl_USER->currentIndex()) {
    case PageAdd:
        addUser();
        break;
    case PageUpd:
        updateUser();
        break;
    case PageDel:
        deleteUser();
        break;
    default:
        break;
    }
}

void TfmUSER::BtnCancelClick() {
    switch (RzPageControl_USER->currentIndex()) {
    case PageAdd:
        for (QLineEdit* box : {Edit_USER, Edit_PW, Edit_PW_CONFIRM})
            box->clear();
        RzComboBox_PROFIL->setCurrentIndex(-1);
        RzComboBox_PROFIL->clearEditText();
        break;
    case PageUpd:
        // Both calls are needed on the editable box: the first drops the selection, the second the
        // typed text.
        RzComboBox_USER_UPDATE->setCurrentIndex(-1);
        RzComboBox_USER_UPDATE->clearEditText();
        Edit_PW_UPDATE->clear();
        Edit_PW_UPDATE_CONFIRM->clear();
        RzComboBox_PROFIL_UPDATE->setCurrentIndex(-1);
        break;
    default:
        break;
    }
    BtnOK->setEnabled(false);
    BtnCancel->setEnabled(false);
}

// The password is never shown: the second entry stands for reading it back.
bool TfmUSER::passwordsMatch(QLineEdit* password, QLineEdit* again) {
    // On a mismatch only the second entry is cleared and focused, so the first need not be typed
    // again.
    if (password->text() == again->text())
        return true;
    ui::showMessage(this, ui::MessageKind::Warning, kMismatch, ui::MessageButton::Ok);
    again->clear();
    again->setFocus();
    return false;
}

void TfmUSER::addUser() {
    db::Connection* connection = dm_->con_vireon;
    const QString name = Edit_USER->text();
    bool exists = false;
    QString error;
    // Duplicate name, password match, account-name rules and the profile code are all settled
    // before anything is written, so each refusal leaves the database untouched.
    if (!UserQueries::userExists(connection, name, &exists, &error)) {
        ui::showError(this, error);
        return;
    }
    if (exists) {
        ui::showMessage(this, ui::MessageKind::Error, "Désolé, cet utilisateur est déjà présent.",
                        ui::MessageButton::Ok);
        return;
    }
    if (!passwordsMatch(Edit_PW, Edit_PW_CONFIRM))
        return;
    // Account-name rules apply only on a guarded database, where the user also becomes a server
    // account.
    if (dm_->guarded && !DatabaseAccounts::isValidName(name)) {
        ui::showError(this, DatabaseAccounts::invalidNameMessage(name));
        return;
    }
    const QString profile = RzComboBox_PROFIL->currentText();
    int code = 0;
    if (!UserQueries::profileCode(connection, profile, &code, &error)) {
        ui::showError(this, error);
        return;
    }
    // Both rows or neither: a profile that does not exist (code 0) is refused by the
    // database, and nothing stays behind. On a database that guards itself the account
    // comes first, and goes again when the rows are refused; the server keeps the password.
    const bool account =
        dm_->guarded && code != 0 &&
        DatabaseAccounts::createAccount(connection, name, Edit_PW->text(), profile, &error);
    const QString hash = dm_->guarded ? QString() : PasswordHash::hash(Edit_PW->text());
    // Failure here means a missing account when guarded, an empty hash otherwise, or refused rows.
    // For example, guarded with code 0 leaves account false, so neither the account nor the rows
    // are written and the error message shows.
    if ((dm_->guarded ? !account : hash.isEmpty()) ||
        !UserQueries::addUser(connection, name, hash, code, &error)) {
        // The drop's own error is discarded; the same message shows whichever step failed.
        QString ignored;
        if (account)
            DatabaseAccounts::dropAccount(connection, name, &ignored);
        ui::showMessage(this, ui::MessageKind::Error,
                        "Erreur lors de l'ajout. Contacter votre fournisseur.",
                        ui::MessageButton::Ok);
        return;
    }
    ui::showMessage(this, ui::MessageKind::Information, "Utilisateur ajouté avec succès.",
                    ui::MessageButton::Ok);
    // Runs while the add tab is current, so it clears that tab's fields and disables the buttons.
    // The lists then show the new user.
    BtnCancelClick();
    loadUsers();
}

void TfmUSER::updateUser() {
    db::Connection* connection = dm_->con_vireon;
    // Passwords are compared before anything is read, so a mismatch costs no query.
    if (!passwordsMatch(Edit_PW_UPDATE, Edit_PW_UPDATE_CONFIRM))
        return;
    const QString name = RzComboBox_USER_UPDATE->currentText();
    QString error;
    int code = 0;
    const QString profile = RzComboBox_PROFIL_UPDATE->currentText();
    // With no profile chosen, code stays 0. changeUser receives that 0, and it skips the account's
    // profile change and the rights flag below.
    if (!profile.isEmpty() && !UserQueries::profileCode(connection, profile, &code, &error)) {
        ui::showError(this, error);
        return;
    }
    // Guarded: an empty hash goes to the rows, since the server holds the password. Otherwise a
    // failed hash stops before any write.
    const QString hash = dm_->guarded ? QString() : PasswordHash::hash(Edit_PW_UPDATE->text());
    if (!dm_->guarded && hash.isEmpty()) {
        ui::showError(this, QStringLiteral("Impossible de chiffrer le mot de passe"));
        return;
    }
    // The profile he leaves, to go back to should his account refuse the change.
    QString before;
    int beforeCode = 0;
    // Read only when an account's profile will change. A user with no listed profile leaves
    // beforeCode at 0, and then there is nothing to go back to.
    if (dm_->guarded && code != 0 &&
        (!UserQueries::profileOfUser(connection, name, &before, &error) ||
         (!before.isEmpty() &&
          !UserQueries::profileCode(connection, before, &beforeCode, &error)))) {
        ui::showError(this, error);
        return;
    }
    UserQueries::UserChange result;
    if (!UserQueries::changeUser(connection, name, hash, code, &result, &error)) {
        ui::showError(this, error);
        return;
    }
    // The rows first: they hold the last administrator's rule. A name that matches no user
    // has no account to change either. A listed profile that is not the account's role
    // would log him in with no right at all.
    bool exists = false;
    // Account steps run only when the rows took the change. A name with no user row skips them,
    // and the account's profile is set only when one was chosen.
    if (dm_->guarded && result == UserQueries::UserChange::Done &&
        (!UserQueries::userExists(connection, name, &exists, &error) ||
         (exists &&
          (!DatabaseAccounts::setPassword(connection, name, Edit_PW_UPDATE->text(), &error) ||
           (code != 0 && !DatabaseAccounts::setProfile(connection, name, profile, &error)))))) {
        QString ignored;
        UserQueries::UserChange undone;
        // The rows go back to the old profile, with no hash, only when it is known and differs
        // from the new one. The undo's own result is ignored.
        if (beforeCode != 0 && beforeCode != code)
            UserQueries::changeUser(connection, name, QString(), beforeCode, &undone, &ignored);
        ui::showError(this, error);
        return;
    }
    // The account steps above required Done, so in this case they did not run.
    if (result == UserQueries::UserChange::LastAdministrator) {
        ui::showMessage(this, ui::MessageKind::Error,
                        QStringLiteral("Désolé. %1 est le dernier administrateur : son profil "
                                       "ne peut être changé.")
                            .arg(name),
                        ui::MessageButton::Ok);
        return;
    }
    // Only a profile change marks rights as changed; a password alone does not. The fields stay
    // filled after success.
    rightsChanged_ = rightsChanged_ || code != 0;
    ui::showMessage(this, ui::MessageKind::Information,
                    "Vos paramètres ont été changés avec succès.", ui::MessageButton::Ok);
    // Refreshed so the attribution grid shows the new profile.
    if (IBCTable_USER_PROFIL->isActive() && !IBCTable_USER_PROFIL->refresh())
        ui::showError(this, IBCTable_USER_PROFIL->lastError());
}

void TfmUSER::deleteUser() {
    const QString name = RzComboBox_USER->currentText();
    // The exact name ADMINISTRATEUR is refused before any question or query.
    if (name == "ADMINISTRATEUR") {
        ui::showMessage(this, ui::MessageKind::Error,
                        "Désolé. l'Administrateur NE PEUT ETRE SUPPRIMER.", ui::MessageButton::Ok);
        return;
    }
    if (ui::showMessage(this, ui::MessageKind::Confirmation,
                        QStringLiteral("Supprimer l'utilsateur %1 ?").arg(name),
                        ui::MessageButton::Yes | ui::MessageButton::No) != ui::MessageButton::Yes)
        return;
    UserQueries::UserChange result;
    QString error;
    // On a database that guards itself the account goes first: rows gone and an account left
    // would still reach the data in his role. Should the rows then be refused, he is listed
    // but cannot log in, and deleting him again finishes. Only a practice user's account
    // goes: the server may hold others of the same name.
    bool exists = false;
    bool last = false;
    // Guarded: the account is dropped only for an existing user who is not the last administrator
    // and whose name passes the account-name rules. Any failed query stops before the rows are
    // touched.
    if (dm_->guarded && (!UserQueries::userExists(dm_->con_vireon, name, &exists, &error) ||
                         !UserQueries::isLastAdministrator(dm_->con_vireon, name, &last, &error) ||
                         (exists && !last && DatabaseAccounts::isValidName(name) &&
                          !DatabaseAccounts::dropAccount(dm_->con_vireon, name, &error)))) {
        ui::showError(this, error);
        return;
    }
    // The rows may still be refused for the last administrator, which is reported below.
    if (!UserQueries::deleteUser(dm_->con_vireon, name, &result, &error)) {
        ui::showError(this, error);
        return;
    }
    if (result == UserQueries::UserChange::LastAdministrator)
        ui::showMessage(this, ui::MessageKind::Error,
                        QStringLiteral("Désolé. %1 est le dernier administrateur : il ne peut "
                                       "être supprimé.")
                            .arg(name),
                        ui::MessageButton::Ok);
    // The lists are reloaded whatever the result, including after the last-administrator message.
    loadUsers();
}

// The current profile's flags per data area, every area listed: one without a row for the
// profile shows "N"/"N" and gets its row when a flag is changed. Each change is stored at once.
void TfmUSER::loadRights() {
    db::DataSet* profiles = dm_->IBCTable_Profil;
    // Code 0 when the profiles table is closed or empty; that builds an empty grid.
    const int code =
        profiles->isActive() && !profiles->isEmpty() ? profiles->value("CODE_PROFIL").toInt() : 0;
    // Nothing is rebuilt while the current profile stays the same. rightsProfile_ starts at -1 so
    // the first call always loads, and storeRight sets it back to -1 to force a reload.
    if (code == rightsProfile_)
        return;
    rightsProfile_ = code;
    std::vector<UserQueries::AreaRight> rights;
    QString error;
    if (code != 0 && !UserQueries::profileRights(dm_->con_vireon, code, &rights, &error))
        ui::showError(this, error);
    // While set, storeRight ignores index changes from the combo boxes being built.
    loadingRights_ = true;
    // Emptied first so the previous profile's cell widgets are gone before the new rows are made.
    RzDBGrid1->setRowCount(0);
    RzDBGrid1->setRowCount(static_cast<int>(rights.size()));
    for (int row = 0; row < static_cast<int>(rights.size()); ++row) {
        const UserQueries::AreaRight& right = rights[row];
        auto* name = new QTableWidgetItem(right.nomTable);
        // The area code is carried in the name cell, and storeRight stores the flags under it.
        name->setData(Qt::UserRole, right.codeTable);
        RzDBGrid1->setItem(row, 0, name);
        for (int column : {1, 2}) {
            auto* flag = new QComboBox(RzDBGrid1);
            flag->setObjectName(
                QStringLiteral("%1_%2").arg(column == 1 ? "LIRE" : "ECRIRE").arg(right.codeTable));
            flag->addItems({"O", "N"});
            // A true flag shows "O" and a false one "N".
            flag->setCurrentText((column == 1 ? right.lire : right.ecrire) ? "O" : "N");
            flag->setEnabled(!readOnly_);
            RzDBGrid1->setCellWidget(row, column, flag);
            // The row is captured by value. Every reload rebuilds the whole grid, so the row stays
            // in step with its widgets.
            connect(flag, &QComboBox::currentIndexChanged, this, [this, row] { storeRight(row); });
        }
    }
    loadingRights_ = false;
}

void TfmUSER::storeRight(int row) {
    if (loadingRights_)
        return;
    // A flag is true only when its box reads "O".
    auto flag = [this, row](int column) {
        return static_cast<QComboBox*>(RzDBGrid1->cellWidget(row, column))->currentText() == "O";
    };
    QString error;
    // The pair is stored for rightsProfile_, the profile the grid was built for. On a guarded
    // database the server rights are then applied again.
    if (!UserQueries::storeRight(dm_->con_vireon, rightsProfile_,
                                 RzDBGrid1->item(row, 0)->data(Qt::UserRole).toInt(), flag(1),
                                 flag(2), &error) ||
        (dm_->guarded && !DatabaseAccounts::applyRights(dm_->con_vireon, &error))) {
        ui::showError(this, error);
        // On failure the grid is reloaded from the database, which puts back the flag just changed
        // on screen.
        rightsProfile_ = -1;
        loadRights();
        return;
    }
    rightsChanged_ = true;
}

// --- hooks -----------------------------------------------------------------------------

// Enter presses "OK" when it is enabled; Escape "Annuler" when it is enabled, else "Quitter".
void TfmUSER::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BtnOKClick();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (BtnCancel->isEnabled())
            BtnCancelClick();
        else
            reject();
        event->accept();
        return;
    default:
        // Other keys go to the dialog's own handling.
        QDialog::keyPressEvent(event);
    }
}
