/*
 * A toolbar of tool buttons that move through a db::DataSet reached through a db::DataSource and
 * change it. build creates one button per kButtonInfo row, in that order, plus the position label.
 * setDataSource connects the source's signals to updateState, which rebinds to the source's
 * current set, enables each button from the set's state and refreshes the "x sur y" text. A press
 * goes through click: it guards against re-entry, runs the before-action, then step, reports a
 * failure in an error box and emits clicked. Bookmarks are held here as key values, or as the row
 * index when the set has no key fields.
 */
#include "ui/Navigator.h"

#include "db/DataSet.h"
#include "ui/MessageBox.h"
#include "ui/PostError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <array>

namespace ui {

namespace {

// One row per button: its Button value, object name, default tool tip and the style's standard
// icon.
struct ButtonInfo {
    Navigator::Button button;
    const char* name;
    const char* hint;
    QStyle::StandardPixmap icon;
};

// Table order is the layout order, and setHints hands out hints in this same order.
constexpr std::array<ButtonInfo, 13> kButtonInfo{{
    {Navigator::First, "first", "Premier", QStyle::SP_MediaSkipBackward},
    {Navigator::Prior, "prior", "Précédent", QStyle::SP_ArrowLeft},
    {Navigator::Next, "next", "Suivant", QStyle::SP_ArrowRight},
    {Navigator::Last, "last", "Dernier", QStyle::SP_MediaSkipForward},
    {Navigator::Insert, "insert", "Insérer", QStyle::SP_FileIcon},
    {Navigator::Append, "append", "Ajouter", QStyle::SP_FileDialogNewFolder},
    {Navigator::Delete, "delete", "Supprimer", QStyle::SP_TrashIcon},
    {Navigator::Edit, "edit", "Modifier", QStyle::SP_FileDialogContentsView},
    {Navigator::Post, "post", "Enregistrer", QStyle::SP_DialogApplyButton},
    {Navigator::Cancel, "cancel", "Annuler", QStyle::SP_DialogCancelButton},
    {Navigator::Refresh, "refresh", "Rafraîchir", QStyle::SP_BrowserReload},
    {Navigator::SetBookmark, "setBookmark", "Marquer", QStyle::SP_FileLinkIcon},
    {Navigator::GotoBookmark, "gotoBookmark", "Aller au signet", QStyle::SP_CommandLink},
}};

} // namespace

Navigator::Buttons Navigator::moveButtons() {
    return Buttons(First) | Prior | Next | Last;
}

Navigator::Buttons Navigator::dataButtons() {
    return moveButtons() | Insert | Delete | Edit | Post | Cancel | Refresh;
}

// shown_ must be set before build, which reads it for each button's visibility.
Navigator::Navigator(QWidget* parent)
    : QWidget(parent)
    , shown_(dataButtons()) {
    build();
}

// Delegates to the first constructor, so the buttons already exist when setButtons and
// setDataSource use them.
Navigator::Navigator(db::DataSource* source, Buttons buttons, QWidget* parent)
    : Navigator(parent) {
    setButtons(buttons);
    setDataSource(source);
}

void Navigator::build() {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const ButtonInfo& info : kButtonInfo) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(info.name));
        button->setIcon(style()->standardIcon(info.icon));
        button->setToolTip(QString::fromUtf8(info.hint));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setVisible(shown_.testFlag(info.button));
        const Button which = info.button;
        // The Button is captured by value, so each tool button calls click with its own value.
        connect(button, &QToolButton::clicked, this, [this, which] { click(which); });
        layout->addWidget(button);
        // Every Button has exactly one entry here, so buttons_.at in updateState finds each of the
        // thirteen.
        buttons_[info.button] = button;
    }
    info_ = new QLabel(this);
    info_->setObjectName(QStringLiteral("recordIndex"));
    info_->setContentsMargins(6, 0, 6, 0);
    info_->setVisible(false);
    layout->addWidget(info_);
    layout->addStretch();
    // At this point there is no source, so every button comes out disabled and the label empty.
    updateState();
}

