#ifndef SLIDER_H
#define SLIDER_H

#include "widgets/textfit.h"

#include <QAbstractSlider>
#include <QRect>

class ColorButton;
class Edit;

// Painted horizontal slider of the region parameter panel: caption (the object name), a value
// box that opens the numeric keypad, "- 1" / "+ 1" buttons and a track with a draggable knob.
class Slider : public QAbstractSlider, public PaintedTexts
{
    Q_OBJECT
public:
    Slider(int minimum, int maximum, int pageStep, int value, QWidget* parent, const QString& name);

    void Reset(int minimum, int maximum, int pageStep, int value, const QString& name);

    int trackWidth() const { return track; }
    int trackOffset() const { return offset; }
    int travel() const { return travelWidth; }
    QRect knobRect() const { return QRect(knobX, knobY, knobW, knobH); }
    bool dragging() const { return pressX > 0; }
    ColorButton* plusButton() const { return plus; }
    ColorButton* minusButton() const { return minus; }
    Edit* valueField() const { return field; }
    // The caption and the value as painted.
    QVector<TextFit::Painted> paintedTexts() const override;

public slots:
    void Add();
    void Sub();
    void SetText(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    ColorButton* plus;
    ColorButton* minus;
    Edit* field;
    int track = 0;
    int offset = 0;
    int travelWidth = 0;
    int knobX = 0;
    int knobY = 0;
    int knobW = 0;
    int knobH = 0;
    int pressX = -1;
    int pressY = -1;
};

#endif // SLIDER_H
