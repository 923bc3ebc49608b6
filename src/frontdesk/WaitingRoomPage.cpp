/*
 * The waiting-room page of the front desk: a toolbar of commands, a day picker and an editable
 * grid over the data module's waiting-room table. The page binds itself to the data module lazily,
 * on the first call that needs it. From then on the module's command hook decides which buttons
 * are enabled. Each command first writes any cell being typed, then attaches, then works on the
 * shared table and shows failures in message boxes. The day start copies today's appointments into
 * the list and applies the day filter. "Prochain patient" writes a name to the front desk's marker
 * table, and RzTB_RDVClick enters the patient file's current patient after asking the database
 * whether he is already listed today.
 */
#include "frontdesk/WaitingRoomPage.h"

#include "common/Clock.h"
#include "data/PatientQueries.h"
#include "data/Tdm_Medic.h"
#include "data/WaitingRoomQueries.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "frontdesk/FrontDesk.h"
#include "frontdesk/PatientFilePage.h"
#include "ui/DataGrid.h"
#include "ui/MessageBox.h"
#include "ui/PostError.h"
#include "ui/TextLimit.h"
#include "ui/UpperCaseValidator.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <iterator>

namespace {

// The list's columns, in order; CODE and CODE_PATIENT are hidden.
struct Column {
    // Data set field the column shows; its position in kColumns is also its grid column index.
    const char* field;
    // Header text, read as UTF-8 when the columns are built.
    const char* caption;
    // Applied again after every model reset, so the hidden columns stay hidden when the list is
    // re-read.
    bool hidden;
};
// Reordering these entries moves columns, and setColumnHidden and the per-column name objects
// follow, since both use the position in this array.
constexpr Column kColumns[] = {
    {"NOM_PATIENT", "NOM", false},  {"PRENOM_PATIENT", "PRENOM", false},
    {"JOUR_VISITE", "DATE", false}, {"HEURE_VISITE", "HEURE", false},
    {"CODE", "CODE", true},         {"CODE_PATIENT", "CODE_PATIENT", true},
    {"EXAMEN", "Examiné ?", false},
};
// Object name of the grid's view, and the prefix of each per-column name object, e.g.
// "cxGrid1DBTableView_ListeRDVNOM_PATIENT".
const char* const kViewName = "cxGrid1DBTableView_ListeRDV";

// Short date format of the current locale, used in the confirmation and warning texts.
QString shortDate(const QDate& date) {
    return QLocale().toString(date, QLocale::ShortFormat);
}

// Field of the cell's column, or an empty string when the model is not a DataSetModel; then no
// field test in the delegate matches and the default behaviour applies.
QString fieldOf(const QModelIndex& index) {
    const auto* model = qobject_cast<const db::DataSetModel*>(index.model());
    return model ? model->fieldAt(index.column()) : QString();
}

// In-place editors of the list: names in capitals that say how much of their column's width is
// left, a date, a time of day, and "Examiné ?" read-only. An editor that was only looked at
// writes nothing, so tabbing through a row does not put it into editing.
class WaitingListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Chooses the editor by field: none for EXAMEN, so the cell cannot be edited; a popup date for
    // the day; an hours:minutes time; capitals-only line edits for the names.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const QString field = fieldOf(index);
        if (field == "EXAMEN")
            return nullptr;
        if (field == "JOUR_VISITE") {
            auto* editor = new QDateEdit(parent);
            editor->setCalendarPopup(true);
            editor->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
            return editor;
        }
        if (field == "HEURE_VISITE") {
            auto* editor = new QTimeEdit(parent);
            editor->setDisplayFormat("HH:mm");
            return editor;
        }
        if (field == "NOM_PATIENT" || field == "PRENOM_PATIENT") {
            auto* editor = new QLineEdit(parent);
            editor->setFrame(false);
            editor->setValidator(new ui::UpperCaseValidator(editor));
            if (const auto* model = qobject_cast<const db::DataSetModel*>(index.model()))
                (new ui::TextLimit(editor))->setWidth(model->dataSet()->fieldWidth(field));
            return editor;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // Fills the editor; an empty day or time starts at today or now rather than at the editor's
    // default.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QVariant value = index.data(Qt::EditRole);
        if (auto* date = qobject_cast<QDateEdit*>(editor))
            date->setDate(value.isNull() ? Clock::today() : value.toDate());
        else if (auto* time = qobject_cast<QTimeEdit*>(editor))
            time->setTime(value.isNull() ? Clock::time() : value.toTime());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(value.toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
        // Records exactly what the editor showed, after filling it, so setModelData can tell an
        // untouched editor from an edited one.
        editor->setProperty("shownValue", editorValue(editor));
    }

    // An untouched editor writes nothing. Example: an empty JOUR_VISITE opens showing today; if
    // the user tabs on without changing it, the values match and the cell stays empty instead of
    // receiving today.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const QVariant value = editorValue(editor);
        if (value.isValid() && value == editor->property("shownValue"))
            return;
        // An invalid value comes from an editor the base delegate made, so the base delegate
        // writes it.
        if (value.isValid())
            model->setData(index, value);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

    // Every column but EXAMEN paints normally; EXAMEN paints its cell background, then a read-only
    // check box centred in the cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (fieldOf(index) != "EXAMEN") {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem cell(option);
        initStyleOption(&cell, index);
        // The text is cleared so the stored number is not drawn under the box.
        cell.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

        QStyleOptionButton box;
        // The indicator's size comes from the style; only its position is then moved to the cell's
        // centre.
        box.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
        box.rect.moveCenter(option.rect.center());
        box.state = QStyle::State_Enabled | QStyle::State_ReadOnly;
        // examState maps 1 to ticked, -1 to unticked and anything else, null included, to the
        // third state.
        switch (WaitingRoomPage::examState(index.data(Qt::EditRole))) {
        case Qt::Checked:
            box.state |= QStyle::State_On;
            break;
        case Qt::Unchecked:
            box.state |= QStyle::State_Off;
            break;
        case Qt::PartiallyChecked:
            box.state |= QStyle::State_NoChange;
            break;
        }
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }

private:
    // The editor's current value, in the same form for setEditorData's snapshot and for the write.
    // Times drop their seconds, e.g. 14:05:37 becomes 14:05:00, so the values compared and the
    // value written carry none. Editors this class did not make give an invalid value.
    static QVariant editorValue(QWidget* editor) {
        if (auto* date = qobject_cast<QDateEdit*>(editor))
            return date->date();
        if (auto* time = qobject_cast<QTimeEdit*>(editor))
            return QTime(time->time().hour(), time->time().minute());
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            return line->text();
        return {};
    }
};

} // namespace

