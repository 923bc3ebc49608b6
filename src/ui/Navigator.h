#pragma once

#include <QFlags>
#include <QPointer>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <map>

class QLabel;
class QToolButton;

namespace db {
class DataSet;
class DataSource;
} // namespace db

namespace ui {

// Buttons that move through a data set and change it, with the position panel
// "[RecordIndex] sur [RecordCount]". Buttons are enabled as the set allows; a failed step
// goes to the error box and leaves the record as it was (still in editing for a store).
class Navigator : public QWidget {
    Q_OBJECT
public:
    enum Button {
        First = 0x0001,
        Prior = 0x0002,
        Next = 0x0004,
        Last = 0x0008,
        Insert = 0x0010,
        Append = 0x0020,
        Delete = 0x0040,
        Edit = 0x0080,
        Post = 0x0100,
        Cancel = 0x0200,
        Refresh = 0x0400,
        SetBookmark = 0x0800,
        GotoBookmark = 0x1000,
    };
    Q_ENUM(Button)
    Q_DECLARE_FLAGS(Buttons, Button)

    // first, prior, next, last
    static Buttons moveButtons();
    // the usual ten: the moves, insert, delete, edit, post, cancel, refresh
    static Buttons dataButtons();

    explicit Navigator(QWidget* parent = nullptr);
    explicit Navigator(db::DataSource* source, Buttons buttons = dataButtons(),
                       QWidget* parent = nullptr);

    void setDataSource(db::DataSource* source);
    db::DataSource* dataSource() const { return source_; }

    // The buttons shown, always in the order of Button.
    void setButtons(Buttons buttons);
    Buttons buttons() const { return shown_; }
    QToolButton* button(Button button) const;

    // Hints in place of the French defaults ("Premier", "Précédent"...), given in the order
    // of the buttons shown.
    void setHints(const QStringList& hints);
    void setHint(Button button, const QString& hint);
    static QString defaultHint(Button button);

    // The "3 sur 120" panel; hidden by default.
    void setInfoPanelVisible(bool visible);
    bool isInfoPanelVisible() const;
    QString infoText() const;

    // Delete asks "Supprimer l'enregistrement ?" first (on by default).
    void setConfirmDelete(bool confirm) { confirmDelete_ = confirm; }
    bool confirmDelete() const { return confirmDelete_; }

    // Runs before a button's own step, e.g. to fill a column just before the store; returning
    // false skips the step and the clicked signal (the window did the work itself).
    void setBeforeAction(std::function<bool(Button)> before) { before_ = std::move(before); }

    // What a press does: the button's step, then clicked(). Refused (false) when the button
    // is disabled or the step failed; a refused delete confirmation is no failure.
    bool click(Button button);

    // Remembered key values of the marked record, empty when none.
    QVariantList bookmark() const { return bookmark_; }

signals:
    // After the button's own step succeeded.
    void clicked(ui::Navigator::Button button);

private:
    void build();
    bool step(Button button);
    void updateState();
    void rebindSet();

    QPointer<db::DataSource> source_;
    QPointer<db::DataSet> set_;
    std::vector<QMetaObject::Connection> links_;
    Buttons shown_;
    std::map<Button, QToolButton*> buttons_;
    QLabel* info_ = nullptr;
    bool confirmDelete_ = true;
    std::function<bool(Button)> before_;
    QStringList bookmarkFields_;
    QVariantList bookmark_;
    int bookmarkIndex_ = -1;
    bool busy_ = false;
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::Navigator::Buttons)
