/*
 * Paints one camera view from a paint state, choosing by image source between a stored picture, a
 * recent NG picture and the live or template picture. The last two refill the display image from
 * the source bytes first. The live path then colours marked pixels inside that image, draws it,
 * and lays the shapes, the header and the shape being drawn over it. This order matters: the marks
 * overwrite pixels of the display image, so they must come after the refill and before the image
 * is drawn. Status, legend and transform are worked out in functions that need no painter.
 */
#include "camera/cammerviewpaint.h"

#include <QFont>
#include <QPolygon>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/roiedittool.h"
#include "camera/viewcontext.h"
#include "vision/cammersingleton.h"
#include "vision/cammerviewdata.h"
#include "vision/miscfunc.h"
#include "widgets/textfit.h"

namespace {

const WizardPara& para()
{
    return viewPara();
}

QString text(int id)
{
    return viewText(id);
}

QFont font(int pixels)
{
    QFont f(QStringLiteral("wqy-microhei"));
    // A size in pixels does not change with the screen's DPI, which the fixed text positions below
    // rely on.
    f.setPixelSize(pixels);
    f.setWeight(QFont::Normal);
    return f;
}

// Gives the name of a detect index and holds it within the texts there are: four (372 to 375) for
// machine types 1 and 2, two (263 and 264) for the others. Index 5 therefore gets text 375 or 264,
// and a negative index the first name.
QString pointName(int d)
{
    if (d < 0)
        d = 0;
    if (para().machineType == 1 || para().machineType == 2)
        return text(372 + std::min(d, 3));
    return text(263 + std::min(d, 1));
}

// Pixel value of a colour in the display image's format.
quint32 pixelOf(const QImage& image, QRgb rgb)
{
    // Letting Qt write one pixel gives the byte order of the image's own format. Copying 4 bytes
    // requires a 32-bit format, which both formats of MakeDisplayImage are.
    QImage one(1, 1, image.format());
    one.setPixel(0, 0, rgb);
    quint32 v;
    std::memcpy(&v, one.constBits(), 4);
    return v;
}

// Frame bounding rectangle (image coordinates, inclusive) of a slot of a model.
QRect frameBounds(const CammerSingleton* m, int s)
{
    switch (m->shapeType[s]) {
    case CammerSingleton::kRect: return m->rect[s].imageRect;
    case CammerSingleton::kRing: return m->circle[s].imageRect;
    case CammerSingleton::kPolygon: {
        return QPolygon(m->polygon[s].imagePoints).boundingRect();
    }
    // An unknown shape gives an invalid rectangle: markPixels then colours nothing, and
    // paintLive's isValid test skips the size squares.
    default: return QRect();
    }
}

// Colours the pixels of a rectangle of the display image whose byte in `bytes` is non-zero.
void markPixels(QImage& image, const unsigned char* bytes, int width, int height, QRect r,
                quint32 value)
{
    if (!bytes)
        return;
    // Clipping to both the byte map and the image keeps the reads and writes below in bounds. An
    // empty result has bottom below top, so the loop does not run.
    r = r.intersected(QRect(0, 0, std::min(width, image.width()), std::min(height, image.height())));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        quint32* line = reinterpret_cast<quint32*>(image.scanLine(y));
        // The map has exactly width bytes per row. The cast comes before the multiplication so
        // that the product is not computed in int.
        const unsigned char* src = bytes + static_cast<size_t>(y) * width;
        for (int x = r.left(); x <= r.right(); ++x)
            if (src[x])
                line[x] = value;
    }
}

void refillDisplay(CammerPaintState& st)
{
    const CammerViewData* v = st.view;
    QImage* img = st.displayImage;
    // Without source bytes, or when the sizes differ, the image keeps what it showed before.
    if (!img || img->isNull() || !st.displaySource || img->width() != v->imageWidth
        || img->height() != v->imageHeight)
        return;
    const int w = v->imageWidth, h = v->imageHeight;
    if (st.colour) {
        // Colour sources already hold 4 bytes per pixel and are copied unchanged, row by row,
        // since the image chooses its own line length.
        for (int y = 0; y < h; ++y)
            std::memcpy(img->scanLine(y), st.displaySource + static_cast<size_t>(y) * w * 4,
                        static_cast<size_t>(w) * 4);
    } else if (img->bytesPerLine() == w * 4) {
        // With no padding between lines, one call converts the whole picture; otherwise each line
        // below is converted as a picture of height 1.
        Gray2RGBA(const_cast<uchar*>(st.displaySource), reinterpret_cast<int*>(img->bits()), w, h);
    } else {
        for (int y = 0; y < h; ++y)
            Gray2RGBA(const_cast<uchar*>(st.displaySource) + static_cast<size_t>(y) * w,
                      reinterpret_cast<int*>(img->scanLine(y)), w, 1);
    }
}

