#ifndef C_SLIDER_H
#define C_SLIDER_H

#include <QSlider>

// Styled horizontal slider: a touch released on it jumps the value to the touched point.
class C_Slider : public QSlider
{
    Q_OBJECT
public:
    explicit C_Slider(QWidget* parent);

signals:
    void cChgValue(int value);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

#endif // C_SLIDER_H
