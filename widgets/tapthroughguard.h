#ifndef TAPTHROUGHGUARD_H
#define TAPTHROUGHGUARD_H

#include <QObject>
#include <QPoint>

#include <functional>

// Keeps the second tap of a double tap from acting on what a page leaves under the finger.
//
// A page that a press closes shows the main screen under the same finger: the ROI editor's
// "End Set" lies over the side bar's "Resample", for one. Installed on the application, the guard
// sees every press. When a page closes within kWindowMs of the last press or release and leaves
// the main screen shown, it is armed at the place of that press; a press that then comes within
// kWindowMs of the closing, within kDistance pixels of that place, while the main screen is still
// shown, is dropped together with its double click and its release. Any press that is not
// dropped disarms it, and so does the time running out: a tap elsewhere, or a later one, acts.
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

    // The clock the guard reads, in milliseconds (a monotonic clock when not set).
    void setClock(std::function<qint64()> now);
    bool armed() const { return armedAt >= 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 now() const;
    bool drop(QEvent* event);

    std::function<bool(const QObject*)> isPage;
    std::function<bool()> mainScreenShown;
    std::function<qint64()> clock;
    QPoint lastPress;
    qint64 lastTouchAt = -1;  // last press or release
    QPoint armedPlace;
    qint64 armedAt = -1;
    bool swallowing = false;  // a press was dropped: its double click and release go too
};

#endif // TAPTHROUGHGUARD_H
