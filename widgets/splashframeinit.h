#ifndef SPLASHFRAMEINIT_H
#define SPLASHFRAMEINIT_H

#include <QSplashScreen>

class QProgressBar;

// Small progress splash (a 300 x 30 bar) that never moves back.
class SplashFrameInit : public QSplashScreen
{
    Q_OBJECT
public:
    SplashFrameInit();

    void flush();
    void flushstep(int value);
    void flushstep_plus(int delta);
    int value() const { return current; }

private:
    QProgressBar* bar;
    int current = 0;
};

#endif // SPLASHFRAMEINIT_H