// --- day picker ------------------------------------------------------------------------

DayPicker::DayPicker(QWidget* parent)
    : QWidget(parent) {
    // A tick box that turns the day filter on and off, beside the day it filters on.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    check_ = new QCheckBox(this);
    check_->setObjectName("rzDate_RDVCheckBox");
    check_->setAccessibleName("Filtrer par jour");
    edit_ = new QDateEdit(this);
    edit_->setObjectName("rzDate_RDVDate");
    edit_->setAccessibleName("Jour des RDV");
    edit_->setCalendarPopup(true);
    edit_->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // The picker starts on today; dayStart sets it again at each day start.
    edit_->setDate(Clock::today());
    layout->addWidget(check_);
    layout->addWidget(edit_);
    // Today is marked in the popup calendar from the start.
    markToday();

    // A change of the tick or of the day each emits changed, which the page turns into
    // rzDate_RDVChange; callers that must set the day without that block the signals.
    connect(check_, &QCheckBox::toggled, this, [this] { emit changed(); });
    connect(edit_, &QDateEdit::dateChanged, this, [this] { emit changed(); });
}

QDate DayPicker::date() const {
    return edit_->date();
}

void DayPicker::setDate(const QDate& date) {
    edit_->setDate(date);
}

bool DayPicker::isChecked() const {
    return check_->isChecked();
}

void DayPicker::setChecked(bool checked) {
    check_->setChecked(checked);
}

// Moves the calendar's mark to the current day; without a calendar widget nothing is marked.
void DayPicker::markToday() {
    QCalendarWidget* calendar = edit_->calendarWidget();
    if (!calendar)
        return;
    // The day marked before is restored to plain text first, so after midnight only the new day
    // stands out.
    if (marked_.isValid())
        calendar->setDateTextFormat(marked_, QTextCharFormat());
    marked_ = Clock::today();
    QTextCharFormat today;
    today.setFontWeight(QFont::Bold);
    today.setFontUnderline(true);
    today.setForeground(QColor(0xc0, 0x00, 0x00));
    calendar->setDateTextFormat(marked_, today);
}

// --- build -----------------------------------------------------------------------------

WaitingRoomPage::WaitingRoomPage(FrontDesk* frontDesk, Tdm_Medic* module,
                                 PatientFilePage* patientFile, QWidget* sheet)
    : QWidget(sheet)
    , frontDesk_(frontDesk)
    , dm_(module)
    , patientFile_(patientFile) {
    // The page fills the sheet it is given through a margin-free layout made here, with the
    // toolbar above the list tabs.
    setObjectName("WaitingRoomPage");
    auto* sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildToolbar();
    layout->addWidget(RzToolbar1);
    buildList();
    layout->addWidget(RzPageControl1, 1);

    // The picker drives the day filter, and a change of list tab re-reads the list.
    connect(rzDate_RDV, &DayPicker::changed, this, &WaitingRoomPage::rzDate_RDVChange);
    connect(RzPageControl1, &QTabWidget::currentChanged, this,
            &WaitingRoomPage::RzPageControl1Change);
}