void zoomTransform(QPainter& p, const CammerPaintState& st)
{
    // Moving before scaling keeps the pan in view pixels: with pan 100 and zoom 2, x 50 is drawn
    // at 200. In the other order the pan would be zoomed too.
    p.translate(st.panX, st.panY);
    p.scale(st.zoom, st.zoom);
}

// The header's coordinates: scale (screen coordinates shown at the view's size) on the part of
// the view that no panel covers, the header shrunk to that part's width.
void headerTransform(QPainter& p, const CammerPaintState& st, QPointF scale)
{
    const int w = st.viewSize.width();
    // A view 1000 wide with 200 covered gives 0.8, so at scale 1 the header's x 500 lands at 200 +
    // 400 = 600. When the panel covers the full width the factor stays 1, which avoids a zero or
    // negative scale.
    const double free = st.coveredLeft > 0 && w > st.coveredLeft ? double(w - st.coveredLeft) / w : 1.0;
    p.translate(st.coveredLeft, 0);
    p.scale(scale.x() * free, scale.y() * free);
}

// The template legend's width, from its left edge at x 10.
constexpr int kLegendWidth = 345;

// Moves what is drawn at the view's left edge, in the painter's coordinates, clear of a panel that
// covers it.
void clearOfCover(QPainter& p, const CammerPaintState& st)
{
    // The painter multiplies this shift by its own scale, so it is divided by it first: 300
    // covered pixels at zoom 2 need a shift of 150 units.
    if (st.coveredLeft > 0)
        p.translate(st.coveredLeft / p.worldTransform().m11(), 0);
}

// The status at the start of a header line in the painter's font and pen, with its baseline at
// (5, 40), a size smaller where it would reach right (the next text of the line).
void drawStatus(QPainter& p, const QString& text, int right)
{
    p.save();
    TextFit::draw(p, TextFit::fitLine(text, QPoint(5, 40), right - 5, p.font()));
    p.restore();
}

void drawScaledImage(QPainter& p, const QImage& image, QSize size)
{
    if (image.isNull())
        return;
    // The image is stretched to the view's size, whatever its own proportions are.
    p.drawImage(QRect(QPoint(0, 0), size), image);
}

// Builds the limit part of a ROI's label according to the ROI's function. Function 0 shows the
// common minimum area, but with showAllParam on it falls through to the last line and shows its
// own param2.
QString limitText(const CammerSingleton* m, int s)
{
    const int f = m->function[s];
    if (f == 0 && !para().showAllParam)
        return QString("%1").arg(para().minArea);
    if (f == 6)
        return QString("%1").arg(m->param1[s]);
    if (f == 1)
        return QString("%1--%2").arg(m->param1[s]).arg(m->param2[s]);
    if (f == 7 || f == 8) {
        // Two 16-bit limits share param2, the lower one in the low half: 0x00C80032 reads as
        // 50--200. The unsigned type makes the shift fill with zeros.
        const unsigned p2 = static_cast<unsigned>(m->param2[s]);
        return QString("%1--%2").arg(p2 & 0xFFFF).arg(p2 >> 16);
    }
    return QString("%1").arg(m->param2[s]);
}

