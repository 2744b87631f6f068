#ifndef HISTOGRAM_H
#define HISTOGRAM_H

#include "widgets/textfit.h"

#include <QList>
#include <QRect>
#include <QVector>
#include <QWidget>

// Bar chart of the statistics viewer: for each x value (an hour) a green OK bar and a red NG bar
// side by side with their numbers, a pair of axes and a two-entry legend at the top right. Only
// the count series change after construction; every change repaints.
class Histogram : public QWidget, public PaintedTexts
{
    Q_OBJECT
public:
    Histogram(QWidget* parent, QList<int> x, QList<int> ok, QList<int> ng);

    void modifyDataAxisY1(QList<int> ok);
    void modifyDataAxisY2(QList<int> ng);
    void modifyDataAxisY(QList<int> ok, QList<int> ng);
    // maxY := the largest entry of both series (all entries), at least 0.
    void clcMaxY();

    QList<int> xValues;
    QList<int> okValues;
    QList<int> ngValues;
    int barCount = 0;
    int maxY = 0;

    // The numbers and the legend as painted.
    QVector<TextFit::Painted> paintedTexts() const override { return drawing().texts; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // One painting: the bars and legend swatches (rectangle and colour) and the texts.
    struct Drawing {
        QVector<QPair<QRect, QColor>> fills;
        QVector<TextFit::Painted> texts;
    };
    Drawing drawing() const;
    void changed();
};

#endif // HISTOGRAM_H
