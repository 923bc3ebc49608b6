/*
 * Composes a grid from an optional grouping panel, a filter row, a table, and a footer of sums
 * stacked in a layout, plus a tree over a grouping proxy that is built the first time grouping is
 * shown. The views read a db::DataSet through a DataSetModel, and the grid keeps the view's
 * current row and the set's current record in step both ways. A view change moves the set through
 * moveSetTo, which posts any pending edit first, and a change in the set moves the view through
 * syncViewToSet. The flags syncing_, following_ and resetting_ stop these two paths from feeding
 * each other. Filter texts are kept per field and handed to the filter handler after a delay. Sums
 * are recomputed on a zero-delay timer, and only while the grid is visible.
 */
#include "ui/DataGrid.h"

#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "ui/ColumnStrip.h"
#include "ui/GroupProxyModel.h"
#include "ui/MessageBox.h"
#include "ui/PostError.h"
#include "ui/TextLimit.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// A text cell says, as its end nears, how much of its column is left, and by how much a text
// is too long; the row's store refuses the text whole rather than the cell cutting it.
class FieldWidthDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The limit is added only when the model is a DataSetModel over a set, the editor is a line
    // edit, and the field's width is limited.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const auto* model = qobject_cast<const db::DataSetModel*>(index.model());
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (model && line && model->dataSet()) {
            const db::TextWidth width =
                model->dataSet()->fieldWidth(model->fieldAt(index.column()));
            if (width.isLimited())
                (new TextLimit(line))->setWidth(width);
        }
        return editor;
    }
};

} // namespace

namespace {

// A null value shows as empty, a string as it is, and a double or float with two decimals in the
// current locale, so 12.5 gives "12.50" with the locale's decimal sign. Any other type is shown as
// a locale-formatted whole number.
QString footerFormat(const QVariant& value) {
    if (value.isNull())
        return {};
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return QLocale().toString(value.toDouble(), 'f', 2);
    default:
        return QLocale().toString(value.toLongLong());
    }
}

// Sections are scanned in visual order and the logical index is returned. The result is 0 when
// every section is hidden.
int firstVisibleColumn(const QHeaderView* header) {
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical;
    }
    return 0;
}

} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent) {
    build();
}

DataGrid::DataGrid(db::DataSource* source, QWidget* parent)
    : DataGrid(parent) {
    setDataSource(source);
}

DataGrid::~DataGrid() = default;

void DataGrid::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    groupingPanel_ = new QWidget(this);
    groupingPanel_->setObjectName(QStringLiteral("groupingPanel"));
    auto* panelLayout = new QHBoxLayout(groupingPanel_);
    panelLayout->setContentsMargins(4, 2, 4, 2);
    panelLayout->addWidget(new QLabel(QStringLiteral("Grouper par :"), groupingPanel_));
    groupingChoice_ = new QComboBox(groupingPanel_);
    panelLayout->addWidget(groupingChoice_);
    suspendedNote_ = new QLabel(groupingPanel_);
    suspendedNote_->setObjectName(QStringLiteral("groupingSuspended"));
    suspendedNote_->hide();
    panelLayout->addWidget(suspendedNote_);
    panelLayout->addStretch();
    groupingPanel_->hide();
    // The data of the "(aucun)" item is an empty string, which setGroupBy takes to mean no
    // grouping.
    connect(groupingChoice_, &QComboBox::activated, this,
            [this](int index) { setGroupBy(groupingChoice_->itemData(index).toString()); });

    filterRow_ = new ColumnStrip(this);
    filterRow_->setObjectName(QStringLiteral("filterRow"));
    filterRow_->hide();

    table_ = new QTableView(this);
    table_->setItemDelegate(new FieldWidthDelegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The table stays read-only until setEditable is called.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    table_->horizontalHeader()->setStretchLastSection(true);
    // The filter on the table catches keys. The filter on the viewport catches its resizes, so the
    // empty-grid label can follow them.
    table_->installEventFilter(this);
    table_->viewport()->installEventFilter(this);
    // Double-clicking a row that has no source row does not emit activated.
    connect(table_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = sourceRowOf(index);
        if (row >= 0)
            emit activated(row);
    });

    footer_ = new ColumnStrip(this);
    footer_->setObjectName(QStringLiteral("footer"));
    footer_->hide();

    empty_ = new QLabel(QStringLiteral("Pas de données"), table_->viewport());
    empty_->setObjectName(QStringLiteral("emptyText"));
    empty_->setAlignment(Qt::AlignCenter);
    // The label lies over the rows, so mouse events must pass through it to the view.
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);

    layout->addWidget(groupingPanel_);
    layout->addWidget(filterRow_);
    layout->addWidget(table_, 1);
    layout->addWidget(footer_);

    // Each edit restarts this single-shot timer, so the handler runs once, kFilterDelayMs after
    // the last keystroke.
    filterTimer_.setSingleShot(true);
    filterTimer_.setInterval(kFilterDelayMs);
    connect(&filterTimer_, &QTimer::timeout, this, &DataGrid::applyFilter);
    // Sums are worked out once per burst of changes, after the event loop has settled.
    footerTimer_.setSingleShot(true);
    footerTimer_.setInterval(0);
    connect(&footerTimer_, &QTimer::timeout, this, &DataGrid::computeFooter);

    // No tree exists yet, so the strips follow the table's header.
    attachStrips();
    updateEmptyText();
}