void paintStored(QPainter& p, CammerPaintState& st)
{
    const QString label = text(st.source == 3 ? 216 : 217);
    p.setFont(font(45));
    p.setPen(Qt::green);
    // With no stored pictures only the text line below is drawn.
    if (st.alarmPicCount > 0) {
        p.save();
        zoomTransform(p, st);
        drawScaledImage(p, st.alarmPicImage, st.viewSize);
        p.restore();
    }
    const bool jp = gLan == 3;
    // The call with several arguments fills all the places in one pass, so a percent sign in a
    // picture name is not taken for a place. When gLan is 3 the name's place stays empty and the
    // name is drawn separately lower down.
    const QString line = text(218).arg(QString::number(st.alarmPicCamera + 1), pointName(st.editedDetect),
                                       label, QString::number(st.alarmPicCount),
                                       QString::number(st.alarmPicIndex + 1),
                                       jp ? QString() : st.alarmPicName);
    p.save();
    headerTransform(p, st, QPointF(1, 1));
    p.drawText(5, 40, line);
    if (jp)
        p.drawText(655, 85, st.alarmPicName);
    p.restore();
}

void paintRecentNg(QPainter& p, CammerPaintState& st)
{
    const CammerViewData* v = st.view;
    refillDisplay(st);
    if (st.displayImage) {
        p.save();
        zoomTransform(p, st);
        drawScaledImage(p, *st.displayImage, st.viewSize);
        p.restore();
    }
    const bool stopped = st.runState == RunState::Stopped;
    p.save();
    headerTransform(p, st, QPointF(1, 1));
    p.setPen(stopped ? Qt::red : Qt::green);
    p.setFont(font(45));
    // The index is held to 0 to 7 before it is used on the per-point counts.
    const int d = std::min(std::max(st.editedDetect, 0), 7);
    const int recent = 600;
    drawStatus(p, text(313).arg(v->cameraNo + 1).arg(pointName(d)).arg(text(stopped ? 311 : 312)), recent - 5);
    p.setPen(Qt::green);
    // The shown picture counts from 1 and the total stops at 3, even if more were counted.
    p.drawText(recent, 40, text(314).arg(pointName(d)).arg(st.recentNgShown + 1)
                               .arg(std::min(st.recentNgCount[d], 3)));
    p.restore();
}

