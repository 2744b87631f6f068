#ifndef BOXGEOMETRY_H
#define BOXGEOMETRY_H

#include <QRect>

class QPainter;
class QWidget;

// How far the boxes' texts keep from the white frame (and from a button below them).
constexpr int kBoxMargin = 8;

// A w x h box centred on the gShowW x gShowH screen (every halving an integer division).
QRect centredBoxRect(int w, int h);

// The boxes' shared face: the background skin scaled over the whole box.
void paintBoxBackground(QPainter& painter, const QWidget* box);
// The white 5-pixel frame along (0, 0) .. (w - 2, h - 2).
void paintBoxFrame(QPainter& painter, const QWidget* box);

// Puts a box that is coming up over everything else of the program. A box that is only shown
// (a message of the cycle) goes under a box that waits for its answer: that one keeps the input.
void bringBoxUp(QWidget* box);

#endif // BOXGEOMETRY_H
