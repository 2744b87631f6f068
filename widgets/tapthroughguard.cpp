#include "widgets/tapthroughguard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Milliseconds from one input event's timestamp to a later one's; the window system's clock
// counts in 32 bits and wraps.
qint32 between(ulong from, ulong to)
{
    return qint32(quint32(to) - quint32(from));
}

int loopLevel()
{
    return QThread::currentThread()->loopLevel();
}

} // namespace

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

bool TapThroughGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto& press = *static_cast<QMouseEvent*>(event);
        if (seenAlready(press))
            break;
        swallowing = pressed(watched, press);
        if (swallowing) {
            event->accept();
            return true;
        }
        touched(press);
        lastPress = press.globalPos();
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (swallowing) {
            event->accept();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        const auto& release = *static_cast<QMouseEvent*>(event);
        if (swallowing) {
            swallowing = false;
            event->accept();
            return true;
        }
        if (!seenAlready(release))
            touched(release);
        break;
    }
    case QEvent::Timer:
    case QEvent::ZeroTimerEvent:
    case QEvent::MetaCall:
    case QEvent::SockAct:
    case QEvent::SockClose:
        loopTurned();
        break;
    case QEvent::Hide:
        if (watched->isWidgetType() && isPage(watched))
            pageHidden(watched);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool TapThroughGuard::seenAlready(const QMouseEvent& event) const
{
    return event.type() == lastType && event.timestamp() == lastTime && event.globalPos() == lastPlace;
}

// True when the press is to be dropped; any other press disarms the guard.
bool TapThroughGuard::pressed(QObject* watched, const QMouseEvent& event)
{
    if (!armed())
        return false;
    const bool mainWindow = watched->isWidgetType() ? static_cast<QWidget*>(watched)->window() == armedWindow
                                                    : watched == armedWindow->windowHandle();
    const qint32 after = between(armedTime, event.timestamp());
    const QPoint d = event.globalPos() - armedPlace;
    const bool sameFinger = mainWindow && after >= 0 && after <= kWindowMs
        && d.x() * d.x() + d.y() * d.y() <= kDistance * kDistance;
    if (sameFinger && mainScreenShown())
        return true;
    armedWindow.clear();
    return false;
}

void TapThroughGuard::touched(const QMouseEvent& event)
{
    // The touches this loop dispatched before are handled; this one is until control is back.
    loopTurned();
    QObject* marker = new QObject;
    marker->deleteLater();
    handling.append({marker, loopLevel()});
    lastType = event.type();
    lastTime = event.timestamp();
    lastPlace = event.globalPos();
}

void TapThroughGuard::pageHidden(QObject* page)
{
    if (!handlingTouch() || !mainScreenShown())
        return;
    armedWindow = static_cast<QWidget*>(page)->window();
    armedPlace = lastPress;
    armedTime = lastTime;
}

void TapThroughGuard::loopTurned()
{
    if (handling.isEmpty())
        return;
    const int level = loopLevel();
    handling.erase(std::remove_if(handling.begin(), handling.end(),
                                  [level](const Handling& h) { return !h.marker || h.loopLevel >= level; }),
                   handling.end());
}

// A touch that the running event loop dispatched is being handled (a box it opened may have
// come and gone meanwhile); one that an outer loop dispatched waits for this loop to end.
bool TapThroughGuard::handlingTouch() const
{
    const int level = loopLevel();
    return std::any_of(handling.cbegin(), handling.cend(),
                       [level](const Handling& h) { return h.marker && h.loopLevel == level; });
}
