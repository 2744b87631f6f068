#include "widgets/colorbutton.h"

#include "app/main.h"

namespace {

const char* const kButtonQss =
    "QPushButton{outline:0px;border:none;font-size:%1px;color:white;background-color:#322f2f;"
    "border-radius: 8px;}QPushButton:checked{color:#ffffff;background: qlineargradient(x1:0, y1:0, "
    "x2:0, y2:1, stop:0 #ed9d11, stop:1 #ff9900);}QPushButton:pressed{color:#ffffff;background: "
    "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ed9d11, stop:1 #ff9900);}QPushButton:disabled "
    "{  background-color: gray;   color: white; }";

} // namespace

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
    if (size != styledSize)
        applyStyle(size);
}

ColorButton::~ColorButton() = default;

void ColorButton::SetRepeat()
{
    setAutoRepeat(true);
    setAutoRepeatDelay(300);
    setAutoRepeatInterval(50);
}

void ColorButton::setPixmap(QPixmap p)
{
    pixmap = p;
}
