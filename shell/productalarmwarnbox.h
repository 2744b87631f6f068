#ifndef PRODUCTALARMWARNBOX_H
#define PRODUCTALARMWARNBOX_H

#include "widgets/warnbox.h"

class ControlPort;

// Shown while the set production count is reached. Confirming it ends the production alarm:
// the count starts again and the clamp and alarm outputs that the alarm set are released,
// unless an NG alarm stop or a lost camera still holds them.
class ProductAlarmWarnBox : public WarnBox
{
    Q_OBJECT
public:
    explicit ProductAlarmWarnBox(QWidget* parent);

    // Switches off the clamping-prohibited output (0) unless an NG alarm stop or a lost camera
    // holds it, and the alarm output (2) unless an NG alarm stop holds it; then publishes.
    static void releaseAlarmOutputs(ControlPort* port, bool ngStop, bool cameraLost);

public slots:
    void accept() override;
};

extern ProductAlarmWarnBox* gpProductAlarmWarnBox;

#endif // PRODUCTALARMWARNBOX_H