// Undoes attach's setWaitingListShown(true); a page that never attached told the module nothing.
WaitingRoomPage::~WaitingRoomPage() {
    if (attached_ && dm_)
        dm_->setWaitingListShown(false);
}

// Each tool names the member that receives its button, its object name, tooltip, standard icon and
// click handler; add builds the button, connects it and stores the pointer through tool.button.
void WaitingRoomPage::buildToolbar() {
    RzToolbar1 = new QToolBar(this);
    RzToolbar1->setObjectName("RzToolbar1");
    RzToolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);

    struct Tool {
        QToolButton** button;
        const char* name;
        const char* hint;
        QStyle::StandardPixmap picture;
        void (WaitingRoomPage::*click)();
    };
    const auto add = [this](const Tool& tool) {
        auto* button = new QToolButton(RzToolbar1);
        button->setObjectName(tool.name);
        button->setToolTip(tool.hint);
        button->setIcon(style()->standardIcon(tool.picture));
        // The data module's hook enables them once the waiting room is open.
        button->setEnabled(false);
        connect(button, &QToolButton::clicked, this, tool.click);
        RzToolbar1->addWidget(button);
        *tool.button = button;
    };
    // This list's order is the toolbar's order; the day picker and the last two buttons follow it.
    for (const Tool& tool :
         {Tool{&RzToolButton_AddSalleAttente, "RzToolButton_AddSalleAttente", "Prendre un RDV",
               QStyle::SP_FileDialogNewFolder, &WaitingRoomPage::RzToolButton_AddSalleAttenteClick},
          Tool{&RzToolButton_DeleteSalleAttente, "RzToolButton_DeleteSalleAttente",
               "Supprimer un RDV", QStyle::SP_TrashIcon,
               &WaitingRoomPage::RzToolButton_DeleteSalleAttenteClick},
          Tool{&RzToolButton_SaveSalleAttente, "RzToolButton_SaveSalleAttente", "Valider",
               QStyle::SP_DialogApplyButton, &WaitingRoomPage::RzToolButton_SaveSalleAttenteClick},
          Tool{&RzToolButton_CancelSalleAttente, "RzToolButton_CancelSalleAttente", "Annuler",
               QStyle::SP_DialogCancelButton,
               &WaitingRoomPage::RzToolButton_CancelSalleAttenteClick},
          Tool{&RzToolButton_CreatePatientFile, "RzToolButton_CreatePatientFile",
               "Créer la fiche patient", QStyle::SP_FileDialogDetailedView,
               &WaitingRoomPage::RzToolButton_CreatePatientFileClick}})
        add(tool);
    // The hint follows the pointer: it says whether the file would be created or shown.
    RzToolButton_CreatePatientFile->setMouseTracking(true);
    // Mouse moves over the button reach eventFilter, which refreshes its tooltip.
    RzToolButton_CreatePatientFile->installEventFilter(this);

    rzDate_RDV = new DayPicker(RzToolbar1);
    rzDate_RDV->setObjectName("rzDate_RDV");
    RzToolbar1->addWidget(rzDate_RDV);

    add({&RzToolButton_Prochain_Patient, "RzToolButton_Prochain_Patient", "Prochain patient ...",
         QStyle::SP_MediaPlay, &WaitingRoomPage::RzToolButton_Prochain_PatientClick});
    add({&RzToolButton_Purger_Liste, "RzToolButton_Purger_Liste", "Purger la Liste",
         QStyle::SP_DialogResetButton, &WaitingRoomPage::RzToolButton_Purger_ListeClick});
}