db::DataSet* DataGrid::dataSet() const {
    return set_;
}

void DataGrid::setDataSource(db::DataSource* source) {
    for (const auto& link : setLinks_)
        disconnect(link);
    setLinks_.clear();
    source_ = source;
    set_ = source ? source->dataSet() : nullptr;

    // QAbstractItemView::setModel makes a new selection model without deleting the old one, so the
    // old one is deleted by hand. The old model is deleted only after both the view and the proxy
    // have left it.
    db::DataSetModel* old = model_;
    QItemSelectionModel* oldSelection = table_->selectionModel();
    model_ = set_ ? new db::DataSetModel(set_, this) : nullptr;
    // Columns chosen before any source existed are applied to each new model.
    if (model_ && !fields_.isEmpty())
        model_->setColumns(fields_, captions_);
    table_->setModel(model_);
    delete oldSelection;
    if (groups_)
        groups_->setSourceModel(model_);
    delete old;

    if (model_) {
        // The connection is made to the selection model that setModel has just created.
        connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { viewCurrentChanged(current); });
        const auto rowsChanged = [this] {
            updateEmptyText();
            syncViewToSet();
        };
        // A reset hides an open cell editor; the view then moves its own current cell to the
        // first row, which is no choice of the user's.
        connect(model_, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] { resetting_ = true; });
        connect(model_, &QAbstractItemModel::modelReset, this, [this, rowsChanged] {
            resetting_ = false;
            rebuildStrips();
            rowsChanged();
        });
        connect(model_, &QAbstractItemModel::rowsInserted, this, rowsChanged);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    }
    if (set_) {
        // These connections are stored so that the next setDataSource can cut them.
        setLinks_ = {
            connect(set_, &db::DataSet::currentChanged, this, &DataGrid::syncViewToSet),
            connect(set_, &db::DataSet::rowsReset, this, &DataGrid::scheduleFooter),
            // What is typed in a cell goes with the record, whoever stores it.
            connect(set_, &db::DataSet::beforePost, this, &DataGrid::commitOpenEditor),
            connect(set_, &db::DataSet::afterPost, this, &DataGrid::scheduleFooter),
            connect(set_, &db::DataSet::afterDelete, this, &DataGrid::scheduleFooter),
            connect(set_, &db::DataSet::afterCancel, this, &DataGrid::scheduleFooter),
            connect(set_, &db::DataSet::fieldChanged, this,
                    [this](const QString& field) {
                        // Only a sum of the rows themselves sees an unsaved value.
                        const auto it = sums_.find(field);
                        // A SumFunction left empty means the grid adds up the rows itself. Only
                        // such sums need to be redone when an unsaved field changes.
                        if (it != sums_.end() && !it->second)
                            scheduleFooter();
                    }),
        };
    }
    // Clearing the remembered field list forces rebuildStrips to make fresh cells for the new
    // model, even when its fields are the same.
    stripFields_.clear();
    rebuildStrips();
    updateEmptyText();
    syncViewToSet();
    scheduleFooter();
}

void DataGrid::setColumns(const QStringList& fields, const QStringList& captions) {
    fields_ = fields;
    captions_ = captions;
    if (model_)
        model_->setColumns(fields, captions);
    rebuildStrips();
}

