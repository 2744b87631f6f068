/*
 * Supplies fonts of one family, singly by pixel size or as the application default, registering
 * the family's substitution before either.
 */
#include "widgets/toolkitfont.h"

#include <QApplication>

namespace {

const char* const kFamily = "wqy-microhei";

void registerSubstitution()
{
    static const bool done = [] {
        QFont::insertSubstitution(QString::fromLatin1(kFamily), QStringLiteral("WenQuanYi Micro Hei"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QFont toolkitFont(int pixelSize)
{
    registerSubstitution();
    QFont font(QString::fromLatin1(kFamily));
    font.setPixelSize(pixelSize);
    return font;
}

void installToolkitFont()
{
    registerSubstitution();
    // Starting from the current default keeps its size and style; only the family changes.
    QFont font = QApplication::font();
    font.setFamily(QString::fromLatin1(kFamily));
    QApplication::setFont(font);
}
