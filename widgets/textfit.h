#ifndef TEXTFIT_H
#define TEXTFIT_H

// Fitting texts into the place a widget gives them. A text that fits at the widget's font is
// shown as it stands; one that does not is shown a little smaller when that is enough, else
// broken into lines where a reader of its language breaks it (mayBreak) with the lines made
// even, a font step smaller as needed, down to the smallest size the panel shows a text at; a
// text that cannot be broken so shrinks on its own lines instead. The painted widgets draw their
// texts through here and tell what they draw (PaintedTexts), so what they paint and what is
// checked are the same.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

class QAbstractButton;
class QComboBox;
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
// lines as they are laid out, each line, the last one too, the full height of the font's lines
// (the accents of capitals reach its top and the descenders its bottom).
QSize needed(const QString& text, const QFont& font, int width = 0, bool wrap = false);
// True when text, as it stands, fits a room of size at font.
bool fits(const QString& text, const QFont& font, const QSize& room);
// True when the painted text fits its rectangle at a readable size.
bool fits(const Painted& painted);

// True when a line of text may end before its character at i (0 < i < text.size()), as a
// reader of the text's language breaks it. Japanese (a text with kana): after a blank or a
// punctuation mark, after a run of hiragana (a particle or an ending) before a word, and where a
// katakana word and kanji meet; never inside a word of one script (a katakana word, a kanji
// compound, a run of hiragana), never before a closing mark, the prolonged sound mark or a small
// kana, never after an opening bracket; and after a zero-width space, the text table's mark
// between the words of a compound. Other languages as the Unicode line breaking rules have it:
// between words, between the characters of Chinese.
bool mayBreak(const QString& text, int i);

// The text as lines no wider than width at font: its own line breaks kept ("\r" dropped, each
// line trimmed), longer lines broken where mayBreak allows. A word wider than width stays whole.
QString wrap(const QString& text, const QFont& font, int width);

// The text to paint into rect with flags, starting at font: as it stands when it fits, or at a
// size at most a fifth smaller (a single word, with no blank or punctuation inside it, at any
// size down to kReadablePx: it is not broken inside); else at the largest pixel size from font's
// down to kReadablePx at which it fits, wrapped into even lines (each of its own lines on its
// own) or, where it cannot be broken to fit, as it stands (its own line breaks inside a sentence
// given up when that fits larger; a break after a sentence's end, a full stop, exclamation or
// question mark or colon, stays). When nothing fits: wrapped at kReadablePx by the Unicode line
// breaking rules (a word of Chinese or Japanese broken inside where it must be).
Painted fit(const QString& text, const QRect& rect, const QFont& font, int flags, const QColor& colour = QColor());

// A text of one line with the left end of its baseline at baseline, within width at font: as
// fit() gives it in the line's room, its baseline kept where it is when it is shown smaller.
Painted fitLine(const QString& text, const QPoint& baseline, int width, const QFont& font,
                const QColor& colour = QColor());

// Paints the text with its font, flags and colour.
void draw(QPainter& painter, const Painted& painted);

// A check box's caption within width x height (the indicator included), fitted as fit() does;
// the box takes that size.
void fitButtonText(QAbstractButton* button, const QString& text, int width, int height);
// A label's text within its size, the same way.
void fitLabel(QLabel* label);
// A combo box's font: the largest size from its own down to kReadablePx at which every item
// fits the box's text field in one line, margin pixels clear of the field's end (where the
// arrow follows).
void fitComboBox(QComboBox* combo, int margin = 0);

} // namespace TextFit

// A widget that paints texts of its own: what it paints now, as its paintEvent paints it.
class PaintedTexts
{
public:
    virtual ~PaintedTexts() = default;
    virtual QVector<TextFit::Painted> paintedTexts() const = 0;
    // Where it paints the pictures the operator reads (icons, lamps), which none of its texts
    // covers.
    virtual QVector<QRect> paintedPictures() const { return {}; }
};

#endif // TEXTFIT_H