void paintLive(QPainter& p, CammerPaintState& st)
{
    const CammerViewData* v = st.view;
    if (v->cameraNo >= st.numCamera)
        return;
    const WizardPara& w = para();
    const bool tmpl = st.source == 0;
    // The template view follows the point being edited, the other views the point being inspected;
    // the model is chosen the same way on the next line.
    const int d = std::min(std::max(tmpl ? st.editedDetect : st.currentDetect, 0), 7);
    const CammerSingleton* m = tmpl ? v->editModel : v->activeModel;
    const RoiEditTool* ed = st.edit;
    // A selection outside this point's ROIs counts as none (-1), so the code below can use sel as
    // an index without further tests.
    const int sel = (ed && m && ed->selected >= 0 && ed->selected < m->count[d]) ? ed->selected : -1;

    refillDisplay(st);
    p.save();
    // Zoom and pan are shared by the views but apply only to the current camera; the others show
    // their whole picture.
    if (v->cameraNo == st.currentCamera)
        zoomTransform(p, st);

    // Pixel marks.
    if (m && st.displayImage && !st.displayImage->isNull()) {
        QImage& img = *st.displayImage;
        const quint32 red = pixelOf(img, qRgb(255, 0, 0));
        const quint32 cyan = pixelOf(img, qRgb(0, 255, 255));
        // Each detect index owns a block of 100 slots in the model, so ROI 5 of index 2 is slot
        // 205. The cap at kRois also bounds the second index of the per-ROI arrays.
        const int n = std::min(m->count[d], int(CammerSingleton::kRois));
        // During an NG stop the two blink states take turns: state 1 colours the alarm pixels of
        // failed ROIs red, state 2 the ignored pixels of every ROI cyan. The template view shows
        // the ignored pixels all the time.
        if (st.resultState == ResultState::NgAlarmStop && st.source == 1 && st.blinkState == 1)
            for (int k = 0; k < n; ++k)
                if (!v->roiOk[d][k])
                    markPixels(img, v->alarmMap, v->imageWidth, v->imageHeight,
                               frameBounds(m, d * 100 + k), red);
        if (tmpl || (st.resultState == ResultState::NgAlarmStop && st.source == 1 && st.blinkState == 2))
            for (int k = 0; k < n; ++k)
                markPixels(img, v->ignoreMask[d], v->imageWidth, v->imageHeight,
                           frameBounds(m, d * 100 + k), cyan);
        // A test preview colours the alarm pixels of the selected ROI only.
        if (v->testPreview && sel >= 0)
            markPixels(img, v->alarmMap, v->imageWidth, v->imageHeight,
                       frameBounds(m, d * 100 + sel), cyan);
    }
    if (st.displayImage)
        drawScaledImage(p, *st.displayImage, st.viewSize);

    QString keptText;
    // The template view has the overlay in every result state. A live view has it after an OK,
    // during an NG stop, and with no result yet only if liveRoi is on; otherwise it shows just the
    // picture and the header.
    const bool overlay = (st.resultState == ResultState::None && (w.liveRoi || tmpl)) || st.resultState == ResultState::OkShown || tmpl
        || (st.source == 1 && st.resultState == ResultState::NgAlarmStop);
    if (overlay && m) {
        p.setFont(font(45));
        if (st.resultState == ResultState::None)
            p.setPen(Qt::darkBlue);
        if (st.resultState == ResultState::OkShown || st.source == 1) {
            p.setPen(v->cameraOk ? Qt::green : Qt::red);
            p.save();
            // The shift is kept inside its own save and restore, so the average value drawn after
            // it stays at its place.
            clearOfCover(p, st);
            p.drawText(5, 85, v->cameraOk ? QStringLiteral("OK") : QStringLiteral("NG"));
            p.restore();
            p.drawText(1450, 40, text(367).arg(st.averageValue));
        }
        p.setFont(font(30));
        if (tmpl) {
            const CammerLegend legend = TemplateLegend(st);
            p.save();
            // The legend is drawn under the picture's transform and so grows and moves with the
            // zoom.
            for (const TextFit::Painted& t : legend.texts)
                TextFit::draw(p, t);
            for (int i = 0; i < legend.squares.size(); ++i)
                p.fillRect(legend.squares[i], legend.colours[i]);
            p.restore();
        }
        const int n = std::min(m->count[d], int(CammerSingleton::kRois));
        for (int k = 0; k < n; ++k) {
            const int s = d * 100 + k;
            // ROIs of function 3 appear on the template only.
            if (m->function[s] == 3 && !tmpl)
                continue;
            // Once a ROI is selected the others are hidden, except in panel mode 2.
            if (tmpl && sel >= 0 && k != sel && !(ed && ed->panelMode == 2))
                continue;
            const QRect fb = frameBounds(m, s);
            // Two squares show the size settings: s1 is the side for the filter and s2 the side of
            // a square with the minimum area, so an area of 100 gives a side of 10. The max with 0
            // keeps a negative area away from the square root, and a size of 0 draws no square.
            if (tmpl && (sel < 0 || k == sel)) {
                int s1 = 0, s2 = 0;
                if (!w.showAllParam) {
                    s1 = w.filterSize;
                    s2 = static_cast<int>(std::sqrt(static_cast<double>(std::max(w.minArea, 0))));
                } else if (m->function[s] == 0) {
                    s1 = m->param3[s];
                    s2 = static_cast<int>(std::sqrt(static_cast<double>(std::max(m->param2[s], 0))));
                } else if (m->function[s] == 7 || m->function[s] == 8) {
                    s1 = 2 * m->param3[s] + 1;
                }
                if (fb.isValid()) {
                    const int cx = (fb.left() + fb.right()) / 2, cy = (fb.top() + fb.bottom()) / 2;
                    // The squares sit a quarter of the frame's width to each side of its centre: a
                    // frame from 100 to 300 puts them at 150 and 250, before scaling.
                    const int q = (fb.right() - fb.left()) / 4;
                    const int yc = static_cast<int>(cy * st.roiScale.y());
                    if (s1 != 0) {
                        const int xc = static_cast<int>((cx - q) * st.roiScale.x());
                        p.fillRect(QRect(xc - s1 / 2, yc - s1 / 2, s1, s1), Qt::blue);
                    }
                    if (s2 != 0) {
                        const int xc = static_cast<int>((cx + q) * st.roiScale.x());
                        p.fillRect(QRect(xc - s2 / 2, yc - s2 / 2, s2, s2), QColor("#E9967A"));
                    }
                    // The hint, which means "double-click to finish", is put at the centre of the
                    // selected ROI. A polygon gets it here only when drawn freehand; one drawn
                    // point by point gets it at the end of this function.
                    if (w.continueArea && k == sel
                        && (st.drawTool == DrawTool::Rectangle || st.drawTool == DrawTool::Ring
                            || (st.drawTool == DrawTool::Polygon && st.drawFreehand))) {
                        p.setPen(Qt::green);
                        const QPoint c(static_cast<int>((fb.left() + fb.right()) / 2.0 * st.roiScale.x()),
                                       static_cast<int>((fb.top() + fb.bottom()) / 2.0 * st.roiScale.y()));
                        p.drawText(QRect(c.x() - 200, c.y() - 30, 400, 60), Qt::AlignCenter,
                                   QStringLiteral("双击结束"));
                    }
                }
            }
            const bool roiOk = v->roiOk[d][k];
            if (st.resultState == ResultState::NgAlarmStop && st.source == 1 && !v->cameraOk && !roiOk) {
                p.save();
                // The NG rectangles have their own scale. The save and restore around them keep it
                // from being multiplied into the shapes' scale below.
                p.scale(st.showScale.x(), st.showScale.y());
                p.setPen(Qt::red);
                // Row 0 holds the count in its first element and the rectangles start at row 1, so
                // at most kRects - 1 of them fit.
                const int (*rects)[4] = v->ngRects[d][k];
                const int cnt = std::min(rects[0][0], CammerViewData::kRects - 1);
                // The stored right and bottom edges lie just outside the area, while a QRect built
                // from two points includes both: 10, 20, 30, 40 becomes columns 10 to 29 and rows
                // 20 to 39.
                for (int i = 1; i <= cnt; ++i)
                    p.drawRect(QRect(QPoint(rects[i][0], rects[i][1]),
                                     QPoint(rects[i][2] - 1, rects[i][3] - 1)));
                p.restore();
            }
            p.save();
            p.scale(st.winScale.x(), st.winScale.y());
            // A shape turns red only when both the camera and this ROI failed; before there is a
            // result it is dark blue.
            QColor pen = st.resultState == ResultState::None ? QColor(Qt::darkBlue)
                                             : ((v->cameraOk || roiOk) ? QColor(Qt::green)
                                                                        : QColor(Qt::red));
            p.setPen(pen);
            // The label hangs on this point: the top left corner of a rectangle or ring, or a
            // polygon's first vertex. It stays at the origin for an unknown shape.
            QPoint anchor;
            switch (m->shapeType[s]) {
            case CammerSingleton::kRect:
                m->rect[s].Draw(p);
                anchor = m->rect[s].displayRect.topLeft();
                break;
            case CammerSingleton::kRing:
                m->circle[s].Draw(p);
                anchor = m->circle[s].displayRect.topLeft();
                break;
            case CammerSingleton::kPolygon: {
                const RePolygon& poly = m->polygon[s];
                poly.Draw(p);
                if (!poly.displayPoints.isEmpty())
                    anchor = poly.displayPoints.first();
                // The vertex that the stepping buttons move.
                if (tmpl && k == sel && ed && ed->subObject >= 0 && ed->subObject < poly.Count()) {
                    const QPoint c = poly.displayPoints[ed->subObject];
                    p.save();
                    p.setPen(QPen(Qt::cyan, 2));
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(QRect(QPoint(c.x() - 5, c.y() - 5), QPoint(c.x() + 4, c.y() + 4)));
                    p.restore();
                }
                break;
            }
            default: break;
            }
            const QString value = QString("%1").arg(v->roiValue[d][k]);
            // Up to ten ROIs show number, limit and value; with more, the limit is left out.
            const QString label = m->count[d] <= 10
                ? QString("%1: %2 / %3 ").arg(k + 1).arg(limitText(m, s), value)
                : QString("%1: %2").arg(k + 1).arg(value);
            if (!tmpl || sel < 0) {
                p.setPen(pen);
                // The box is 400 wide and ends 2 above the anchor, so the label stands on top of
                // the shape.
                p.drawText(QRect(QPoint(anchor.x(), anchor.y() - 26),
                                 QPoint(anchor.x() + 399, anchor.y() - 2)),
                           Qt::AlignLeft | Qt::AlignVCenter, label);
            } else {
                // On the template with a selected ROI the label is not drawn beside the shape but
                // kept for the header line.
                keptText = label;
            }
            p.restore();
        }
    }
    p.restore(); // end of the zoom transform

    // Header in screen coordinates.
    p.save();
    // The picture's transform was undone just before, so the header stays in place while the
    // picture is zoomed or moved.
    headerTransform(p, st, st.winScale);
    const CammerStatus status = HeaderStatus(st);
    p.setPen(status.colour);
    p.setFont(font(45));
    // The status ends before the delay countdown's place.
    const int countdown = 525;
    drawStatus(p, status.text, countdown - 5);
    // The count is held to 8 entries. Only the first running delay matters: the loop ends there
    // even when its rest is 0.02 or less and nothing is drawn. Three significant digits turn
    // 1.2345 into 1.23.
    const int points = std::min(std::max(gDNum, 0), 8);
    for (int i = 0; i < points; ++i) {
        if (!st.delayRunning[i])
            continue;
        if (st.delayCountdown[i] > 0.02f)
            p.drawText(countdown, 40, QString::number(st.delayCountdown[i], 'g', 3));
        break;
    }
    p.setFont(font(40));
    p.setPen(Qt::green);
    if (tmpl) {
        p.drawText(850, 40, text(315).arg(v->templateShown + 1).arg(v->templateCount[d]).arg(keptText));
        p.drawText(5, 85, st.tempTime);
    } else {
        p.drawText(750, 40, text(316).arg(st.failCycleNum).arg(st.allCycleNum).arg(st.fps));
    }
    p.restore();

    // The shape being drawn.
    if (ed && ed->operation == RoiEditTool::Drawing) {
        // The shape being drawn needs the zoom again, since the picture's transform ended before
        // the header. Its points are used without the ROI scales of the finished shapes.
        p.save();
        if (v->cameraNo == st.currentCamera)
            zoomTransform(p, st);
        p.setPen(Qt::green);
        if (st.drawTool == DrawTool::Polygon && ed->pointCount > 0) {
            // The count is limited to the points the list really holds, because drawPolygon reads
            // that many from the raw array.
            const int cnt = std::min(ed->pointCount, ed->points.size());
            const QPoint first = ed->points[0];
            if (!w.continueArea) {
                p.setPen(QPen(Qt::green, 2));
                p.drawPolygon(ed->points.constData(), cnt);
            } else {
                // Three points are the least that enclose an area, so the hint to finish appears
                // from the third one on.
                if (cnt >= 3 && !st.drawFreehand) {
                    p.setFont(font(30));
                    const QPoint c = ed->getPointsCenter();
                    p.drawText(QRect(c.x() - 200, c.y() - 30, 400, 60), Qt::AlignCenter,
                               QStringLiteral("双击结束"));
                }
                p.setPen(QPen(Qt::magenta, 2));
                p.drawPolygon(ed->points.constData(), cnt);
            }
            p.setPen(QPen(Qt::cyan, 2));
            p.setBrush(Qt::NoBrush);
            // The circle, 10 across, marks the first point of the outline.
            p.drawEllipse(QRect(first.x() - 5, first.y() - 5, 10, 10));
        } else if (st.drawTool == DrawTool::Ring) {
            ed->newCircle.Draw(p);
        } else if (st.drawTool == DrawTool::Rectangle) {
            ed->newRect.Draw(p);
        }
        p.restore();
    }
}

} // namespace

