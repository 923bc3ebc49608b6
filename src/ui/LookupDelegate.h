#pragma once

#include <QList>
#include <QPair>
#include <QStyledItemDelegate>
#include <QVariant>

namespace ui {

// A cell showing a name that stands for a code (a user, a profile): edited by choosing among
// the names, it stores the matching code. The window gives the choices; the model gives and
// takes the code in its edit role.
class LookupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Choice = QPair<QVariant, QString>; // code, name
    explicit LookupDelegate(QObject* parent = nullptr);

    void setChoices(const QList<Choice>& choices) { choices_ = choices; }
    QList<Choice> choices() const { return choices_; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    QList<Choice> choices_;
};

} // namespace ui
