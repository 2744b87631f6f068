#ifndef WARNINGLINE_H
#define WARNINGLINE_H

#include "widgets/textfit.h"

#include <QString>
#include <QWidget>

// The main screen's warning line: a red strip across the lower edge of the camera views, above the
// I/O status panel, that names what holds the clamp for as long as it holds, whatever becomes of
// the box that said it first (the operator's re-detection waiting for the cameras' next pictures).
// It lies over the camera views and under everything else (the side bar, the status panel, the
// pages and boxes), clear of the columns the side bar and the ROI editor take at either edge, and
// lets every touch through to the view under it.
class WarningLine : public QWidget, public PaintedTexts
{
public:
    explicit WarningLine(QWidget* parent);

    // Shows text, or nothing (hidden) for an empty one.
    void say(const QString& text);
    QString text() const { return message; }

    QVector<TextFit::Painted> paintedTexts() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString message;
};

#endif // WARNINGLINE_H