void DataGrid::setEditable(bool editable) {
    editable_ = editable;
    table_->setEditTriggers(editable ? QAbstractItemView::DoubleClicked |
                                           QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
}

void DataGrid::setEmptyText(const QString& text) {
    empty_->setText(text);
}

QString DataGrid::emptyText() const {
    return empty_->text();
}

// isHidden reports the label's own state even while the grid itself is not shown.
bool DataGrid::isEmptyTextShown() const {
    return !empty_->isHidden();
}

QAbstractItemView* DataGrid::activeView() const {
    if (!shownGroup().isEmpty() && tree_)
        return tree_;
    return table_;
}

int DataGrid::sourceRowOf(const QModelIndex& index) const {
    if (!index.isValid())
        return -1;
    // A row in the grouping proxy is mapped back to the model's row. Any other index is already a
    // model row.
    if (index.model() == groups_)
        return groups_->sourceRow(index);
    return index.row();
}

void DataGrid::viewCurrentChanged(const QModelIndex& current) {
    // The set is left alone in three cases: when the change came from syncViewToSet, when it came
    // during a model reset, and when the set is inactive.
    if (syncing_ || resetting_ || !set_ || !set_->isActive())
        return;
    const int row = sourceRowOf(current);
    if (row < 0 || row == set_->currentIndex())
        return;
    // The move is marked as the user's, so that the sync it triggers does not scroll the view.
    following_ = true;
    moveSetTo(row);
    following_ = false;
}

bool DataGrid::moveSetTo(int row) {
    db::DataSet* set = set_;
    bool moved = false;
    if (set->isEditing()) {
        // Storing can reorder the rows (a new row takes its place in the order): remember the
        // target by its key, not by its position.
        const QStringList keys = set->keyFields();
        QVariantList values;
        // Positions can change when the record is stored, so the target is matched by key after
        // the post. Matching by key is used only if there are key fields and none of their values
        // is null.
        bool byKey = !keys.isEmpty();
        for (const QString& key : keys) {
            values << set->valueAt(row, key);
            byKey = byKey && !values.constLast().isNull();
        }
        if (!set->post()) {
            showPostError(this, set);
            // The view is put back on the set's record on the next turn of the event loop, because
            // this code runs inside the view's own current-row signal.
            QTimer::singleShot(0, this, &DataGrid::syncViewToSet);
            return false;
        }
        // Without a usable key, the old position is clamped to the last record. For example, row
        // 10 with 8 records left goes to row 7.
        moved =
            (byKey && set->locate(keys, values)) || set->moveTo(qMin(row, set->recordCount() - 1));
    } else {
        moved = set->moveTo(row);
    }
    if (!moved) {
        if (!set->lastError().isEmpty())
            showError(this, set->lastError());
        QTimer::singleShot(0, this, &DataGrid::syncViewToSet);
    }
    return moved;
}

void DataGrid::syncViewToSet() {
    QAbstractItemView* view = activeView();
    if (!view->model() || !view->selectionModel())
        return;
    const int row = set_ && set_->isActive() ? set_->currentIndex() : -1;
    const QModelIndex current = view->currentIndex();
    // The current column is kept. Without a current cell, the table uses its first visible column
    // and the tree uses column 0.
    const int column = current.isValid() ? current.column()
                       : view == table_  ? firstVisibleColumn(table_->horizontalHeader())
                                         : 0;
    QModelIndex target;
    if (row >= 0)
        target =
            view == table_ ? model_->index(row, column) : groups_->indexOfSourceRow(row, column);
    syncing_ = true;
    if (target.isValid()) {
        // The group that contains the row is opened so the row can be seen.
        if (view == tree_)
            tree_->expand(target.parent());
        // The selection is set only when it differs, so no needless current-row signal is sent
        // back.
        if (current != target || !view->selectionModel()->isSelected(target))
            view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
        // The view scrolls itself on a key and, by design, not on a click: scrolling under
        // the pointer here would make the press select the row that slid beneath it.
        if (!following_)
            view->scrollTo(target);
    } else {
        // With no current record, or no active set, nothing stays selected.
        view->selectionModel()->clear();
    }
    syncing_ = false;
}

void DataGrid::updateEmptyText() {
    QAbstractItemView* view = activeView();
    // The label moves to whichever view is active, the table or the tree.
    if (empty_->parentWidget() != view->viewport()) {
        empty_->setParent(view->viewport());
    }
    const bool none = !view->model() || view->model()->rowCount() == 0;
    empty_->setGeometry(view->viewport()->rect());
    empty_->setVisible(none);
    // The label is raised above the viewport's other children.
    if (none)
        empty_->raise();
}

void DataGrid::attachStrips() {
    // The tree's header is reached only when the tree is the active view, which requires that the
    // tree exists.
    QHeaderView* header = activeView() == table_ ? table_->horizontalHeader() : tree_->header();
    filterRow_->setHeader(header);
    footer_->setHeader(header);
}

void DataGrid::rebuildStrips() {
    QStringList fields;
    if (model_)
        for (int column = 0; column < model_->columnCount(); ++column)
            fields << model_->fieldAt(column);
    // With the same fields, the cells are kept as they are and only their names are refreshed from
    // the current headers.
    if (fields == stripFields_) {
        nameFilterCells();
        return;
    }
    stripFields_ = fields;
    filterRow_->clear();
    footer_->clear();
    for (int column = 0; column < fields.size(); ++column) {
        const QString field = fields.at(column);
        auto* cell = new QLineEdit;
        cell->setObjectName(QStringLiteral("filter_") + field);
        cell->setPlaceholderText(QStringLiteral("Clic ici pour filtrer"));
        // Filter texts are kept by field, so a rebuilt cell shows what the user had typed.
        cell->setText(filterTexts_.value(field));
        // textEdited fires only on the user's own typing, not on the setText above. An emptied
        // cell drops its field from the filter.
        connect(cell, &QLineEdit::textEdited, this, [this, field](const QString& text) {
            if (text.isEmpty())
                filterTexts_.remove(field);
            else
                filterTexts_[field] = text;
            filterTimer_.start();
        });
        filterRow_->setWidget(column, cell);
        if (sums_.count(field)) {
            auto* sum = new QLabel;
            sum->setObjectName(QStringLiteral("sum_") + field);
            sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            sum->setFrameShape(QFrame::StyledPanel);
            // A rebuilt label shows the last computed sum at once, without waiting for the timer.
            sum->setText(footerTexts_.count(field) ? footerTexts_.at(field) : QString());
            footer_->setWidget(column, sum);
        }
    }
    footer_->setVisible(!sums_.empty());
    nameFilterCells();
    fillGroupingPanel();
}

// Every filter cell shows the same placeholder: each is named after the column it sits under.
void DataGrid::nameFilterCells() {
    // For example, the cell under a column headed "Nom" is named "Filtre Nom".
    if (!model_)
        return;
    for (int column = 0; column < stripFields_.size(); ++column)
        if (QWidget* cell = filterRow_->widget(column))
            cell->setAccessibleName(QStringLiteral("Filtre ") +
                                    model_->headerData(column, Qt::Horizontal).toString());
}

void DataGrid::setFilterRowVisible(bool visible) {
    filterRow_->setVisible(visible);
    // Relayout runs straight after showing, so the cells line up with the current header at once.
    filterRow_->relayout();
}

bool DataGrid::isFilterRowVisible() const {
    return !filterRow_->isHidden();
}

QLineEdit* DataGrid::filterCell(const QString& field) const {
    // A field that is not a column gives nullptr.
    const int column = stripFields_.indexOf(field);
    return column < 0 ? nullptr : qobject_cast<QLineEdit*>(filterRow_->widget(column));
}

QMap<QString, QString> DataGrid::filterValues() const {
    return filterTexts_;
}

QCheckBox* DataGrid::createFilterToggle(QWidget* parent) {
    auto* toggle = new QCheckBox(QStringLiteral("Activer le filtre"), parent);
    toggle->setChecked(isFilterRowVisible());
    connect(toggle, &QCheckBox::toggled, this, &DataGrid::setFilterRowVisible);
    return toggle;
}

void DataGrid::applyFilter() {
    // The handler receives only the fields whose filter cell is not empty.
    if (filterHandler_)
        filterHandler_(filterTexts_);
}

void DataGrid::setFooterSum(const QString& field, SumFunction sum) {
    // An empty SumFunction makes the grid add up the field's rows itself. The strips are rebuilt
    // so that the new sum label appears.
    sums_[field] = std::move(sum);
    stripFields_.clear();
    rebuildStrips();
    scheduleFooter();
}

QString DataGrid::footerText(const QString& field) const {
    const auto it = footerTexts_.find(field);
    return it == footerTexts_.end() ? QString() : it->second;
}

void DataGrid::scheduleFooter() {
    if (sums_.empty())
        return;
    // While the grid is hidden the sum is only marked out of date, and showEvent starts the timer
    // later.
    footerDirty_ = true;
    if (isVisible())
        footerTimer_.start();
}

void DataGrid::computeFooter() {
    footerDirty_ = false;
    for (const auto& [field, sum] : sums_) {
        QVariant value;
        if (sum) {
            value = sum();
        } else if (set_ && set_->isActive() && set_->rowCountForView() <= kMaxRowsSummed) {
            double total = 0;
            bool whole = true;
            for (int row = 0; row < set_->rowCountForView(); ++row) {
                const QVariant cell = set_->valueAt(row, field);
                if (cell.isNull())
                    continue;
                const int type = cell.metaType().id();
                // The total stays a whole number unless some cell is a double or float. For
                // example, 3 and 4 give "7", while 2.5 and 1 give "3.50". Null cells are skipped.
                whole = whole && type != QMetaType::Double && type != QMetaType::Float;
                total += cell.toDouble();
            }
            value = whole ? QVariant(qlonglong(total)) : QVariant(total);
        }
        footerTexts_[field] = footerFormat(value);
        // A field that is not a column gives index -1, for which widget() returns nullptr, so no
        // label is touched.
        if (auto* label = qobject_cast<QLabel*>(footer_->widget(stripFields_.indexOf(field))))
            label->setText(footerTexts_[field]);
    }
}

void DataGrid::setGroupingSuspended(bool suspended, const QString& why) {
    groupingChoice_->setEnabled(!suspended);
    // The tooltip and the note are updated on every call, even when the suspended state itself is
    // unchanged.
    groupingChoice_->setToolTip(suspended ? why : QString());
    // Said beside the list, not only on hovering: the grouping is gone, and why.
    suspendedNote_->setText(why);
    suspendedNote_->setVisible(suspended && !why.isEmpty());
    if (suspended == groupingSuspended_)
        return;
    groupingSuspended_ = suspended;
    // groupField_ is kept while grouping is suspended, so lifting the suspension brings the same
    // grouping back.
    setGroupBy(groupField_);
}

void DataGrid::setGroupBy(const QString& chosen) {
    // The chosen field is remembered even when shownGroup() decides that nothing is grouped for
    // now.
    groupField_ = chosen;
    const QString field = shownGroup();
    // The proxy and the tree are made once, the first time grouping is shown, and are kept
    // afterwards.
    if (!field.isEmpty() && !tree_) {
        groups_ = new GroupProxyModel(this);
        groups_->setSourceModel(model_);
        tree_ = new QTreeView(this);
        tree_->setModel(groups_);
        tree_->setUniformRowHeights(true);
        tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tree_->setExpandsOnDoubleClick(true);
        tree_->header()->setDefaultAlignment(Qt::AlignCenter);
        tree_->installEventFilter(this);
        tree_->viewport()->installEventFilter(this);
        // The tree sits just after the table with the same stretch, so whichever of the two is
        // visible fills the space.
        static_cast<QVBoxLayout*>(layout())->insertWidget(layout()->indexOf(table_) + 1, tree_, 1);
        connect(tree_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { viewCurrentChanged(current); });
        connect(tree_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
            const int row = sourceRowOf(index);
            if (row >= 0)
                emit activated(row);
        });
        connect(groups_, &QAbstractItemModel::modelReset, this, [this] {
            // After each proxy reset, every top-level group row spans all the columns and all the
            // groups are opened.
            for (int group = 0; group < groups_->rowCount(); ++group)
                tree_->setFirstColumnSpanned(group, {}, true);
            tree_->expandAll();
            updateEmptyText();
            syncViewToSet();
        });
    }
    if (groups_)
        groups_->setGroupColumn(field.isEmpty() || !model_ ? -1 : model_->columnOf(field));
    table_->setVisible(field.isEmpty());
    if (tree_)
        tree_->setVisible(!field.isEmpty());
    if (groupingChoice_->count() > 0)
        groupingChoice_->setCurrentIndex(qMax(0, groupingChoice_->findData(chosen)));
    // The filter row and the footer follow the header of whichever view is now active.
    attachStrips();
    updateEmptyText();
    syncViewToSet();
}

