#ifndef TEXTFIT_H
#define TEXTFIT_H

// Fitting texts into the place a widget gives them. A text that fits at the widget's font is
// shown as it stands; one that does not is broken into lines at word boundaries (between the
// characters of Chinese and Japanese) and, when that is not enough, shown a font step smaller,
// down to the smallest size the panel shows a text at. The painted widgets draw their texts
// through here and tell what they draw (PaintedTexts), so what they paint and what is checked
// are the same.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

class QAbstractButton;
class QLabel;
class QPainter;

namespace TextFit {

// The smallest pixel size a text is shown at: that of the smallest texts of the main screen (the
// signal names of the I/O status panel).
constexpr int kReadablePx = 16;

// A text as a widget paints it: into rect (widget coordinates) at font with the alignment flags,
// in colour (the painter's pen when not valid).
struct Painted {
    QString text;
    QRect rect;
    QFont font;
    int flags = 0;
    QColor colour = QColor();
};

// The room text takes at font, its line breaks kept and no others made (wrapped at word
// boundaries within width when wrap is set): the width of its widest line, and the height of its
// lines down to the em box of the last one (the glyphs; the space a font keeps under its lowest
// descender is no part of it).
QSize needed(const QString& text, const QFont& font, int width = 0, bool wrap = false);
// True when text, as it stands, fits a room of size at font.
bool fits(const QString& text, const QFont& font, const QSize& room);
// True when the painted text fits its rectangle at a readable size.
bool fits(const Painted& painted);

// The text as lines that fit width at font ("\r" dropped, "\n" kept as a line break).
QString wrap(const QString& text, const QFont& font, int width);
// The largest pixel size from start down to floor at which the wrapped text fits the box;
// floor when none does.
int fittingPixelSize(const QString& text, QFont font, int width, int height, int start, int floor);

// Paints the text with its font, flags and colour.
void draw(QPainter& painter, const Painted& painted);

// A check box's caption within width x height (the indicator included): wrapped and a font
// step smaller as needed; the box takes that size.
void fitButtonText(QAbstractButton* button, const QString& text, int width, int height);
// A label's text within its fixed size, the same way.
void fitLabel(QLabel* label);

} // namespace TextFit

// A widget that paints texts of its own: what it paints now, as its paintEvent paints it.
class PaintedTexts
{
public:
    virtual ~PaintedTexts() = default;
    virtual QVector<TextFit::Painted> paintedTexts() const = 0;
};

#endif // TEXTFIT_H
