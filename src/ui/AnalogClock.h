#pragma once

#include <QTime>
#include <QWidget>

namespace ui {

// A round clock face with hour, minute and second hands; whoever owns it sets the time.
class AnalogClock : public QWidget {
    Q_OBJECT
public:
    explicit AnalogClock(QWidget* parent = nullptr);
    void setTime(const QTime& time);
    QTime time() const { return time_; }
    QSize sizeHint() const override { return {120, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTime time_;
};

} // namespace ui