void WaitingRoomPage::buildList() {
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName("RzPageControl1");
    TabSheet_RDV = new QWidget(RzPageControl1);
    TabSheet_RDV->setObjectName("TabSheet_RDV");
    // The calendar page is never shown; it holds no scheduler.
    TabSheet_Calendrier = new QWidget(RzPageControl1);
    TabSheet_Calendrier->setObjectName("TabSheet_Calendrier");
    RzPageControl1->addTab(TabSheet_RDV, "LISTE DES RDV");
    RzPageControl1->addTab(TabSheet_Calendrier, "CALENDRIER");
    // Index 1 is the calendar sheet added just above.
    RzPageControl1->setTabVisible(1, false);

    auto* layout = new QVBoxLayout(TabSheet_RDV);
    layout->setContentsMargins(0, 0, 0, 0);
    cxGrid1 = new ui::DataGrid(TabSheet_RDV);
    cxGrid1->setObjectName("cxGrid1");
    layout->addWidget(cxGrid1);

    QStringList fields;
    QStringList captions;
    for (const Column& column : kColumns) {
        fields << column.field;
        captions << QString::fromUtf8(column.caption);
    }
    cxGrid1->setColumns(fields, captions);
    // Cells are edited in place through WaitingListDelegate.
    cxGrid1->setEditable(true);
    cxGrid1->setEmptyText("Liste d'attente vide");

    QTableView* view = cxGrid1->view();
    view->setObjectName(kViewName);
    view->setItemDelegate(new WaitingListDelegate(view));
    // Tab walks the cells; Enter is handled by this page's event filter.
    view->setTabKeyNavigation(true);
    // Enter moves on to the next cell; the grid's own filter would take it as activation.
    view->installEventFilter(this);
    // The columns by name, for whoever reads a cell of the current row.
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        // These objects belong to the view and hold the field name and its column index for
        // lookups by name.
        auto* column = new QObject(view);
        column->setObjectName(QString(kViewName) + kColumns[i].field);
        column->setProperty("field", QString(kColumns[i].field));
        column->setProperty("index", i);
    }
}

// The data module is made after the main window: attach on the frame's first call.
bool WaitingRoomPage::attach() {
    // Callable any number of times; without a data module it returns false and each caller stops
    // without doing anything.
    if (attached_)
        return true;
    if (!dm_)
        return false;
    // Set first, so any call that comes back into attach during the binding sees the page attached
    // and does not bind twice.
    attached_ = true;
    cxGrid1->setDataSource(dm_->ds_SalleAttente);
    const auto hideColumns = [this] {
        for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
            cxGrid1->view()->setColumnHidden(i, kColumns[i].hidden);
    };
    // Hiding is applied now and again after every reset of the grid's model.
    connect(cxGrid1->model(), &QAbstractItemModel::modelReset, this, hideColumns);
    hideColumns();
    // Entries typed into the list are tied to their patients by name from now on.
    dm_->setWaitingListShown(true);
    // The module's hook sets the buttons from now on; the current state is applied at once so the
    // buttons do not stay disabled until its first change.
    connect(dm_, &Tdm_Medic::waitingRoomCommandsChanged, this, &WaitingRoomPage::applyCommands);
    applyCommands(dm_->waitingRoomCommands());
    return true;
}

void WaitingRoomPage::attachDataModule() {
    attach();
}

// The store flag enables both Valider and Annuler; the rows flag enables the three commands that
// act on a listed entry.
void WaitingRoomPage::applyCommands(const WaitingRoomCommands& commands) {
    RzToolButton_DeleteSalleAttente->setEnabled(commands.deleteEnabled);
    RzToolButton_AddSalleAttente->setEnabled(commands.addEnabled);
    RzToolButton_SaveSalleAttente->setEnabled(commands.storeEnabled);
    RzToolButton_CancelSalleAttente->setEnabled(commands.storeEnabled);
    RzToolButton_Prochain_Patient->setEnabled(commands.rowsEnabled);
    RzToolButton_CreatePatientFile->setEnabled(commands.rowsEnabled);
    RzToolButton_Purger_Liste->setEnabled(commands.rowsEnabled);
}

// Needs the data module; callers attach first, and the tooltip path checks attached_.
db::DataSet* WaitingRoomPage::table() const {
    return dm_->IBCTable_SalleAttente;
}

// Empty when the waiting-room table is closed, so messages built from it show blank names.
QString WaitingRoomPage::cellText(const QString& field) const {
    db::DataSet* set = table();
    return set->isActive() ? set->value(field).toString() : QString();
}

// True when the table was already open or opens now; otherwise its error is shown and callers
// stop.
bool WaitingRoomPage::openWaitingRoom() {
    if (table()->isActive() || table()->open())
        return true;
    ui::showError(this, table()->lastError());
    return false;
}

// Example: 1 gives ticked, -1 unticked, 0 or null the third state.
Qt::CheckState WaitingRoomPage::examState(const QVariant& examen) {
    if (examen.isNull() || !examen.isValid())
        return Qt::PartiallyChecked;
    switch (examen.toInt()) {
    case 1:
        return Qt::Checked;
    case -1:
        return Qt::Unchecked;
    default:
        return Qt::PartiallyChecked;
    }
}

// --- keyboard and pointer --------------------------------------------------------------

