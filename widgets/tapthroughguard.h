#ifndef TAPTHROUGHGUARD_H
#define TAPTHROUGHGUARD_H

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QVector>

#include <functional>

class QMouseEvent;
class QWidget;
class QWindow;

// Keeps the second tap of a double tap from acting on what a closing keypad, box or page leaves
// under the finger.
//
// A keypad's Confirm closes it over the field's page ("+5" of the next field behind, for one), a
// box's button over the page that asked, the ROI editor's "End Set" over the side bar's
// "Resample". Installed on the application, the guard sees every press. When a keypad, a box or a
// page closes while a press or release is being handled (a box that press opened and answered
// included), it is armed at the place of the last press with what the closed one covered: its
// place on the screen and the widgets below it there (in its own window and under its own
// parent's children stacked beneath it; for a box, the windows below it). A press that the finger
// made within kWindowMs of the last press or release before the closing, within kDistance pixels
// of that place, on a widget the closed one covered, is dropped together with its double click
// and its release. Times are the input events' own timestamps: how long the closing takes, or how
// late a queued tap is handled, changes nothing. A press on what came up since (a box, a keypad
// or a page raised over the place, a widget the cycle showed once the closing tap was handled) is
// never dropped, nor is one elsewhere, and any press that is not dropped disarms the guard. What
// closes on its own (the cycle, a timer) arms nothing.
class TapThroughGuard : public QObject
{
public:
    static constexpr int kWindowMs = 500;
    static constexpr int kDistance = 40;

    // isPage: the object is one of the pages that cover a screen. Boxes (windows of their own)
    // and the two keypads need no naming.
    TapThroughGuard(std::function<bool(const QObject*)> isPage, QObject* parent);
    ~TapThroughGuard() override;

    bool armed() const { return !closed.isEmpty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What a press or release closed, as it stood on the screen.
    struct Closed
    {
        QPointer<QWidget> widget;
        const QWidget* window;  // its window (itself for a box), for identity only
        bool box;
        QRect place;  // in screen coordinates
    };

    // One press or release is seen several times on its way (the window, then the widget and its
    // parents): true when event is the one seen last.
    bool seenAlready(const QMouseEvent& event) const;
    bool pressed(QObject* watched, const QMouseEvent& event);
    void touched(const QMouseEvent& event);
    bool covers(const QObject* object) const;
    void hidden(QWidget* widget);
    void shown(QWidget* widget);
    // True when the widget at the press lies under one that closed and came up no later.
    bool covered(const QWidget* target, const QPoint& at) const;
    bool cameUpSince(const QWidget* target) const;
    void disarm();
    // The event loop now running dispatches something else: the touches it dispatched before
    // are handled.
    void loopTurned();
    bool handlingTouch() const;
    // The marker of the touch the running event loop dispatched last, while it is handled.
    QObject* currentTouch() const;
    bool stillHandling(const QObject* marker) const;

    std::function<bool(const QObject*)> isPage;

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

    // While armed: what closed, where and when, the touch that closed it and what came up since.
    QVector<Closed> closed;
    QPoint armedPlace;
    ulong armedTime = 0;
    QPointer<QObject> closingTouch;
    QVector<QPointer<QWidget>> cameUp;
    bool swallowing = false;  // a press was dropped: its double click and release go too
};

#endif // TAPTHROUGHGUARD_H
