#include "widgets/textfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

namespace TextFit {

namespace {

int pixelSizeOf(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// The scripts a Japanese text mixes.
enum class Script { Other, Hiragana, Katakana, Kanji };

Script scriptOf(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 0x3041 && u <= 0x309F)
        return Script::Hiragana;
    // The katakana with the prolonged sound mark and the small and half-width forms, but not the
    // middle dot (U+30FB), a punctuation mark.
    if ((u >= 0x30A1 && u <= 0x30FF && u != 0x30FB) || (u >= 0x31F0 && u <= 0x31FF) || (u >= 0xFF66 && u <= 0xFF9F))
        return Script::Katakana;
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF) || u == 0x3005
        || u == 0x3006)
        return Script::Kanji;
    return Script::Other;
}

bool japanese(const QString& text)
{
    for (QChar c : text) {
        const Script s = scriptOf(c);
        if (s == Script::Hiragana || s == Script::Katakana)
            return true;
    }
    return false;
}

bool opening(QChar c)
{
    return c.category() == QChar::Punctuation_Open || c.category() == QChar::Punctuation_InitialQuote;
}

// Marks a Japanese line does not begin with: closing and trailing punctuation, the prolonged
// sound and iteration marks, the small kana.
bool noLineStart(QChar c)
{
    static const QString marks = QStringLiteral(
        "、。，．,.：:；;！!？?・…‥%％ー〜～々ゝゞヽヾぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶ");
    return c.category() == QChar::Punctuation_Close || c.category() == QChar::Punctuation_FinalQuote ||
           marks.contains(c) || (c.unicode() >= 0x31F0 && c.unicode() <= 0x31FF);
}

bool mayBreakJapanese(QChar a, QChar b)
{
    if (b.isSpace() || noLineStart(b) || opening(a))
        return false;
    // After a blank, a punctuation mark or a zero-width space (the text table's mark between the
    // words of a compound), and before an opening bracket.
    if (a.isSpace() || a.isPunct() || a.unicode() == 0x200B || opening(b))
        return true;
    const Script sa = scriptOf(a);
    const Script sb = scriptOf(b);
    switch (sa) {
    case Script::Hiragana:
        return sb != Script::Hiragana;
    case Script::Katakana:
        return sb == Script::Kanji;
    case Script::Kanji:
        return sb == Script::Katakana;
    default:
        return false;
    }
}

// One Japanese paragraph as lines no wider than width: its pieces between the places it may be
// broken, as many on a line as fit.
QStringList wrapJapanese(const QString& paragraph, const QFont& font, int width)
{
    const QFontMetrics fm(font);
    QStringList lines;
    QString line;
    int start = 0;
    for (int i = 1; i <= paragraph.size(); ++i) {
        if (i < paragraph.size() && !mayBreakJapanese(paragraph.at(i - 1), paragraph.at(i)))
            continue;
        const QString piece = paragraph.mid(start, i - start);
        start = i;
        if (!line.trimmed().isEmpty() && fm.horizontalAdvance((line + piece).trimmed()) > width) {
            lines << line.trimmed();
            line.clear();
        }
        line += piece;
    }
    lines << line.trimmed();
    return lines;
}

// One paragraph as lines no wider than width by the Unicode line breaking rules: between words,
// between the characters of Chinese and Japanese.
QStringList wrapUnicode(const QString& paragraph, const QFont& font, int width)
{
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

// One paragraph as lines no wider than width, broken where a reader of its language breaks it.
QStringList wrapParagraph(const QString& paragraph, const QFont& font, int width)
{
    return japanese(paragraph) ? wrapJapanese(paragraph, font, width) : wrapUnicode(paragraph, font, width);
}

// The text's own lines ("\r" dropped, each trimmed), each wrapped into width by wrapOne.
QString wrapLines(const QString& text, const QFont& font, int width,
                  QStringList (*wrapOne)(const QString&, const QFont&, int))
{
    QStringList lines;
    QString clean = text;
    clean.remove(QLatin1Char('\r'));
    for (const QString& paragraph : clean.split(QLatin1Char('\n')))
        lines << wrapOne(paragraph.trimmed(), font, width);
    return lines.join(QLatin1Char('\n'));
}

// True when a line that ends in c ends a sentence, or a clause that introduces what follows:
// a full stop, an exclamation or question mark or a colon, in their Latin and their Chinese and
// Japanese forms. A comma, a semicolon, a particle or a word does not; a line ending so breaks a
// sentence where the author's width ran out.
bool endsSentence(QChar c)
{
    static const QString marks = QStringLiteral(".!?:。！？：．");
    return marks.contains(c);
}

// The text's lines joined where they break a sentence (by a blank, or directly where Chinese or
// Japanese meet); a break after the end of a sentence stays, since it parts what the text says
// in two steps (a finding and then the question on it).
QString joinLines(QString text)
{
    text.remove(QLatin1Char('\r'));
    QString joined;
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        const QString line = part.trimmed();
        if (line.isEmpty())
            continue;
        if (!joined.isEmpty()) {
            if (endsSentence(joined.back()))
                joined += QLatin1Char('\n');
            else if (joined.back().unicode() < 0x2E80 && line.front().unicode() < 0x2E80)
                joined += QLatin1Char(' ');
        }
        joined += line;
    }
    return joined;
}