bool WaitingRoomPage::eventFilter(QObject* watched, QEvent* event) {
    // One filter serves two watched objects: the create-file button's mouse moves and the grid's
    // key presses.
    if (watched == RzToolButton_CreatePatientFile && event->type() == QEvent::MouseMove) {
        RzToolButton_CreatePatientFileMouseMove();
    } else if (watched == cxGrid1->view() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Only a bare Enter is taken; the keypad flag is masked off, so keypad Enter counts while
        // Shift+Enter passes through.
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // An open editor has queued its commit: move once it has been written.
            QWidget* focus = QApplication::focusWidget();
            // When the focus is an editor inside the grid, its commit is still queued, so the move
            // waits one event-loop turn and the typed value is written before the current cell
            // changes.
            if (focus && focus != cxGrid1->view() && cxGrid1->view()->isAncestorOf(focus))
                QTimer::singleShot(0, this, &WaitingRoomPage::moveToNextCell);
            else
                moveToNextCell();
            // The key is consumed, so the view never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Moves to the next visible cell in header order, skipping hidden columns. Example: from HEURE
// (visual 3) the walk passes hidden CODE and CODE_PATIENT and lands on EXAMEN (6); from EXAMEN no
// column is left, so it goes to the next row's NOM. On the last row it stays put.
void WaitingRoomPage::moveToNextCell() {
    QTableView* view = cxGrid1->view();
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !view->model())
        return;
    const QHeaderView* header = view->horizontalHeader();
    const auto visibleFrom = [header](int visual) {
        for (; visual < header->count(); ++visual)
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                return header->logicalIndex(visual);
        return -1;
    };
    int row = current.row();
    int column = visibleFrom(header->visualIndex(current.column()) + 1);
    if (column < 0) {
        // Past the last cell: the next row's first one; leaving the row stores it.
        if (row + 1 >= view->model()->rowCount())
            return;
        ++row;
        column = visibleFrom(0);
    }
    view->setCurrentIndex(view->model()->index(row, column));
}

// What is being typed in a cell belongs to the entry: a command on the entry writes it first,
// as leaving the cell would.
void WaitingRoomPage::commitEditor() {
    QTableView* view = cxGrid1->view();
    QAbstractItemDelegate* delegate = view->itemDelegate();
    for (QWidget* child : view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || !view->indexAt(child->geometry().center()).isValid() ||
            child->objectName() == "emptyText")
            continue;
        emit delegate->commitData(child);
        emit delegate->closeEditor(child, QAbstractItemDelegate::NoHint);
    }
}

// The data set's current record is taken as the model row, and the first column (NOM) is opened
// for typing; with no current record nothing happens.
void WaitingRoomPage::focusFirstCell() {
    QTableView* view = cxGrid1->view();
    const int row = table()->currentIndex();
    if (!view->model() || row < 0)
        return;
    const QModelIndex first = view->model()->index(row, 0);
    view->setFocus();
    view->setCurrentIndex(first);
    view->edit(first);
}

// --- day start and day filter ----------------------------------------------------------

void WaitingRoomPage::tickDayFilter() {
    // Brings about exactly one filter application: a ticked picker re-applies directly, while
    // ticking an unticked one emits changed, which runs rzDate_RDVChange.
    if (!attach())
        return;
    if (rzDate_RDV->isChecked())
        rzDate_RDVChange();
    else
        rzDate_RDV->setChecked(true);
}

// Filters the list to the picker's day when ticked and lifts the filter otherwise.
void WaitingRoomPage::rzDate_RDVChange() {
    if (!attach())
        return;
    db::DataSet* set = table();
    const bool ticked = rzDate_RDV->isChecked();
    // Exactly one re-read happens when the set is open and not being edited; an entry being
    // typed keeps its place and the filter applies at the next read.
    const bool rereads = set->isActive() && !set->isEditing() && (ticked || set->isFiltered());
    if (ticked) {
        WaitingRoomQueries::filterByDay(set, rzDate_RDV->date());
        set->setFiltered(true);
    } else {
        set->setFiltered(false);
    }
    // An error is reported only when a read took place.
    if (rereads && !set->lastError().isEmpty())
        ui::showError(this, set->lastError());
}

