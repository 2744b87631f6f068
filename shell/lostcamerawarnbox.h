#ifndef LOSTCAMERAWARNBOX_H
#define LOSTCAMERAWARNBOX_H

#include "widgets/warnbox.h"

// Shown while a camera is lost (when the record's lost-camera box is on). Its button records the
// event, closes the databases and powers the machine off.
class LostCameraWarnBox : public WarnBox
{
    Q_OBJECT
public:
    explicit LostCameraWarnBox(QWidget* parent);

public slots:
    void accept() override;

protected:
    void hideEvent(QHideEvent* e) override;
};

extern LostCameraWarnBox* gpLostCameraWarnBox;

#endif // LOSTCAMERAWARNBOX_H