// A font step that small keeps a text on its own lines rather than breaking them.
constexpr double kSmallStep = 0.8;

// True when the text is one word: no blank, line break or punctuation before its last character
// (a caption of Chinese or Japanese characters with a colon at its end is one).
bool oneWord(const QString& text)
{
    const QString t = text.trimmed();
    for (int i = 0; i + 1 < t.size(); ++i)
        if (t.at(i).isSpace() || t.at(i).isPunct())
            return false;
    return !t.isEmpty();
}

// One paragraph wrapped into width at font with its lines as even as they can be: the narrowest
// width that gives no more lines than width does.
QStringList evenParagraph(const QString& paragraph, const QFont& font, int width)
{
    const QStringList greedy = wrapParagraph(paragraph, font, width);
    int low = 1;
    int high = width;
    while (low < high) {
        const int mid = (low + high) / 2;
        const QStringList w = wrapParagraph(paragraph, font, mid);
        if (w.size() <= greedy.size() && needed(w.join(QLatin1Char('\n')), font).width() <= mid)
            high = mid;
        else
            low = mid + 1;
    }
    return high < width ? wrapParagraph(paragraph, font, high) : greedy;
}

// The text wrapped into width at font, each of its own lines made even on its own (a short
// paragraph does not make a long one ragged).
QString evenWrap(const QString& text, const QFont& font, int width)
{
    return wrapLines(text, font, width, evenParagraph);
}

// The largest size from font's down to kReadablePx at which the text, wrapped, fits room (a
// text that cannot be broken keeps its lines); its lines at that size. False when none does.
bool fitDown(const QString& text, QFont font, const QSize& room, QString* lines, QFont* fitted)
{
    for (int px = pixelSizeOf(font); px >= kReadablePx; --px) {
        font.setPixelSize(px);
        const QString wrapped = wrap(text, font, room.width());
        if (fits(wrapped, font, room)) {
            *lines = evenWrap(text, font, room.width());
            *fitted = font;
            return true;
        }
    }
    return false;
}

} // namespace