// Runs the start of a day: picker to today, today's appointments copied into the list, then the
// list read with the filter.
void WaitingRoomPage::dayStart() {
    if (!attach())
        return;
    const QDate today = Clock::today();
    rzDate_RDV->markToday();
    {
        // The day is set without emitting changed, so no filtered read happens before the copy.
        const QSignalBlocker quiet(rzDate_RDV);
        rzDate_RDV->setDate(today);
    }

    db::DataSet* appointments = dm_->IBCTable_RDV;
    // If the appointments table cannot be opened or its first row reached, the day start ends here
    // with that table's error and nothing is copied.
    if ((!appointments->isActive() && !appointments->open()) || !appointments->first()) {
        ui::showError(this, appointments->lastError());
        return;
    }

    // Today's appointments whose patient has a file and is not yet in today's list.
    QString error;
    // A failed copy is reported, but the filter and the read still go ahead.
    if (!WaitingRoomQueries::copyAppointments(dm_->con_vireon, today, Clock::time(), &error))
        ui::showError(this, error);

    // The day filter, and the list read once with what was just copied.
    db::DataSet* set = table();
    // On a closed set the filter is set first, so the single open reads the filtered list.
    if (!set->isActive()) {
        rzDate_RDVChange();
        openWaitingRoom();
        return;
    }
    // The same condition rzDate_RDVChange uses, with the set known to be open: when the filter
    // change will re-read, no extra refresh is made; otherwise a refresh brings in the rows just
    // copied.
    const bool filterRereads = !set->isEditing() && (rzDate_RDV->isChecked() || set->isFiltered());
    rzDate_RDVChange();
    if (!filterRereads && !set->refresh())
        ui::showError(this, set->lastError());
}

// --- commands --------------------------------------------------------------------------

void WaitingRoomPage::RzToolButton_AddSalleAttenteClick() {
    // Appends an entry stamped with today and the current time, then opens its name cell for
    // typing.
    commitEditor();
    if (!attach() || !openWaitingRoom())
        return;
    db::DataSet* set = table();
    if (!set->append() || !set->setValue("JOUR_VISITE", Clock::today()) ||
        !set->setValue("HEURE_VISITE", Clock::time())) {
        ui::showError(this, set->lastError());
        return;
    }
    focusFirstCell();
}

void WaitingRoomPage::RzToolButton_DeleteSalleAttenteClick() {
    commitEditor();
    if (!attach() || !table()->isActive())
        return;
    db::DataSet* set = table();
    // The names come from the entry currently selected in the list.
    const QString question = QStringLiteral("Supprimer [%1 %2] de la salle d'attente?")
                                 .arg(cellText("NOM_PATIENT"), cellText("PRENOM_PATIENT"));
    if (ui::showMessage(this, ui::MessageKind::Confirmation, question,
                        ui::MessageButton::Ok | ui::MessageButton::Cancel) != ui::MessageButton::Ok)
        return;
    // After a removal the list is read again so it matches the database.
    if (!set->remove() || !set->refresh())
        ui::showError(this, set->lastError());
}

// A failed post is reported through showPostError with the set; a successful one is followed by a
// re-read.
void WaitingRoomPage::RzToolButton_SaveSalleAttenteClick() {
    commitEditor();
    if (!attach() || !table()->isActive())
        return;
    db::DataSet* set = table();
    if (!set->post())
        ui::showPostError(this, set);
    else if (!set->refresh())
        ui::showError(this, set->lastError());
}

// Drops unposted changes to the current entry; unlike the other commands it does not check that
// the table is open.
void WaitingRoomPage::RzToolButton_CancelSalleAttenteClick() {
    commitEditor();
    if (attach())
        table()->cancel();
}

// Looks the entry's names up through the front desk's search. If no file matches, it offers to
// create one from the entry's raw values; if one does, it offers to switch to the patient page.
void WaitingRoomPage::RzToolButton_CreatePatientFileClick() {
    commitEditor();
    if (!attach())
        return;
    const QString n = cellText("NOM_PATIENT");
    const QString p = cellText("PRENOM_PATIENT");
    const bool found = frontDesk_->Recherche(n, p);
    if (!frontDesk_->IBCQuery_PPT()->isActive()) {
        ui::showError(this, frontDesk_->IBCQuery_PPT()->lastError());
        return;
    }

    if (!found) {
        if (ui::showMessage(
                this, ui::MessageKind::Confirmation,
                QStringLiteral("Voulez-vous créer la fiche du patient %1 %2 ?").arg(n, p),
                ui::MessageButton::Yes | ui::MessageButton::No) != ui::MessageButton::Yes)
            return;
        patientFile_->createFileFor(table()->value("NOM_PATIENT"),
                                    table()->value("PRENOM_PATIENT"));
        return;
    }

    if (ui::showMessage(
            this, ui::MessageKind::Confirmation,
            QStringLiteral("La fiche du patient %1 %2 existe déjà, voulez-vous la consulter ?")
                .arg(n, p),
            ui::MessageButton::Yes | ui::MessageButton::No) == ui::MessageButton::Yes)
        frontDesk_->setCurrentPage(FrontDesk::PagePatient);
    // The file is shown on the patient page whether or not the user chose to switch to it.
    patientFile_->showFileOf(n, p);
}

