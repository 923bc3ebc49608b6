#include "ui/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace ui {
namespace {

// The name this code gave, so that a later hint replaces it but a name set since stays.
constexpr char kGivenName[] = "vireonGivenName";

QString plain(const QString& hint) {
    if (!Qt::mightBeRichText(hint))
        return hint.simplified();
    QTextDocument document;
    document.setHtml(hint);
    return document.toPlainText().simplified();
}

QString hintOf(QWidget* widget) {
    // A tool bar too narrow for its commands shows the rest behind this button, which Qt
    // leaves without text or hint.
    if (widget->objectName() == QLatin1String("qt_toolbar_ext_button"))
        return QStringLiteral("Autres commandes");
    QString hint = plain(widget->toolTip());
    if (hint.isEmpty()) {
        if (auto* tool = qobject_cast<QToolButton*>(widget); tool && tool->defaultAction())
            hint = plain(tool->defaultAction()->toolTip());
    }
    if (hint.isEmpty()) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            hint = edit->placeholderText().simplified();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
            hint = memo->placeholderText().simplified();
        else if (auto* rich = qobject_cast<QTextEdit*>(widget))
            hint = rich->placeholderText().simplified();
    }
    return hint;
}

// The label that names a field through its buddy, among the field's siblings.
QLabel* labelOf(QWidget* widget) {
    if (!widget->parentWidget())
        return nullptr;
    const auto labels = widget->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    const auto found = std::find_if(labels.begin(), labels.end(),
                                    [widget](QLabel* label) { return label->buddy() == widget; });
    return found == labels.end() ? nullptr : *found;
}

// The text field inside an editable list is what takes the keys: it reads as the list's
// label, the list itself reading as its current text.
QComboBox* comboOf(QWidget* widget) {
    auto* combo = qobject_cast<QComboBox*>(widget->parentWidget());
    return combo && combo->lineEdit() == widget ? combo : nullptr;
}

// A cell's editor, open in a grid, reads as the column it edits.
QString columnOf(QWidget* widget) {
    QWidget* viewport = widget->parentWidget();
    auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    if (!view || view->viewport() != viewport || !view->model())
        return {};
    const QModelIndex cell = view->currentIndex();
    return cell.isValid()
               ? view->model()->headerData(cell.column(), Qt::Horizontal).toString().simplified()
               : QString();
}

QString nameOfCombo(QComboBox* combo) {
    if (!combo->accessibleName().isEmpty())
        return combo->accessibleName();
    const QLabel* label = labelOf(combo);
    return label ? label->text().remove(QLatin1Char('&')).simplified() : columnOf(combo);
}

bool isField(QWidget* widget) {
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
           qobject_cast<QComboBox*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
           qobject_cast<QTextEdit*>(widget);
}

bool wantsName(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text().remove(QLatin1Char('&')).trimmed().isEmpty();
    return isField(widget) && !labelOf(widget);
}

// What the control is called: its list's label, or else its hint.
QString givenNameOf(QWidget* widget) {
    if (QComboBox* combo = comboOf(widget)) {
        const QString name = nameOfCombo(combo);
        if (!name.isEmpty())
            return name;
    }
    const QString column = columnOf(widget);
    return column.isEmpty() ? hintOf(widget) : column;
}

class HintNamer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if ((type == QEvent::Polish || type == QEvent::ToolTipChange || type == QEvent::Show) &&
            watched->isWidgetType())
            nameFromHint(static_cast<QWidget*>(watched));
        return false;
    }
};

} // namespace

void nameFromHint(QWidget* widget) {
    if (!wantsName(widget))
        return;
    const QString current = widget->accessibleName();
    if (!current.isEmpty() && current != widget->property(kGivenName).toString())
        return;
    const QString name = givenNameOf(widget);
    if (name.isEmpty() || name == current)
        return;
    widget->setAccessibleName(name);
    widget->setProperty(kGivenName, name);
}

void nameControlsFromHints(QApplication* application) {
    application->installEventFilter(new HintNamer(application));
}

} // namespace ui
