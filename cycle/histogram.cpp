/*
 * Draws paired OK and NG bars over an x axis. Each replaced count series goes through changed(),
 * which recomputes barCount and maxY before it schedules a repaint. paintEvent() paints the axes
 * itself and takes bars, swatches and fitted texts from drawing(). paintedTexts() calls the same
 * drawing(), so the texts it reports share the layout on screen.
 */
#include "cycle/histogram.h"

#include "app/globals.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

const QColor kOkColour(0, 255, 0, 200);
const QColor kNgColour(255, 0, 0, 200);

} // namespace

Histogram::Histogram(QWidget* parent, QList<int> x, QList<int> ok, QList<int> ng)
    : QWidget(parent), xValues(x), okValues(ok), ngValues(ng)
{
    // The shortest list sets the count, so indexing up to barCount stays inside all three: 24 x
    // values with 20 OK counts give 20 pairs.
    barCount = qMin(xValues.size(), qMin(okValues.size(), ngValues.size()));
    clcMaxY();
}

void Histogram::changed()
{
    barCount = qMin(xValues.size(), qMin(okValues.size(), ngValues.size()));
    clcMaxY();
    update();
}

void Histogram::modifyDataAxisY1(QList<int> ok)
{
    okValues = ok;
    changed();
}

void Histogram::modifyDataAxisY2(QList<int> ng)
{
    ngValues = ng;
    changed();
}

void Histogram::modifyDataAxisY(QList<int> ok, QList<int> ng)
{
    okValues = ok;
    ngValues = ng;
    changed();
}

void Histogram::clcMaxY()
{
    maxY = 0;
    for (int v : okValues)
        maxY = qMax(maxY, v);
    for (int v : ngValues)
        maxY = qMax(maxY, v);
}

Histogram::Drawing Histogram::drawing() const
{
    const int W = width();
    const int H = height();
    // Numbers and legend at the smallest readable size (15 px and 10 pt are smaller).
    QFont font("wqy-microhei");
    font.setPixelSize(TextFit::kReadablePx);
    Drawing d;
    auto text = [&](const QString& t, const QRectF& r) {
        d.texts.append(TextFit::fit(t, r.toRect(), font, Qt::AlignCenter, Qt::black));
    };

    // The tallest bar ends 40 px below the top, clear of the legend: with H 260 and maxY 50 the
    // scale is 4, so 50 is 200 px high. All-zero counts take scale 0 instead of dividing by zero.
    const float yScale = maxY != 0 ? float(H - 60) / float(maxY) : 0.0f;
    // Integer division gives whole pixels: W 640 with 12 pairs gives 600 / 13 = 46. The + 1 also
    // keeps the divisor nonzero without bars.
    const float step = float((W - 40) / (barCount + 1));
    const float half = 0.5f * step;
    auto bar = [&](float left, int value, const QColor& colour) {
        const float h = float(value) * yScale;
        const float top = float(H) - h - 20.0f;
        d.fills.append({QRect(int(left), int(top), int(half), int(h)), colour});
        // The number sits inside the bar's top 20 px; for a bar shorter than that it stays just
        // above the axis.
        text(QString::number(value), QRectF(left, qMin(float(H - 40), top), half, 20));
    };
    for (int i = 0; i < barCount; ++i) {
        const float xc = float(i + 1) * step + 20.0f;
        text(QString::number(xValues[i]), QRectF(xc - half, H - 20, step, 20));
        bar(xc - half, okValues[i], kOkColour);
        bar(xc, ngValues[i], kNgColour);
    }

    // Legend: each text in a box of 100 px, or wider when its text needs it, with its swatch on
    // the left.
    const QFontMetrics metrics(font);
    auto boxWidth = [&](const QString& t) { return qMax(100, metrics.horizontalAdvance(t) + 4); };
    const QString okText = gaLanStr[589][gLan];
    const QString ngText = gaLanStr[590][gLan];
    const float lx = float(W - 40 - boxWidth(okText));
    text(okText, QRectF(lx, 5, boxWidth(okText), 30));
    const int okSwatch = int(lx - (5 + half));
    d.fills.append({QRect(okSwatch, 5, int(half), 30), kOkColour});
    const float lx2 = float(okSwatch - 5 - boxWidth(ngText));
    text(ngText, QRectF(lx2, 5, boxWidth(ngText), 30));
    d.fills.append({QRect(int(lx2 - (5 + half)), 5, int(half), 30), kNgColour});
    return d;
}

void Histogram::paintEvent(QPaintEvent*)
{
    const int W = width();
    const int H = height();
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawLine(0, H - 20, W, H - 20);
    painter.drawLine(20, 40, 20, H);
    // Must stay the same formula as in drawing(), or the ticks leave the middle of their pairs.
    const float step = float((W - 40) / (barCount + 1));
    for (int i = 0; i < barCount; ++i) {
        const float xc = float(i + 1) * step + 20.0f;
        painter.drawLine(QPointF(xc, H - 30), QPointF(xc, H - 20));
    }
    const Drawing d = drawing();
    for (const auto& fill : d.fills)
        painter.fillRect(fill.first, fill.second);
    for (const TextFit::Painted& t : d.texts)
        TextFit::draw(painter, t);
}