void DataGrid::setGroupingPanelVisible(bool visible) {
    groupingPanel_->setVisible(visible);
}

void DataGrid::fillGroupingPanel() {
    groupingChoice_->clear();
    groupingChoice_->addItem(QStringLiteral("(aucun)"), QString());
    if (model_)
        for (int column = 0; column < model_->columnCount(); ++column)
            groupingChoice_->addItem(model_->headerData(column, Qt::Horizontal).toString(),
                                     model_->fieldAt(column));
    // The earlier choice is reselected by its field name after the list has been refilled.
    groupingChoice_->setCurrentIndex(qMax(0, groupingChoice_->findData(groupField_)));
    if (groups_ && !shownGroup().isEmpty())
        groups_->setGroupColumn(model_ ? model_->columnOf(groupField_) : -1);
}

void DataGrid::setRowCommands(bool enabled, bool confirmDelete) {
    rowCommands_ = enabled;
    confirmDelete_ = confirmDelete;
}

void DataGrid::deleteSelectedRows() {
    db::DataSet* set = set_;
    if (!set || !set->isActive())
        return;
    // A new row that was never stored is simply cancelled, whatever is selected.
    if (set->state() == db::DataSetState::Insert) {
        // A row that was never stored just goes away.
        set->cancel();
        return;
    }
    if (set->isEmpty())
        return;
    std::vector<int> rows;
    for (const QModelIndex& index : activeView()->selectionModel()->selectedRows())
        if (const int row = sourceRowOf(index); row >= 0)
            rows.push_back(row);
    // With nothing selected, the current record is removed.
    if (rows.empty())
        rows.push_back(set->currentIndex());
    if (confirmDelete_ &&
        showMessage(this, MessageKind::Confirmation, QStringLiteral("Supprimer l'enregistrement ?"),
                    MessageButton::Ok | MessageButton::Cancel) != MessageButton::Ok)
        return;
    // A pending edit is cancelled, not stored, before anything is removed.
    if (set->isEditing())
        set->cancel();
    // Positions shift as rows go: find each one again by its key.
    const QStringList keys = set->keyFields();
    // Key values are taken for every row before any removal, because removals shift positions.
    std::vector<QVariantList> targets;
    for (const int row : rows) {
        QVariantList values;
        for (const QString& key : keys)
            values << set->valueAt(row, key);
        targets.push_back(values);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool found = keys.isEmpty() ? set->moveTo(rows[i]) : set->locate(keys, targets[i]);
        if (!found)
            continue;
        if (!set->remove()) {
            showError(this, set->lastError());
            return;
        }
        // Without key fields only the first row is removed, since the positions of the rest are no
        // longer known.
        if (keys.isEmpty())
            break;
    }
}

