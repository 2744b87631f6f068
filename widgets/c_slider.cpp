/*
 * A horizontal slider that takes its value from the point where the touch ends, reports it through
 * cChgValue and then passes the event on to QSlider.
 */
#include "widgets/c_slider.h"

#include <QMouseEvent>

C_Slider::C_Slider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setStyleSheet(QStringLiteral(
        "QSlider{border-color: #bcbcbc;}QSlider::groove:horizontal {border: 1px solid #999999;height: 10px}"
        "QSlider::handle:horizontal {width: 8px;background: rgb(0, 160, 230); margin: -7px -7px -7px "
        "-7px;border-radius: 1px;}"
        "QSlider::sub-page:horizontal{background: qlineargradient(spread:pad, x1:0, y1:1, x2:0, y2:0, stop:0 "
        "#439cf3, stop:0.25 #439cf3, stop:0.5 #439cf3, stop:1 #439cf3);}"
        "QSlider::add-page:horizontal{background: qlineargradient(spread:pad, x1:0, y1:1, x2:0, y2:0, stop:0 "
        "#bcbcbc, stop:0.25 #bcbcbc, stop:0.5 #bcbcbc, stop:1 #bcbcbc);}"));
}

void C_Slider::mouseReleaseEvent(QMouseEvent* e)
{
    const int w = width();
    // Near either end the touch snaps to that end: with a width of 500 the edge is 10, so 9
    // becomes 0 and 491 becomes 500.
    const int edge = w / 50;
    int x = qRound(e->localPos().x());
    if (x < edge)
        x = 0;
    else if (x > w - edge)
        x = w;
    if (w > 0)
        setValue(int(minimum() + qint64(x) * (qint64(maximum()) - minimum()) / w));
    // Emitted on each release, even when the value stays the same.
    emit cChgValue(value());
    QSlider::mouseReleaseEvent(e);
}