QSize needed(const QString& text, const QFont& font, int width, bool wrap)
{
    // As QPainter::drawText lays the text out, every line as high as the font's lines are.
    const QFontMetrics fm(font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
    return fm.boundingRect(QRect(0, 0, wrap ? width : (1 << 20), 1 << 20), flags, text).size();
}

bool fits(const QString& text, const QFont& font, const QSize& room)
{
    const QSize size = needed(text, font);
    return size.width() <= room.width() && size.height() <= room.height();
}

bool fits(const Painted& painted)
{
    return pixelSizeOf(painted.font) >= kReadablePx && fits(painted.text, painted.font, painted.rect.size());
}

bool mayBreak(const QString& text, int i)
{
    if (i <= 0 || i >= text.size())
        return false;
    if (japanese(text))
        return mayBreakJapanese(text.at(i - 1), text.at(i));
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    lines.setPosition(i);
    return lines.isAtBoundary();
}

QString wrap(const QString& text, const QFont& font, int width)
{
    return wrapLines(text, font, width, wrapParagraph);
}

Painted fit(const QString& text, const QRect& rect, const QFont& font, int flags, const QColor& colour)
{
    if (fits(text, font, rect.size()))
        return {text, rect, font, flags, colour};
    // A small font step that keeps the text as it stands; a single word is not broken while it
    // fits its line at a readable size.
    const int start = pixelSizeOf(font);
    const int lowest = oneWord(text) ? kReadablePx : qMax(kReadablePx, int(std::ceil(start * kSmallStep)));
    for (int px = start - 1; px >= lowest; --px) {
        QFont smaller = font;
        smaller.setPixelSize(px);
        if (fits(text, smaller, rect.size()))
            return {text, rect, smaller, flags, colour};
    }
    // Broken where the text breaks its own lines, and with its breaks inside a sentence given up:
    // the one that fits at the larger size (its own breaks when both do at the same).
    QString own, joined;
    QFont ownFont, joinedFont;
    const bool ownFits = fitDown(text, font, rect.size(), &own, &ownFont);
    const QString flat = joinLines(text);
    const bool joinedFits = text.contains(QLatin1Char('\n')) && fitDown(flat, font, rect.size(), &joined, &joinedFont);
    if (joinedFits && (!ownFits || pixelSizeOf(joinedFont) > pixelSizeOf(ownFont)))
        return {joined, rect, joinedFont, flags, colour};
    if (ownFits)
        return {own, rect, ownFont, flags, colour};
    // Else its words broken where they must be.
    QFont smallest = font;
    smallest.setPixelSize(kReadablePx);
    return {wrapLines(text, smallest, rect.width(), wrapUnicode), rect, smallest, flags, colour};
}

Painted fitLine(const QString& text, const QPoint& baseline, int width, const QFont& font, const QColor& colour)
{
    // The line's top lies an ascent above the baseline.
    const QFontMetrics fm(font);
    Painted t = fit(text, QRect(baseline.x(), baseline.y() - fm.ascent(), width, fm.height()), font,
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, colour);
    t.rect.moveTop(baseline.y() - QFontMetrics(t.font).ascent());
    return t;
}

void draw(QPainter& painter, const Painted& painted)
{
    painter.setFont(painted.font);
    if (painted.colour.isValid())
        painter.setPen(painted.colour);
    painter.drawText(painted.rect, painted.flags, painted.text);
}

void fitButtonText(QAbstractButton* button, const QString& text, int width, int height)
{
    button->resize(width, height);
    button->ensurePolished();
    // The caption's room: the box's size less the indicator, as the style lays it out.
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.rect = QRect(0, 0, width, height);
    opt.text = text;
    const QRect room = button->style()->subElementRect(
        qobject_cast<QCheckBox*>(button) ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &opt, button);
    QFont font = button->font();
    if (font.pixelSize() <= 0)
        font.setPixelSize(28);
    const Painted fitted = fit(text, room, font, 0);
    button->setFont(fitted.font);
    button->setText(fitted.text);
}

void fitLabel(QLabel* label)
{
    label->ensurePolished();
    QFont font = label->font();
    font.setPixelSize(pixelSizeOf(font));
    const Painted fitted = fit(label->text(), label->contentsRect(), font, 0);
    if (fitted.text != label->text())
        label->setText(fitted.text);
    if (pixelSizeOf(fitted.font) == font.pixelSize())
        return;
    label->setFont(fitted.font);
    // Where a style sheet gives the label its size, the label's own sheet says the smaller one.
    if (label->style()->inherits("QStyleSheetStyle")) {
        const QString own = label->styleSheet();
        const QString rule = QStringLiteral("QLabel{font-size:%1px;}").arg(pixelSizeOf(fitted.font));
        label->setStyleSheet(own.isEmpty() ? rule
                             : own.contains(QLatin1Char('{')) ? own + rule
                                                              : QStringLiteral("QLabel{%1}").arg(own) + rule);
    }
}

void fitComboBox(QComboBox* combo, int margin)
{
    combo->ensurePolished();
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    const QRect field = combo->style()
                            ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
                            .adjusted(0, 0, -margin, 0);
    QFont font = combo->font();
    for (int px = pixelSizeOf(font); px >= kReadablePx; --px) {
        font.setPixelSize(px);
        bool all = true;
        for (int i = 0; i < combo->count() && all; ++i)
            all = fits(combo->itemText(i), font, field.size());
        if (all)
            break;
    }
    combo->setFont(font);
}

} // namespace TextFit
