/*
 * Paints a button in steps: the style sheet draws the face, then the icon and a caption fitted to
 * the remaining room are drawn by hand. The geometry methods build on each other, from faceRoom()
 * to paintedIcon() to paintedCaption(), and painting uses the same results that they report to
 * callers. The sheet's font size depends on the size mode and the current language, so a new
 * caption may bring a new sheet.
 */
#include "widgets/colorbutton.h"

#include "app/globals.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

const char* const kButtonQss =
    "QPushButton{outline:0px;border:none;font-size:%1px;color:white;background-color:#322f2f;"
    "border-radius: 8px;}QPushButton:checked{color:#ffffff;background: qlineargradient(x1:0, y1:0, "
    "x2:0, y2:1, stop:0 #ed9d11, stop:1 #ff9900);}QPushButton:pressed{color:#ffffff;background: "
    "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ed9d11, stop:1 #ff9900);}QPushButton:disabled "
    "{  background-color: gray;   color: white; }";

} // namespace

// Mode 3 gives 27 px for language 0 and 22 px for the others; a mode without a case of its own
// gives 25 px in every language.
int ColorButton::fontPixelSize(int sizeMode, int language)
{
    switch (sizeMode) {
    case 3:
        return language == 0 ? 27 : 22;
    case 4:
        return language == 0 ? 33 : 30;
    default:
        return 25;
    }
}

ColorButton::ColorButton(const QString& text, QWidget* parent, int sizeMode)
    : QPushButton(text, parent), sizeMode(sizeMode)
{
    QFont f = font();
    f.setFamily(QStringLiteral("wqy-microhei"));
    setFont(f);
    applyStyle(fontPixelSize(sizeMode, gLan));
    setAttribute(Qt::WA_StyledBackground, true);
}

void ColorButton::applyStyle(int fontSize)
{
    setStyleSheet(QString::fromLatin1(kButtonQss).arg(fontSize));
    styledSize = fontSize;
}

void ColorButton::setCaption(const QString& text)
{
    setText(text);
    const int size = fontPixelSize(sizeMode, gLan);
    // Setting a sheet makes Qt restyle the button, so it is done only when the size differs, as
    // when mode 3 goes from language 0 to another (27 to 22).
    if (size != styledSize)
        applyStyle(size);
}

void ColorButton::setCaptionMargin(int pixels)
{
    captionMargin = pixels;
    update();
}

ColorButton::~ColorButton() = default;

void ColorButton::SetRepeat()
{
    // While held down, the button repeats its signals after 300 ms and then every 50 ms.
    setAutoRepeat(true);
    setAutoRepeatDelay(300);
    setAutoRepeatInterval(50);
}

void ColorButton::setPixmap(QPixmap p)
{
    pixmap = p;
}

namespace {

// Room between an icon and the caption beside it.
constexpr int kIconSpacing = 4;

} // namespace

QRect ColorButton::faceRoom() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
}

QRect ColorButton::paintedIcon() const
{
    if (icon().isNull() || iconSize().isEmpty())
        return QRect();
    const QRect room = faceRoom();
    // The icon's own size within the icon size, kept within the face.
    const QSize size = icon().actualSize(iconSize().boundedTo(room.size()));
    // Alone in the middle of the face, or at its left with the caption beside it.
    const Qt::Alignment where = text().isEmpty() ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    // alignedRect() mirrors the left alignment in a right-to-left layout.
    return QStyle::alignedRect(layoutDirection(), where, size, room);
}

QVector<QRect> ColorButton::paintedPictures() const
{
    const QRect icon = paintedIcon();
    return icon.isValid() ? QVector<QRect>{icon} : QVector<QRect>();
}

TextFit::Painted ColorButton::paintedCaption() const
{
    QRect room = faceRoom().adjusted(captionMargin, 0, -captionMargin, 0);
    const QRect icon = paintedIcon();
    // QRect::right() is the last pixel inside, hence the + 1: an icon from 0 to 31 lets the
    // caption start at 36. This replaces the left caption margin, while the right one stays.
    if (icon.isValid())
        room.setLeft(icon.right() + 1 + kIconSpacing);
    return TextFit::fit(text(), room, font(), Qt::AlignCenter | Qt::TextShowMnemonic);
}

void ColorButton::paintEvent(QPaintEvent*)
{
    // The face as the style sheet paints it, then the icon and the caption fitted beside it (the
    // style sheet's own caption would take the sheet's font size whatever the room).
    QStylePainter painter(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // The bevel is the face without icon or text; drawing the whole button would add the sheet's
    // own caption under the fitted one.
    painter.drawControl(QStyle::CE_PushButtonBevel, opt);
    const QRect iconRect = paintedIcon();
    if (iconRect.isValid()) {
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QIcon::State state = isChecked() ? QIcon::On : QIcon::Off;
        painter.drawPixmap(iconRect, icon().pixmap(iconRect.size(), mode, state));
    }
    if (text().isEmpty())
        return;
    const TextFit::Painted caption = paintedCaption();
    // The fitted font has to be set first, as drawItemText() uses the painter's current font.
    painter.setFont(caption.font);
    style()->drawItemText(&painter, caption.rect, caption.flags, palette(), isEnabled(), caption.text,
                          QPalette::ButtonText);
}