// Keeps the button's tooltip in step with the entry under the cursor; it stays silent on any
// failure and skips entries missing either name.
void WaitingRoomPage::RzToolButton_CreatePatientFileMouseMove() {
    if (!attached_)
        return;
    const QString n = cellText("NOM_PATIENT");
    const QString p = cellText("PRENOM_PATIENT");
    if (n.isEmpty() || p.isEmpty())
        return;
    const bool found = frontDesk_->Recherche(n, p);
    // A pointer movement is no occasion for an error box; the hint just stays.
    if (!frontDesk_->IBCQuery_PPT()->isActive())
        return;
    // The tooltip puts the first name before the last name, unlike the confirmation texts.
    RzToolButton_CreatePatientFile->setToolTip(
        (found ? QStringLiteral("Consultation de la fiche du patient %1 %2")
               : QStringLiteral("Création de la fiche du patient %1 %2"))
            .arg(p, n));
}

// The first patient of the shared table's current set (a search may have narrowed it) whose
// names begin with these, letter case counting. Candidates come from TB_PATIENT in the
// table's order; the first one the set holds wins.
bool WaitingRoomPage::findPatientByPrefix(const QString& nom, const QString& prenom,
                                          QVariant* code) {
    *code = QVariant();
    // False only after an error box; true with a null code means no patient matched.
    db::DataSet* patients = dm_->IBCTable_Patient;
    if (!patients->isActive()) {
        ui::showError(this, db::DataSet::closedSetMessage());
        return false;
    }
    // Every name begins with an empty one: an entry without a last name names nobody.
    if (nom.isEmpty())
        return true;
    db::DataSet candidates(dm_->con_vireon);
    db::setStatement(&candidates,
                     PatientQueries::codesByNamePrefixes(nom, prenom, patients->orderBy()));
    if (!candidates.open()) {
        ui::showError(this, candidates.lastError());
        return false;
    }
    for (int row = 0; row < candidates.recordCount(); ++row) {
        const QVariant candidate = candidates.valueAt(row, "CODE_PATIENT");
        // A file being typed or changed is not moved off; the first candidate stands.
        if (patients->isEditing()) {
            *code = candidate;
            return true;
        }
        // A located candidate becomes the patient table's current row; a miss without an error
        // means the current set lacks it, and the next candidate is tried.
        if (patients->locate("CODE_PATIENT", candidate)) {
            *code = candidate;
            return true;
        }
        if (!patients->lastError().isEmpty()) {
            ui::showError(this, patients->lastError());
            return false;
        }
    }
    return true;
}

// Writes fullName into the marker table, appending a row when the table is empty and editing the
// current one otherwise; any failed step cancels the pending change and returns false.
bool WaitingRoomPage::writeNextPatientMarker(const QString& fullName) {
    db::DataSet* marker = frontDesk_->IBCTable_TMP();
    // Read again first: another workstation may have named a patient since, and an update
    // of the row as it was read would find nothing to change.
    const bool ready = marker->isActive() ? marker->refresh() : marker->open();
    const bool stored = ready && (marker->isEmpty() ? marker->append() : marker->edit()) &&
                        marker->setValue("NOM_PRENOM", fullName) && marker->post();
    if (!stored)
        marker->cancel();
    return stored;
}

// Names the selected entry as the next patient: refused if already examined; if no patient file
// matches the names, the create-file flow runs instead; otherwise the marker is written and the
// outcome shown.
void WaitingRoomPage::RzToolButton_Prochain_PatientClick() {
    commitEditor();
    if (!attach() || !table()->isActive())
        return;
    db::DataSet* set = table();
    const QString nom = set->value("NOM_PATIENT").toString();
    const QString prenom = set->value("PRENOM_PATIENT").toString();
    // Example: "DUPONT" and "JEAN" give "DUPONT JEAN", the text stored in the marker.
    const QString fullName = nom + ' ' + prenom;
    const QVariant examen = set->value("EXAMEN");
    // Only EXAMEN equal to 1 counts as examined; -1 and null pass.
    if (!examen.isNull() && examen.toInt() == 1) {
        ui::showMessage(this, ui::MessageKind::Warning,
                        QStringLiteral("%1 a déjà était examiné !").arg(fullName),
                        ui::MessageButton::Ok);
        return;
    }
    QVariant patient;
    // An error already shown stops here; no matching file leaves patient null.
    if (!findPatientByPrefix(nom, prenom, &patient))
        return;
    if (patient.isNull()) {
        RzToolButton_CreatePatientFileClick();
        return;
    }
    if (writeNextPatientMarker(fullName))
        ui::showMessage(this, ui::MessageKind::Plain,
                        QStringLiteral("[%1] est le prochain patient qui passera chez le médecin.")
                            .arg(fullName),
                        ui::MessageButton::Ok);
    else
        ui::showMessage(this, ui::MessageKind::Plain, QStringLiteral("Erreur d'enregistrement"),
                        ui::MessageButton::Ok);
}

