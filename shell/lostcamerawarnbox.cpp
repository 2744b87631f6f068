/*
 * A warning box that shuts the panel down when confirmed, in an order that matters: the record
 * entry is written while its database is still open, then FLushAll closes the databases, and only
 * then does the power-off command run.
 */
#include "shell/lostcamerawarnbox.h"

#include "app/commandrunner.h"
#include "app/devicehelpers.h"
#include "app/globals.h"
#include "shell/ravuzurovi.h"
#include "widgets/colorbutton.h"

#include <QThread>

LostCameraWarnBox* gpLostCameraWarnBox = nullptr;

LostCameraWarnBox::LostCameraWarnBox(QWidget* parent) : WarnBox(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint);
    captionId = 209;
    confirm->setCaption(gaLanStr[captionId][gLan]);
    setText(gaLanStr[657][gLan]);
}

void LostCameraWarnBox::accept()
{
    if (gpWin)
        gpWin->InsertRecord(QStringLiteral("因丢失相机手动关闭电源"));
    StopWTD();
    if (gpWin)
        gpWin->FLushAll();
    QThread::sleep(1);
    const CommandRunner::Result r = CommandRunner::run({QStringLiteral("init"), QStringLiteral("0")});
    // A failed command is only logged; the box closes either way.
    if (!r.ok())
        qWarning("power-off command failed (exit code %d)", r.exitCode);
    WarnBox::accept();
}

void LostCameraWarnBox::hideEvent(QHideEvent* e)
{
    WarnBox::hideEvent(e);
}
