#ifndef PRODUCTALARMWARNBOX_H
#define PRODUCTALARMWARNBOX_H

#include "widgets/warnbox.h"

// Shown while the set production count is reached. Confirming it ends the production alarm: the
// machine starts the count again and releases the clamp and alarm outputs that the alarm set,
// unless an NG alarm stop or a lost camera still holds them.
class ProductAlarmWarnBox : public WarnBox
{
    Q_OBJECT
public:
    explicit ProductAlarmWarnBox(QWidget* parent);

public slots:
    void accept() override;
};

extern ProductAlarmWarnBox* gpProductAlarmWarnBox;

#endif // PRODUCTALARMWARNBOX_H
