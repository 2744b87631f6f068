/*
 * Shows a frameless window with just a progress bar, and after each change of the value repaints
 * it by running the event loop briefly. Both step methods keep their result in current and end in
 * flush().
 */
#include "widgets/splashframeinit.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

SplashFrameInit::SplashFrameInit() : QSplashScreen(QPixmap())
{
    bar = new QProgressBar(this);
    bar->setFixedSize(300, 30);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setStyleSheet(QStringLiteral(
        "QProgressBar{font-size:15px;text-align: center;background-color: white;}QProgressBar::chunk:enabled "
        "{border-radius: 2px; background: #3498DB;}QLabel{font-size:20px;color:white;}QPushButton{outline:0px;"
        "border:none;font-size:15px;height:40px;width:80px;color:white;background-color:#E91E63;}QPushButton:hover{"
        "background-color:#FFC107;}QPushButton:!hover{background-color:#E91E63;}"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addWidget(bar);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    show();
    QCoreApplication::processEvents();
}

void SplashFrameInit::flush()
{
    show();
    QCoreApplication::processEvents();
    // Blocks the calling thread, so each step costs at least 100 ms: twenty steps add two seconds.
    QThread::msleep(100);
}

void SplashFrameInit::flushstep(int v)
{
    // An absolute step: 30 after 40 leaves 40, and 150 gives 100.
    current = qMax(current, qBound(0, v, 100));
    bar->setValue(current);
    flush();
}

void SplashFrameInit::flushstep_plus(int delta)
{
    // Relative to the value reached so far and capped at the top: 95 plus 10 gives 100.
    current = qMin(current + delta, 100);
    bar->setValue(current);
    flush();
}
