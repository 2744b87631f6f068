#ifndef TOOLKITFONT_H
#define TOOLKITFONT_H

#include <QFont>

// The panel's texts use the family "wqy-microhei". fontconfig knows the installed font as
// "WenQuanYi Micro Hei", so the short name is registered as a substitution the first time a
// font is asked for; Chinese and Japanese texts then render with it.
QFont toolkitFont(int pixelSize);

// Registers the substitution and makes "wqy-microhei" the application's default family, so
// that style sheets that only give a font size use it too. Call once after the application
// object exists.
void installToolkitFont();

#endif // TOOLKITFONT_H
