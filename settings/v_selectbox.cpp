/*
 * Shows a red message with zero, one or two buttons in a small window placed relative to its
 * parent. The buttons end the dialog through accept() and reject(), so exec() returns the user's
 * answer. Painting and paintedTexts() share one layout, worked out anew at each call from the
 * current message and window size.
 */
#include "settings/v_selectbox.h"

#include "app/globals.h"
#include "widgets/boxgeometry.h"
#include "widgets/colorbutton.h"
#include "widgets/toolkitfont.h"

#include <QPainter>

namespace {

bool wideScreen()
{
    return gShowW >= 1025;
}

} // namespace

v_SelectBox::v_SelectBox(int x, int y, QWidget* parent, int kind)
    : QDialog(parent, Qt::CustomizeWindowHint), boxX(x), boxY(y), boxKind(kind)
{
    // The size must be set first, since the wide-screen button positions are computed from it: 750
    // wide puts the single button at (750 - 220) / 2 = 265.
    placeBox();
    const int w = width();
    const int h = height();
    if (kind == 1) {
        yes = new ColorButton(gaLanStr[121][gLan], this, 3);
        if (wideScreen())
            yes->setGeometry((w - 220) / 2, h - 150, 220, 100);
        else
            yes->setGeometry(140, 105, 140, 60);
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    } else if (kind == 2) {
        yes = new ColorButton(gaLanStr[122][gLan], this, 3);
        no = new ColorButton(gaLanStr[123][gLan], this, 3);
        if (wideScreen()) {
            yes->setGeometry(100, h - 150, 220, 100);
            // Leaves the same 100 pixels at the right as "YES" has at the left: 750 - 320 = 430,
            // and 430 + 220 = 650.
            no->setGeometry(w - 320, h - 150, 220, 100);
        } else {
            yes->setGeometry(30, 105, 140, 60);
            no->setGeometry(240, 105, 140, 60);
        }
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
    }
}

void v_SelectBox::placeBox()
{
    // A dialog is a window of its own: (x, y) of the parent becomes a screen position.
    const QWidget* owner = parentWidget();
    const QPoint at = owner ? owner->mapToGlobal(QPoint(boxX, boxY)) : QPoint(boxX, boxY);
    if (wideScreen())
        setGeometry(at.x(), at.y(), 750, 370);
    else
        setGeometry(at.x(), at.y(), 420, 180);
}

void v_SelectBox::setText(const QString& text)
{
    message = text;
    update();
}

void v_SelectBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBoxBackground(painter, this);
    painter.setPen(Qt::red);
    for (const TextFit::Painted& t : paintedTexts())
        TextFit::draw(painter, t);
    paintBoxFrame(painter, this);
}

QVector<TextFit::Painted> v_SelectBox::paintedTexts() const
{
    // With buttons the text keeps to the upper half: it ends at 185 of 370 while they start at
    // 220, or at 90 of 180 while they start at 105.
    const QRect band = boxKind == 0 ? rect() : QRect(0, 0, width(), height() / 2);
    return {TextFit::fit(message, band, toolkitFont(wideScreen() ? 40 : 20), Qt::AlignCenter)};
}

void v_SelectBox::showEvent(QShowEvent* event)
{
    // Placed again at each showing, because the parent may have moved since construction.
    placeBox();
    QDialog::showEvent(event);
}

void v_SelectBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
}
