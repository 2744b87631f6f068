#ifndef SPLASHFRAME_H
#define SPLASHFRAME_H

#include <QSplashScreen>
#include <QString>

class QDialog;
class QProgressBar;

// The start-up progress screen: background picture, progress bar and status line.
class SplashFrame : public QSplashScreen
{
    Q_OBJECT
public:
    SplashFrame();

    static QString getStyle();

    // Shows text (when not empty) and moves the bar to step, never backwards. At 100 or more
    // the inner panel is closed and released.
    void flushstep(int step, QString text);

    int highestStep() const { return m_highest; }

private:
    QProgressBar* m_bar = nullptr;
    QDialog* m_panel = nullptr;
    int m_highest = 0;
};

// True when the display environment of the panel's own toolkit installation is already in
// place (QT_QPA_PLATFORM_PLUGIN_PATH names it); start-up then skips the network script and
// the camera waits.
bool isOpen_Env();

#endif // SPLASHFRAME_H
