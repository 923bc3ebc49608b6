#pragma once

#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QTableView;
class QTreeView;
class QAbstractItemView;

namespace db {
class DataSet;
class DataSetModel;
class DataSource;
} // namespace db

namespace ui {

class ColumnStrip;
class GroupProxyModel;

// A grid on a data set whose current row is the set's current record, both ways. Leaving a
// changed row stores it (a refusal goes to the error box and the grid stays on the row).
// With no row it says so ("Pas de données" unless told otherwise). Options: a filter row
// handed to the window, footer sums, grouping by a column (small sets only), and the keyboard
// row commands.
class DataGrid : public QWidget {
    Q_OBJECT
public:
    // Field name -> text typed in its filter cell; only cells that hold text.
    using FilterHandler = std::function<void(const QMap<QString, QString>& filter)>;
    // The footer's value for one column. A text is shown as it is, a number formatted.
    using SumFunction = std::function<QVariant()>;

    static constexpr int kFilterDelayMs = 500;
    // Beyond this many rows a footer without its own SumFunction shows nothing rather than
    // read the whole table.
    static constexpr int kMaxRowsSummed = 5000;

    explicit DataGrid(QWidget* parent = nullptr);
    explicit DataGrid(db::DataSource* source, QWidget* parent = nullptr);
    ~DataGrid() override;

    // Shows the source's set as it is now; a set given to the source later needs another call.
    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }
    db::DataSet* dataSet() const;
    db::DataSetModel* model() const { return model_; }
    QTableView* view() const { return table_; }
    // The tree shown instead of the table while grouped; nullptr before the first grouping.
    QTreeView* groupedView() const { return tree_; }

    // The columns shown, by field, with their headers; by default every field.
    void setColumns(const QStringList& fields, const QStringList& captions = {});
    // Cells edited in place (off by default: a double-click activates the row instead).
    void setEditable(bool editable);
    bool isEditable() const { return editable_; }

    void setEmptyText(const QString& text);
    QString emptyText() const;
    bool isEmptyTextShown() const;

    // Filter row: a cell over each column; what is typed reaches the handler once the keys
    // have stopped for kFilterDelayMs. Hidden until shown; hiding it keeps what was typed.
    void setFilterHandler(FilterHandler handler) { filterHandler_ = std::move(handler); }
    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    QLineEdit* filterCell(const QString& field) const;
    QMap<QString, QString> filterValues() const;
    // A check box "Activer le filtre", unticked, that shows and hides the filter row; the
    // window places it.
    QCheckBox* createFilterToggle(QWidget* parent);

    // Footer: a sum under the column. Without a function the set's rows are added up, which
    // suits small sets; for a large one give a function (e.g. a SQL SUM). Recomputed after
    // the rows change, not on every paint.
    void setFooterSum(const QString& field, SumFunction sum = {});
    QString footerText(const QString& field) const;

    // Groups the rows by a column's values in a tree (empty field: the plain table again).
    void setGroupBy(const QString& field);
    QString groupBy() const { return groupField_; }
    // A bar above the grid for choosing the grouping column.
    void setGroupingPanelVisible(bool visible);
    // Grouping reads every row: a window whose rows may be too many suspends it while they
    // are, showing the plain table read screen by screen; the choice is kept for later and
    // the panel says why in its tooltip.
    void setGroupingSuspended(bool suspended, const QString& why = {});
    bool isGroupingSuspended() const { return groupingSuspended_; }

    // Insert inserts a row; Ctrl+Delete deletes the selected rows, after "Supprimer
    // l'enregistrement ?" when confirm is on.
    void setRowCommands(bool enabled, bool confirmDelete = true);

signals:
    // Enter or a double-click on a row: the set's row index, the set already on it.
    void activated(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QAbstractItemView* activeView() const;
    bool hasOpenEditor(QAbstractItemView* view) const;
    void commitOpenEditor();
    int sourceRowOf(const QModelIndex& index) const;
    void viewCurrentChanged(const QModelIndex& current);
    bool moveSetTo(int row);
    void syncViewToSet();
    void updateEmptyText();
    void rebuildStrips();
    void nameFilterCells();
    void scheduleFooter();
    void computeFooter();
    void applyFilter();
    void deleteSelectedRows();
    void fillGroupingPanel();
    void attachStrips();

    QPointer<db::DataSource> source_;
    QPointer<db::DataSet> set_;
    std::vector<QMetaObject::Connection> setLinks_;
    db::DataSetModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QTreeView* tree_ = nullptr;
    GroupProxyModel* groups_ = nullptr;
    QLabel* empty_ = nullptr;
    ColumnStrip* filterRow_ = nullptr;
    ColumnStrip* footer_ = nullptr;
    QWidget* groupingPanel_ = nullptr;
    QComboBox* groupingChoice_ = nullptr;
    QStringList fields_;
    QStringList captions_;
    QStringList stripFields_;
    bool editable_ = false;
    bool resetting_ = false;
    bool syncing_ = false;
    bool following_ = false; // the set is moving to the view's current row
    bool rowCommands_ = false;
    bool confirmDelete_ = true;
    QString groupField_;
    bool groupingSuspended_ = false;
    QLabel* suspendedNote_ = nullptr;
    // The field the rows are grouped by now: none while grouping is suspended.
    QString shownGroup() const { return groupingSuspended_ ? QString() : groupField_; }

    FilterHandler filterHandler_;
    QTimer filterTimer_;
    QMap<QString, QString> filterTexts_;

    std::map<QString, SumFunction> sums_;
    std::map<QString, QString> footerTexts_;
    QTimer footerTimer_;
    bool footerDirty_ = false;
};

} // namespace ui