// Chooses the status text and colour for the header. The tests run by priority: a camera that is
// away hides a pending retraining, that hides the stopped state, and that hides the cycle phase. A
// running machine in any phase other than 1 to 3 gets an empty status in green.
CammerStatus HeaderStatus(const CammerPaintState& st)
{
    const int d = std::min(std::max(st.source == 0 ? st.editedDetect : st.currentDetect, 0), 7);
    QColor colour = Qt::green;
    QString status;
    if (st.cameraAway != 0) {
        colour = Qt::red;
        status = text(st.cameraAway == 1 ? 780 : 781);
    } else if (st.retrainPending[d]) {
        colour = Qt::cyan;
        status = text(310);
    } else if (st.runState == RunState::Stopped) {
        colour = Qt::red;
        status = text(311);
    } else if (st.cyclePhase == 1) {
        status = text(312);
    } else if (st.cyclePhase == 2) {
        status = text(528);
    } else if (st.cyclePhase == 3) {
        status = text(529);
    }
    return {text(313).arg(st.view->cameraNo + 1).arg(pointName(d)).arg(status), colour};
}

// Tells why a camera is held: 1 when it is not alive, 2 when it is alive but its stalled bit is
// set. It gives 0 while the gate does not hold for cameras and for an index outside 0 to 7, which
// also bounds the shift.
int CameraAway(const CycleState& cycle, int camera, bool alive)
{
    if (camera < 0 || camera >= 8 || !(cycle.gate.inForce & CycleState::HoldCameras))
        return 0;
    if (!alive)
        return 1;
    // Each camera has one bit, so camera 3 is tested with 8.
    return (cycle.fresh.stalled & (1 << camera)) ? 2 : 0;
}

