/*
 * Keeps one widget per logical column, owned by the strip, and sets its geometry under that
 * column's header section each time relayout runs. setHeader hooks relayout to the header's
 * resize, move, count and geometry signals, to the view's horizontal scroll, and to the header's
 * own move and resize. The strip's height is fixed to the tallest widget's size hint. When there
 * is no header, every widget is hidden.
 */
#include "ui/ColumnStrip.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

namespace ui {

ColumnStrip::ColumnStrip(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Connections to the previous header are dropped first, so only the current header drives
// relayout. Because header_ is a QPointer, a destroyed header reads as null.
void ColumnStrip::setHeader(QHeaderView* header) {
    for (const auto& link : links_)
        disconnect(link);
    links_.clear();
    if (header_)
        header_->removeEventFilter(this);
    header_ = header;
    if (header_) {
        const auto again = [this] { relayout(); };
        links_ = {
            connect(header_, &QHeaderView::sectionResized, this, again),
            connect(header_, &QHeaderView::sectionMoved, this, again),
            connect(header_, &QHeaderView::sectionCountChanged, this, again),
            connect(header_, &QHeaderView::geometriesChanged, this, again),
        };
        // Scrolling shifts the sections without resizing any of them, so the view's scroll bar is
        // watched too.
        if (auto* view = qobject_cast<QAbstractScrollArea*>(header_->parentWidget()))
            links_.push_back(
                connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, again));
        // The header moves inside its view when the row header changes width.
        header_->installEventFilter(this);
    }
    relayout();
}

void ColumnStrip::setWidget(int column, QWidget* widget) {
    // Any widget already under the column is deleted, so callers must not keep pointers to a
    // widget they have replaced.
    if (auto it = widgets_.find(column); it != widgets_.end()) {
        delete it->second;
        widgets_.erase(it);
    }
    if (widget) {
        widget->setParent(this);
        widgets_[column] = widget;
        // The height is the tallest size hint among all the current widgets.
        int height = 0;
        for (const auto& [c, w] : widgets_)
            height = std::max(height, w->sizeHint().height());
        setFixedHeight(height);
    }
    relayout();
}

QWidget* ColumnStrip::widget(int column) const {
    const auto it = widgets_.find(column);
    return it == widgets_.end() ? nullptr : it->second;
}

void ColumnStrip::clear() {
    for (const auto& [column, widget] : widgets_)
        delete widget;
    widgets_.clear();
}

void ColumnStrip::relayout() {
    if (!header_) {
        for (const auto& [column, widget] : widgets_)
            widget->hide();
        return;
    }
    // Where the header's first pixel is, in our coordinates: both hang under one window.
    const int left = header_->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    const int right = left + header_->width();
    for (const auto& [column, widget] : widgets_) {
        // Widgets for columns past the header's count, or for hidden sections, are hidden rather
        // than removed.
        if (column >= header_->count() || header_->isSectionHidden(column)) {
            widget->hide();
            continue;
        }
        // sectionViewportPosition goes negative once a section scrolls off to the left, so the
        // section is clipped to the header's span. For example, with left 20, header width 300,
        // position -30 and size 50: x is -10, x0 is 20, x1 is 40, and a 20-pixel widget is shown.
        const int x = left + header_->sectionViewportPosition(column);
        const int x0 = std::max(x, left);
        const int x1 = std::min(x + header_->sectionSize(column), right);
        // Slivers under 4 pixels wide are hidden instead of squeezed.
        if (x1 - x0 < 4) {
            widget->hide();
            continue;
        }
        widget->setGeometry(x0, 0, x1 - x0, height());
        widget->show();
    }
}

bool ColumnStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        relayout();
    // The event is never consumed, so the header still handles its own move and resize.
    return QWidget::eventFilter(watched, event);
}

void ColumnStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void ColumnStrip::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    relayout();
}

} // namespace ui
