/*
 * Paints one message, bold and centred, on a red strip whose place is fixed at construction from
 * the global screen size. say() stores the text and shows or hides the strip; paintEvent() draws
 * what paintedTexts() fits into it.
 */
#include "shell/warningline.h"

#include "app/globals.h"
#include "settings/drawroiwidget.h"
#include "shell/indexbutton.h"
#include "shell/iostatus.h"
#include "widgets/toolkitfont.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kHeight = 60;
constexpr int kMargin = 12;

} // namespace

WarningLine::WarningLine(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Clear of the side bar's column at the right edge and the ROI editor's at either edge.
    const int side = std::max(int(IndexButton::kWidth), int(DrawROIWidget::kWidth)) + 10;
    // The strip is never narrower than 200, even where the two side columns leave less.
    setGeometry(side, gShowH - IOStatusWidget::kHeight - kHeight - 10, std::max(gShowW - 2 * side, 200), kHeight);
    hide();
}

void WarningLine::say(const QString& text)
{
    message = text;
    if (message.isEmpty()) {
        hide();
        return;
    }
    // A strip already visible ignores show(), so update() is what replaces its old text.
    update();
    show();
}

QVector<TextFit::Painted> WarningLine::paintedTexts() const
{
    QFont font = toolkitFont(32);
    font.setBold(true);
    return {TextFit::fit(message, rect().adjusted(kMargin, 0, -kMargin, 0), font, Qt::AlignCenter, Qt::white)};
}

void WarningLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xB0, 0x00, 0x20));
    for (const TextFit::Painted& t : paintedTexts())
        TextFit::draw(painter, t);
}
