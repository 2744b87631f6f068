#ifndef UNITLABEL_H
#define UNITLABEL_H

#include <QString>

class QLabel;
class QLineEdit;

// The unit caption inside a parameter field: a label at the field's right edge whose text
// margin keeps the typed value clear of it.
QLabel* attachUnitLabel(QLineEdit* edit, const QString& text, int fontSize);

// Moves the unit label next to the centred value text; returns the label's new x.
int placeUnitLabel(QLineEdit* edit, QLabel* unit, const QString& valueText, int fontSize);

#endif // UNITLABEL_H
