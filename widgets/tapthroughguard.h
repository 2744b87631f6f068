#ifndef TAPTHROUGHGUARD_H
#define TAPTHROUGHGUARD_H

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QVector>

#include <functional>

class QMouseEvent;
class QWidget;

// Keeps the second tap of a double tap from acting on what a page leaves under the finger.
//
// A page that a press closes shows the main screen under the same finger: the ROI editor's
// "End Set" lies over the side bar's "Resample", for one. Installed on the application, the guard
// sees every press. When a page closes while a press or release is being handled (a box that
// press opened and answered included) and leaves the main screen shown, it is armed at the place
// of the last press. A press on the main screen's window that the finger made within kWindowMs of
// the last press or release before the closing, within kDistance pixels of that place, while the
// main screen is still shown, is dropped together with its double click and its release. Times
// are the input events' own timestamps: how long a page takes to close, or how late a queued tap
// is handled, changes nothing. A page that closes on its own (the cycle, a timer) arms nothing,
// and a press on a box or keypad is never dropped. Any press that is not dropped disarms it.
class TapThroughGuard : public QObject
{
public:
    static constexpr int kWindowMs = 500;
    static constexpr int kDistance = 40;

    // isPage: the object is one of the pages that cover the main screen; mainScreenShown: no such
    // page is on the screen.
    TapThroughGuard(std::function<bool(const QObject*)> isPage, std::function<bool()> mainScreenShown,
                    QObject* parent);
    ~TapThroughGuard() override;

    bool armed() const { return !armedWindow.isNull(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One press or release is seen several times on its way (the window, then the widget and its
    // parents): true when event is the one seen last.
    bool seenAlready(const QMouseEvent& event) const;
    bool pressed(QObject* watched, const QMouseEvent& event);
    void touched(const QMouseEvent& event);
    void pageHidden(QObject* page);
    // The event loop now running dispatches something else: the touches it dispatched before
    // are handled.
    void loopTurned();
    bool handlingTouch() const;

    std::function<bool(const QObject*)> isPage;
    std::function<bool()> mainScreenShown;

    // The last press or release seen, and the place of the last press.
    int lastType = 0;
    ulong lastTime = 0;
    QPoint lastPlace;
    QPoint lastPress;

    // Touches whose handling has not ended, with the level of the event loop that dispatched
    // them: a marker deleted later goes when control is back in that loop.
    struct Handling
    {
        QPointer<QObject> marker;
        int loopLevel;
    };
    QVector<Handling> handling;

    QPointer<QWidget> armedWindow;  // the window of the main screen, while armed
    QPoint armedPlace;
    ulong armedTime = 0;
    bool swallowing = false;  // a press was dropped: its double click and release go too
};

#endif // TAPTHROUGHGUARD_H
