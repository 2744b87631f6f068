#include "widgets/tapthroughguard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMouseEvent>

TapThroughGuard::TapThroughGuard(std::function<bool(const QObject*)> isPage,
                                 std::function<bool()> mainScreenShown, QObject* parent)
    : QObject(parent), isPage(std::move(isPage)), mainScreenShown(std::move(mainScreenShown))
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TapThroughGuard::~TapThroughGuard()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void TapThroughGuard::setClock(std::function<qint64()> c)
{
    clock = std::move(c);
}

qint64 TapThroughGuard::now() const
{
    return clock ? clock() : QDeadlineTimer::current().deadline();
}

bool TapThroughGuard::drop(QEvent* event)
{
    event->accept();
    return true;
}

bool TapThroughGuard::eventFilter(QObject* watched, QEvent* event)
{
    // One press is seen several times on its way (the window, then the widget and its parents):
    // the first sighting decides, and a dropped press goes no further.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const QPoint place = static_cast<QMouseEvent*>(event)->globalPos();
        const qint64 t = now();
        swallowing = false;
        if (armed()) {
            const QPoint d = place - armedPlace;
            const bool sameFinger =
                t - armedAt <= kWindowMs && d.x() * d.x() + d.y() * d.y() <= kDistance * kDistance;
            if (sameFinger && mainScreenShown()) {
                swallowing = true;
                return drop(event);
            }
            armedAt = -1;
        }
        lastPress = place;
        lastTouchAt = t;
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (swallowing)
            return drop(event);
        break;
    case QEvent::MouseButtonRelease:
        if (swallowing) {
            swallowing = false;
            return drop(event);
        }
        lastTouchAt = now();
        break;
    case QEvent::Hide:
        if (watched->isWidgetType() && lastTouchAt >= 0 && isPage(watched)) {
            const qint64 t = now();
            if (t - lastTouchAt <= kWindowMs && mainScreenShown()) {
                armedPlace = lastPress;
                armedAt = t;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
