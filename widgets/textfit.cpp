#include "widgets/textfit.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStringList>

namespace TextFit {

namespace {

constexpr int kIndicator = 45; // check-box indicator and its gap
constexpr int kFloor = 15;

// Greedy line filling of one paragraph.
QStringList wrapParagraph(const QString& paragraph, const QFontMetrics& fm, int width)
{
    QStringList lines;
    QString line;
    auto flush = [&] {
        lines << line;
        line.clear();
    };
    const QStringList words = paragraph.split(QLatin1Char(' '));
    for (int w = 0; w < words.size(); ++w) {
        const QString& word = words[w];
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (fm.horizontalAdvance(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.isEmpty())
            flush();
        // A word wider than the line is broken between its characters.
        for (const QChar ch : word) {
            if (!line.isEmpty() && fm.horizontalAdvance(line + ch) > width)
                flush();
            line += ch;
        }
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

} // namespace

QSize needed(const QString& text, const QFont& font, int width, bool wrap)
{
    // As QPainter::drawText lays the text out.
    const QFontMetrics fm(font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | (wrap ? Qt::TextWordWrap : 0);
    const QSize box = fm.boundingRect(QRect(0, 0, wrap ? width : (1 << 20), 1 << 20), flags, text).size();
    const int px = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    return QSize(box.width(), box.height() - fm.height() + px);
}

bool fits(const QString& text, const QFont& font, const QSize& room)
{
    const QSize size = needed(text, font);
    return size.width() <= room.width() && size.height() <= room.height();
}

bool fits(const Painted& painted)
{
    const int px = painted.font.pixelSize() > 0 ? painted.font.pixelSize() : QFontInfo(painted.font).pixelSize();
    return px >= kReadablePx && fits(painted.text, painted.font, painted.rect.size());
}

void draw(QPainter& painter, const Painted& painted)
{
    painter.setFont(painted.font);
    if (painted.colour.isValid())
        painter.setPen(painted.colour);
    painter.drawText(painted.rect, painted.flags, painted.text);
}

QString wrap(const QString& text, const QFont& font, int width)
{
    const QFontMetrics fm(font);
    QStringList lines;
    QString clean = text;
    clean.remove(QLatin1Char('\r'));
    for (const QString& paragraph : clean.split(QLatin1Char('\n')))
        lines << wrapParagraph(paragraph.trimmed(), fm, width);
    return lines.join(QLatin1Char('\n'));
}

int fittingPixelSize(const QString& text, QFont font, int width, int height, int start, int floor)
{
    for (int px = start; px > floor; --px) {
        font.setPixelSize(px);
        const QString lines = wrap(text, font, width);
        if (QFontMetrics(font).lineSpacing() * (lines.count(QLatin1Char('\n')) + 1) <= height)
            return px;
    }
    return floor;
}

void fitButtonText(QAbstractButton* button, const QString& text, int width, int height)
{
    QFont font = button->font();
    const int start = font.pixelSize() > 0 ? font.pixelSize() : 28;
    const int textWidth = width - kIndicator;
    font.setPixelSize(fittingPixelSize(text, font, textWidth, height, start, kFloor));
    button->setFont(font);
    button->setText(wrap(text, font, textWidth));
    button->resize(width, height);
}

void fitLabel(QLabel* label)
{
    QFont font = label->font();
    const int start = font.pixelSize() > 0 ? font.pixelSize() : 27;
    font.setPixelSize(fittingPixelSize(label->text(), font, label->width(), label->height(), start, kFloor));
    label->setFont(font);
    label->setText(wrap(label->text(), font, label->width()));
}

} // namespace TextFit