void DataGrid::commitOpenEditor() {
    QAbstractItemView* view = activeView();
    const QModelIndex cell = view->currentIndex();
    // The view keeps its cell editor to itself; it is the one visible child of the viewport.
    QWidget* editor = nullptr;
    // The last visible direct child other than the empty-grid label is taken to be the editor.
    const auto children = view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        if (child != empty_ && child->isVisible())
            editor = child;
    if (editor && cell.isValid())
        emit view->itemDelegateForIndex(cell)->commitData(editor);
}

bool DataGrid::hasOpenEditor(QAbstractItemView* view) const {
    // A key a cell editor lets through (Enter, once it has committed) reaches the view too.
    const auto children = view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(children.begin(), children.end(), [this](const QWidget* child) {
        return child != empty_ && child->isVisible();
    });
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    QAbstractItemView* view = activeView();
    if (watched == view->viewport() && event->type() == QEvent::Resize)
        empty_->setGeometry(view->viewport()->rect());
    // Grid keys are ignored while a cell editor is open.
    if (watched == view && event->type() == QEvent::KeyPress && !hasOpenEditor(view)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter, Ins and Del carry the keypad modifier: they are the same keys.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            modifiers == Qt::NoModifier) {
            const int row = sourceRowOf(view->currentIndex());
            // Enter is consumed only when there is a row to activate.
            if (row >= 0) {
                emit activated(row);
                return true;
            }
        }
        if (rowCommands_ && set_ && set_->isActive()) {
            if (key->key() == Qt::Key_Insert && modifiers == Qt::NoModifier) {
                // A pending edit is posted before inserting. If the post fails, its error is shown
                // and no row is added.
                if (set_->isEditing() && !set_->post())
                    showPostError(this, set_);
                else if (!set_->insert())
                    showError(this, set_->lastError());
                return true;
            }
            if (key->key() == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
                deleteSelectedRows();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Sums that went out of date while the grid was hidden are computed now.
    if (footerDirty_)
        footerTimer_.start();
    updateEmptyText();
}

} // namespace ui