// Gives the same mapping as zoomTransform, in the same order, for callers without a painter. It is
// the identity for a view that is not the current camera's, so its m11 is the zoom in force.
QTransform PictureTransform(const CammerPaintState& st)
{
    QTransform t;
    if (st.view && st.view->cameraNo == st.currentCamera)
        t.translate(st.panX, st.panY).scale(st.zoom, st.zoom);
    return t;
}

// Works out the legend's texts, squares and colours without drawing them, and returns it empty
// unless the template is shown with a model. When a panel covers the left edge, the move to the
// right is divided by the zoom, because the legend is drawn zoomed: a view 1280 wide gives 915 at
// zoom 1 and 457 at zoom 2.
CammerLegend TemplateLegend(const CammerPaintState& st)
{
    CammerLegend legend;
    const CammerViewData* v = st.view;
    if (!v || st.source != 0 || v->cameraNo >= st.numCamera || !v->editModel)
        return legend;
    const WizardPara& w = para();
    // In the lower-left corner, or in the lower-right one while a panel covers the left edge (the
    // row of the fine-tune buttons lies beside the corner); the legend is zoomed with the picture.
    const int shift =
        st.coveredLeft > 0 ? int((st.viewSize.width() - kLegendWidth - 20) / PictureTransform(st).m11()) : 0;
    const int H = st.viewSize.height() - 1;
    const QColor rows[2] = {Qt::blue, QColor("#E9967A")};
    const int texts[2] = {22, 24};
    const int values[2] = {w.filterSize, w.minArea};
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;
    for (int i = 0; i < 2; ++i) {
        // Both rows are 30 high and measured from the bottom: in a view 720 high they cover 630 to
        // 659 and 675 to 704. With columns 160 to 189 this makes the sample a 30 by 30 square.
        const int y1 = i == 0 ? H - 89 : H - 44, y2 = i == 0 ? H - 60 : H - 15;
        // A text's line is centred on its square and reaches a little above and below it.
        auto room = [&](int left, int right) {
            return QRect(QPoint(left, y1 - 4), QPoint(right, y2 + 4)).translated(shift, 0);
        };
        legend.texts << TextFit::fit(QString("%1 :").arg(text(texts[i])), room(10, 159), font(30), flags, rows[i]);
        legend.squares << QRect(QPoint(160, y1), QPoint(189, y2)).translated(shift, 0);
        legend.colours << rows[i];
        // The common values are left out when showAllParam is on, since each ROI then uses its own
        // parameters.
        if (!w.showAllParam)
            legend.texts << TextFit::fit(QString::number(values[i]), room(205, 354), font(30), flags, rows[i]);
    }
    return legend;
}

QImage MakeDisplayImage(int width, int height, bool colour)
{
    // A side of at least 1 keeps the image from being null. Both formats take 4 bytes per pixel,
    // as the refill and the pixel marks require.
    QImage image(std::max(width, 1), std::max(height, 1),
                 colour ? QImage::Format_RGBX8888 : QImage::Format_RGB32);
    // A new QImage has undefined contents, so it is blackened for the time before the first
    // refill.
    image.fill(Qt::black);
    return image;
}

// Entry point of the painting. Sources 3 and 4 show stored pictures and 2 the recent NG ones; any
// other value, including 0 for the template, goes to the live path. Without a view nothing is
// painted.
void PaintCammerView(QPainter& painter, CammerPaintState& st)
{
    if (!st.view)
        return;
    if (st.source == 3 || st.source == 4)
        paintStored(painter, st);
    else if (st.source == 2)
        paintRecentNg(painter, st);
    else
        paintLive(painter, st);
}
