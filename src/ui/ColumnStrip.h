#pragma once

#include <QPointer>
#include <QWidget>

#include <map>
#include <vector>

class QHeaderView;

namespace ui {

// A row of widgets kept under the columns of a view's horizontal header as they are resized,
// moved, hidden or scrolled: a grid's filter row and its footer. The strip must sit at the
// same horizontal place as the view (one above the other in a layout).
class ColumnStrip : public QWidget {
    Q_OBJECT
public:
    explicit ColumnStrip(QWidget* parent = nullptr);

    void setHeader(QHeaderView* header);
    // Puts a widget under a logical column; the strip owns it. nullptr removes it.
    void setWidget(int column, QWidget* widget);
    QWidget* widget(int column) const;
    void clear();

    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<QHeaderView> header_;
    std::vector<QMetaObject::Connection> links_;
    std::map<int, QWidget*> widgets_;
};

} // namespace ui