void Navigator::setDataSource(db::DataSource* source) {
    // Only the connections this object made to the old source are dropped. set_ and the bookmark
    // are reset, and the closing updateState binds to the new source's set.
    for (const auto& link : links_)
        disconnect(link);
    links_.clear();
    source_ = source;
    set_ = nullptr;
    bookmark_.clear();
    if (source_) {
        links_.push_back(
            connect(source_, &db::DataSource::dataChange, this, [this](const QString& field) {
                // An empty field name means a whole-record change. A change to one field leaves
                // the buttons as they are.
                if (field.isEmpty())
                    updateState();
            }));
        links_.push_back(
            connect(source_, &db::DataSource::stateChange, this, &Navigator::updateState));
    }
    updateState();
}

// Runs at the start of every updateState, so a source that swaps its set is followed at its next
// signal. A new set forgets the bookmark, whose values belong to the old rows.
void Navigator::rebindSet() {
    db::DataSet* set = source_ ? source_->dataSet() : nullptr;
    if (set == set_)
        return;
    if (set_)
        disconnect(set_, &db::DataSet::rowsReset, this, &Navigator::updateState);
    set_ = set;
    bookmark_.clear();
    // The count changes on a store or a delete without the record moving.
    if (set_)
        connect(set_, &db::DataSet::rowsReset, this, &Navigator::updateState);
}

void Navigator::setButtons(Buttons buttons) {
    shown_ = buttons;
    // Only visibility changes here. Hidden buttons are still enabled by updateState, and click
    // still acts on them.
    for (const auto& [which, button] : buttons_)
        button->setVisible(shown_.testFlag(which));
}

QToolButton* Navigator::button(Button button) const {
    const auto it = buttons_.find(button);
    return it == buttons_.end() ? nullptr : it->second;
}

void Navigator::setHints(const QStringList& hints) {
    // Hints skip hidden buttons. With shown_ = First | Next and hints {"A", "B", "C"}, First gets
    // "A", Next gets "B", and "C" is unused.
    int next = 0;
    for (const ButtonInfo& info : kButtonInfo)
        if (shown_.testFlag(info.button) && next < hints.size())
            setHint(info.button, hints.at(next++));
}

void Navigator::setHint(Button which, const QString& hint) {
    if (QToolButton* b = button(which))
        b->setToolTip(hint);
}

QString Navigator::defaultHint(Button button) {
    for (const ButtonInfo& info : kButtonInfo)
        if (info.button == button)
            return QString::fromUtf8(info.hint);
    return {};
}

void Navigator::setInfoPanelVisible(bool visible) {
    info_->setVisible(visible);
}

// isHidden rather than isVisible: the panel counts as shown even while the navigator itself is off
// screen.
bool Navigator::isInfoPanelVisible() const {
    return !info_->isHidden();
}

QString Navigator::infoText() const {
    return info_->text();
}

bool Navigator::click(Button which) {
    QToolButton* b = button(which);
    // busy_ stops a press made from inside another, for instance during the delete confirmation's
    // event loop or from before_, from starting a second step.
    if (busy_ || !b || !b->isEnabled() || !set_)
        return false;
    busy_ = true;
    bool done = true;
    // A before-action that returns false makes the press return false and skips clicked, with no
    // error box.
    if (before_)
        done = before_(which);
    // A failed post goes to showPostError with the set. Any other failure shows the set's last
    // error, and nothing is shown when that error is empty.
    if (done && !step(which)) {
        if (which == Post)
            showPostError(this, set_);
        else if (!set_->lastError().isEmpty())
            showError(this, set_->lastError());
        done = false;
    }
    busy_ = false;
    // Runs after a failure too, so the enabled states match the set as it now is.
    updateState();
    if (done)
        emit clicked(which);
    return done;
}

