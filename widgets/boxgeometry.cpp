/*
 * Centres, paints and stacks the program's boxes, using the global screen size and background
 * skin.
 */
#include "widgets/boxgeometry.h"

#include "app/globals.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

QRect centredBoxRect(int w, int h)
{
    // Each half is cut on its own: a 301 px box on a 1025 px screen starts at 512 - 150 = 362.
    return QRect(gShowW / 2 - w / 2, gShowH / 2 - h / 2, w, h);
}

void paintBoxBackground(QPainter& painter, const QWidget* box)
{
    if (gpPixmapBG && !gpPixmapBG->isNull())
        painter.drawPixmap(QRect(0, 0, box->width(), box->height()), *gpPixmapBG);
}

void paintBoxFrame(QPainter& painter, const QWidget* box)
{
    painter.setPen(QPen(Qt::white, 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, box->width() - 2, box->height() - 2);
}

void bringBoxUp(QWidget* box)
{
    box->raise();
    QWidget* waiting = QApplication::activeModalWidget();
    if (waiting && waiting != box && !box->isModal())
        waiting->raise();
}
