/*
 * Draws a clock face scaled to the smaller of the widget's width and height, with the stored time
 * shown by three hands. setTime stores the time and schedules a repaint.
 */
#include "ui/AnalogClock.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {

AnalogClock::AnalogClock(QWidget* parent)
    : QWidget(parent)
    , time_(QTime::currentTime()) {
    setMinimumSize(80, 80);
}

void AnalogClock::setTime(const QTime& time) {
    time_ = time;
    update();
}

void AnalogClock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    // From here on, drawing works in a 200 by 200 box centred on the origin. For example, a
    // 300x150 widget gives side 150 and a scale of 0.75. The face radius of 95 leaves a small
    // margin.
    painter.scale(side / 200.0, side / 200.0);

    painter.setPen(QPen(palette().color(QPalette::WindowText), 3));
    painter.setBrush(palette().color(QPalette::Base));
    painter.drawEllipse(QPointF(0, 0), 95, 95);
    // Sixty 6-degree turns bring the painter back to its start. Every fifth tick is thicker and
    // longer, running from -88 to -76 instead of -83.
    for (int i = 0; i < 60; ++i) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), i % 5 == 0 ? 3 : 1));
        painter.drawLine(QPointF(0, -88), QPointF(0, i % 5 == 0 ? -76 : -83));
        painter.rotate(6.0);
    }
    const auto hand = [&painter](double degrees, double length, double width, const QColor& color) {
        painter.save();
        painter.rotate(degrees);
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, 8), QPointF(0, -length));
        painter.restore();
    };
    const QColor ink = palette().color(QPalette::WindowText);
    // Zero degrees points up, to 12 o'clock, and the angle grows clockwise. At 3:30, for example,
    // the hour hand turns 30 * (3 + 0.5) = 105 degrees.
    hand(30.0 * (time_.hour() % 12 + time_.minute() / 60.0), 50, 6, ink);
    hand(6.0 * (time_.minute() + time_.second() / 60.0), 72, 4, ink);
    hand(6.0 * time_.second(), 80, 1.5, QColor(200, 30, 30));
}

} // namespace ui
