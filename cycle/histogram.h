#ifndef HISTOGRAM_H
#define HISTOGRAM_H

#include <QList>
#include <QWidget>

// Bar chart of the statistics viewer: for each x value (an hour) a green OK bar and a red NG bar
// side by side with their numbers, a pair of axes and a two-entry legend at the top right. Only
// the count series change after construction; every change repaints.
class Histogram : public QWidget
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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void changed();
};

#endif // HISTOGRAM_H