// Returns whether the step succeeded. A declined delete, Cancel and both bookmark steps always
// count as success.
bool Navigator::step(Button which) {
    // Moves, inserts and locates store a record being edited first: the set does that.
    db::DataSet* set = set_;
    switch (which) {
    case First:
        return set->first();
    case Prior:
        return set->prior();
    case Next:
        return set->next();
    case Last:
        return set->last();
    case Insert:
        return set->insert();
    case Append:
        return set->append();
    case Delete:
        // Any answer but OK, including None from a silenced box, keeps the record and returns
        // true.
        if (confirmDelete_ &&
            showMessage(this, MessageKind::Confirmation,
                        QStringLiteral("Supprimer l'enregistrement ?"),
                        MessageButton::Ok | MessageButton::Cancel) != MessageButton::Ok)
            return true;
        return set->remove();
    case Edit:
        return set->edit();
    case Post:
        return set->post();
    case Cancel:
        set->cancel();
        return true;
    case Refresh:
        return set->refresh();
    case SetBookmark:
        // The mark holds the current record's key-field values and its row index. With no key
        // fields, the index is the mark itself, so bookmark_ is never empty after a mark.
        bookmarkFields_ = set->keyFields();
        bookmark_.clear();
        for (const QString& field : bookmarkFields_)
            bookmark_ << set->value(field);
        bookmarkIndex_ = set->currentIndex();
        if (bookmarkFields_.isEmpty())
            bookmark_ << bookmarkIndex_;
        return true;
    // Without key fields the move is by row index, capped at the last row: a mark at 7 with 5
    // records left moves to row 4.
    case GotoBookmark:
        // A record deleted since it was marked is simply not found: stay where we are.
        if (bookmarkFields_.isEmpty())
            set->moveTo(qMin(bookmarkIndex_, set->recordCount() - 1));
        else
            set->locate(bookmarkFields_, bookmark_);
        return true;
    }
    // Reached only with a value outside the Button enumerators.
    return false;
}

void Navigator::updateState() {
    rebindSet();
    const db::DataSet* set = set_;
    const bool active = set && set->isActive();
    const bool editing = active && set->isEditing();
    const bool inserting = active && set->state() == db::DataSetState::Insert;
    // The row being inserted counts: "4 sur 4" on a row appended to three.
    const int count = active ? set->rowCountForView() : 0;
    const int index = active ? set->currentIndex() : -1;
    // A record is current only when the set is active, has rows and has a non-negative index.
    const bool hasRecord = active && count > 0 && index >= 0;
    // Changing the set needs a table name and a set not marked read-only.
    const bool canModify = active && !set->tableName().isEmpty() && !set->isReadOnly();

    // At index 2 of a known count of 3, First and Prior are on while Next and Last are off.
    // Bookmarks are not set on a row still being inserted.
    const std::map<Button, bool> enabled{
        {First, hasRecord && index > 0},
        {Prior, hasRecord && index > 0},
        // More rows follow those read so far.
        {Next, hasRecord && (index < count - 1 || !set->isCountKnown())},
        {Last, hasRecord && (index < count - 1 || !set->isCountKnown())},
        {Insert, canModify},
        {Append, canModify},
        {Delete, canModify && hasRecord && !editing},
        {Edit, canModify && hasRecord && !editing},
        {Post, editing},
        {Cancel, editing},
        {Refresh, active && !editing},
        {SetBookmark, hasRecord && !inserting},
        {GotoBookmark, active && !bookmark_.isEmpty()},
    };
    for (const auto& [which, on] : enabled)
        buttons_.at(which)->setEnabled(on);

    // Until the set is counted, what is known so far: "1 sur 100+".
    const QString total = QString::number(count) + (active && set->isCountPartial() ? "+" : "");
    // The index shown is one-based: index 2 reads "3 sur …". An active set with no current record
    // reads "0 sur N", and an inactive set shows nothing.
    info_->setText(active ? QStringLiteral("%1 sur %2").arg(hasRecord ? index + 1 : 0).arg(total)
                          : QString());
}

} // namespace ui