// Deletes the picker's day's unexamined entries after showing how many there are; the day is used
// even when the filter is not ticked.
void WaitingRoomPage::RzToolButton_Purger_ListeClick() {
    commitEditor();
    if (!attach())
        return;
    const QDate day = rzDate_RDV->date();
    db::DataSet* query = frontDesk_->IBCQuery_PPT();
    // The front desk's shared query is re-used, so whatever it held before is replaced by this
    // count.
    db::setStatement(query, WaitingRoomQueries::unexaminedCount(day));
    if (!query->open()) {
        ui::showError(this, query->lastError());
        return;
    }
    const int count = query->value("NBR").toInt();
    const QString question = QStringLiteral("[Date du : %1] -- %2 enregistrement(s) à supprimer de "
                                            "la salle d'attente. Continuer Oui/Non ?")
                                 .arg(shortDate(day))
                                 .arg(count);
    if (ui::showMessage(this, ui::MessageKind::Information, question,
                        ui::MessageButton::Yes | ui::MessageButton::No) != ui::MessageButton::Yes)
        return;
    QString error;
    if (!WaitingRoomQueries::purgeUnexamined(dm_->con_vireon, day, &error)) {
        ui::showError(this, error);
        return;
    }
    // A closed list is left closed; an open one is re-read so the purged rows disappear.
    if (table()->isActive() && !table()->refresh())
        ui::showError(this, table()->lastError());
}

// Each change of list tab opens the list if closed, otherwise re-reads it.
void WaitingRoomPage::RzPageControl1Change() {
    if (!attach())
        return;
    if (!table()->isActive()) {
        openWaitingRoom();
        return;
    }
    if (!table()->refresh())
        ui::showError(this, table()->lastError());
}

// --- storing an entry ------------------------------------------------------------------

bool WaitingRoomPage::appendEntry(const QString& nom, const QString& prenom,
                                  const QVariant& codePatient) {
    // Adds an entry for the given patient stamped with today and now; the module posts it for that
    // patient code. Any failure shows the set's last error and returns false.
    db::DataSet* set = table();
    const bool filled = set->append() && set->setValue("NOM_PATIENT", nom) &&
                        set->setValue("PRENOM_PATIENT", prenom) &&
                        set->setValue("CODE_PATIENT", codePatient) &&
                        set->setValue("JOUR_VISITE", Clock::today()) &&
                        set->setValue("HEURE_VISITE", Clock::time());
    const bool stored = filled && dm_->postWaitingEntryFor(codePatient);
    if (!stored)
        ui::showError(this, set->lastError());
    return stored;
}

// Enters the patient file's current patient into today's waiting list, or moves to his entry when
// he is already there.
void WaitingRoomPage::RzTB_RDVClick() {
    if (!attach())
        return;
    db::DataSet* patients = dm_->IBCTable_Patient;
    // No patient, nothing to book.
    if (!patients->isActive() || patients->value("CODE_PATIENT").isNull())
        return;
    // A file still being written is stored first: an entry must name a patient that exists.
    if (patients->isEditing() && !patientFile_->storePending())
        return;
    // The waiting room must be open before the database check and the append.
    if (!openWaitingRoom())
        return;
    const QVariant code = patients->value("CODE_PATIENT");
    const QString nom = patients->value("NOM_PATIENT").toString();
    const QString prenom = patients->value("PRENOM_PATIENT").toString();
    const QDate today = Clock::today();

    // Asked of the database, not of the rows the day filter happens to show: with the
    // picker on another day, or another workstation's entry not yet read, the patient would
    // be entered twice.
    const auto alreadyEntered = [&](bool* entered) {
        int count = 0;
        QString error;
        if (!WaitingRoomQueries::entriesOf(dm_->con_vireon, code, today, &count, &error)) {
            ui::showError(this, error);
            return false;
        }
        *entered = count > 0;
        return true;
    };
    bool entered = false;
    if (!alreadyEntered(&entered))
        return;
    if (entered) {
        ui::showMessage(
            this, ui::MessageKind::Warning,
            QStringLiteral("%1 a déjà pris un RDV pour le, %2 !").arg(nom, shortDate(today)),
            ui::MessageButton::Ok);
        return;
    }
    // The waiting-room page is brought to the front before the second check.
    frontDesk_->setCurrentPage(FrontDesk::PageSalleAttente);
    // The day start may just have copied this patient's appointment for today.
    if (!alreadyEntered(&entered))
        return;
    if (entered) {
        // Moves the list onto the patient's entry for today instead of adding a second one.
        table()->locate({"CODE_PATIENT", "JOUR_VISITE"}, {code, today});
        return;
    }
    // Errors are shown inside appendEntry, so its result is not needed here.
    appendEntry(nom, prenom, code);
}
