#ifndef TEXTFIT_H
#define TEXTFIT_H

// Fitting the settings pages' long captions into their place: the text is broken into lines at
// blanks (inside a word only when the word alone is too wide, as in Chinese and Japanese) and the
// font made smaller, down to a floor, until the lines fit.

#include <QFont>
#include <QString>

class QAbstractButton;
class QLabel;

namespace TextFit {

// The text as lines that fit width at font ("\r" dropped, "\n" kept as a line break).
QString wrap(const QString& text, const QFont& font, int width);
// The largest pixel size from start down to floor at which the wrapped text fits the box;
// floor when none does.
int fittingPixelSize(const QString& text, QFont font, int width, int height, int start, int floor);

// A check box's caption within width x height (the indicator included).
void fitButtonText(QAbstractButton* button, const QString& text, int width, int height);
// A label's text within its fixed size.
void fitLabel(QLabel* label);

} // namespace TextFit

#endif // TEXTFIT_H
