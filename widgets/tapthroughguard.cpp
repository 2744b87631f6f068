#include "widgets/tapthroughguard.h"

#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>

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

// A window of its own that a press can close: a box, a dialog, a keypad without a page.
bool isBox(const QWidget& w)
{
    const Qt::WindowType type = w.windowType();
    return w.isWindow() && (type == Qt::Window || type == Qt::Dialog);
}

// The widget a press the window system gave to watched lands on.
QWidget* pressedWidget(QObject* watched, const QPoint& global)
{
    if (watched->isWidgetType())
        return static_cast<QWidget*>(watched);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowHandle() != watched)
            continue;
        QWidget* child = top->childAt(top->mapFromGlobal(global));
        return child ? child : top;
    }
    return nullptr;
}

// True when over, in the window they share, lies above under: under is its parent (or further
// up), or the children of their nearest common parent that hold them are stacked so.
bool stackedOver(const QWidget* over, const QWidget* under)
{
    if (over == under || over->isAncestorOf(under))
        return false;
    if (under->isAncestorOf(over))
        return true;
    const QWidget* overBranch = over;
    const QWidget* common = over->parentWidget();
    while (common && !common->isAncestorOf(under)) {
        overBranch = common;
        common = common->parentWidget();
    }
    if (!common)
        return false;
    const QWidget* underBranch = under;
    while (underBranch->parentWidget() != common)
        underBranch = underBranch->parentWidget();
    const QObjectList& stacked = common->children();
    return stacked.indexOf(const_cast<QWidget*>(overBranch)) > stacked.indexOf(const_cast<QWidget*>(underBranch));
}

} // namespace

TapThroughGuard::TapThroughGuard(std::function<bool(const QObject*)> isPage, QObject* parent)
    : QObject(parent), isPage(std::move(isPage))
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
        if (covers(watched))
            hidden(static_cast<QWidget*>(watched));
        break;
    case QEvent::Show:
        if (armed() && watched->isWidgetType())
            shown(static_cast<QWidget*>(watched));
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
    const qint32 after = between(armedTime, event.timestamp());
    const QPoint d = event.globalPos() - armedPlace;
    if (after >= 0 && after <= kWindowMs && d.x() * d.x() + d.y() * d.y() <= kDistance * kDistance) {
        const QWidget* target = pressedWidget(watched, event.globalPos());
        if (target && covered(target, event.globalPos())) {
            // The technician's answer to "why did that button not react".
            qInfo("touch: the press at %d,%d on %s is dropped: the touch before closed what covered it",
                  event.globalPos().x(), event.globalPos().y(), target->metaObject()->className());
            return true;
        }
    }
    disarm();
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

bool TapThroughGuard::covers(const QObject* object) const
{
    if (!object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    return widget == gpNumPad || widget == gpNumCharPad || isBox(*widget) || isPage(object);
}

// A keypad, box or page closed: while a touch this loop dispatched is handled, what it covered is
// kept from the same finger's next press. Everything that one tap (its press and its release)
// closes counts.
void TapThroughGuard::hidden(QWidget* widget)
{
    if (!handlingTouch())
        return;
    if (!armed())
        cameUp.clear();
    armedPlace = lastPress;
    armedTime = lastTime;
    closingTouch = currentTouch();
    const bool box = isBox(*widget);
    closed.append({widget, box ? widget : widget->window(), box,
                   QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())});
}

// What comes up while the guard is armed: a box or a keypad window at any time, anything else
// once the closing touch is handled (what the closing itself shows, such as the side bar when the
// ROI editor closes, is what the closed one uncovered).
void TapThroughGuard::shown(QWidget* widget)
{
    if (!widget->isWindow() && stillHandling(closingTouch))
        return;
    // Children show before their parent: the parent takes their places.
    cameUp.erase(std::remove_if(cameUp.begin(), cameUp.end(),
                                [widget](const QPointer<QWidget>& w) { return !w || widget->isAncestorOf(w); }),
                 cameUp.end());
    if (!cameUpSince(widget))
        cameUp.append(widget);
}

bool TapThroughGuard::covered(const QWidget* target, const QPoint& at) const
{
    if (cameUpSince(target))
        return false;
    const QWidget* window = target->window();
    return std::any_of(closed.cbegin(), closed.cend(), [&](const Closed& c) {
        if (!c.place.contains(at))
            return false;
        if (c.box)
            return window != c.window;
        // A closed widget that is gone covered all of its window there.
        return window == c.window && (!c.widget || stackedOver(c.widget, target));
    });
}

bool TapThroughGuard::cameUpSince(const QWidget* target) const
{
    return std::any_of(cameUp.cbegin(), cameUp.cend(),
                       [target](const QPointer<QWidget>& w) { return w && (w == target || w->isAncestorOf(target)); });
}

void TapThroughGuard::disarm()
{
    closed.clear();
    cameUp.clear();
    closingTouch.clear();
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
    return currentTouch() != nullptr;
}

QObject* TapThroughGuard::currentTouch() const
{
    const int level = loopLevel();
    for (auto h = handling.crbegin(); h != handling.crend(); ++h)
        if (h->marker && h->loopLevel == level)
            return h->marker;
    return nullptr;
}

bool TapThroughGuard::stillHandling(const QObject* marker) const
{
    return marker && std::any_of(handling.cbegin(), handling.cend(),
                                 [marker](const Handling& h) { return h.marker == marker; });
}
