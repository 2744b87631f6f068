/*
 * Builds the application's window at the size of the primary screen, reporting each stage to the
 * splash screen while one exists. The constructor connects two timers to their slots but starts
 * neither; each slot stops its own timer, so one start gives one timeout. The login level is
 * shared state: the password and root checks read it, and the logout timeout clears it.
 */
#include "ravuzurovi.h"

#include "main.h"
#include "splashframe.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace {

void splashStep(int step, const QString& text)
{
    if (g_splashframe)
        g_splashframe->flushstep(step, text);
}

} // namespace

RaVuZurovi::RaVuZurovi(QWidget* parent) : QWidget(parent)
{
    splashStep(71, "加载界面中...");
    gpWin = this;

    // With no primary screen the size falls back to 1920 x 1080.
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry()
                                                        : QRect(0, 0, 1920, 1080);
    setFixedSize(screen.size());
    gShowW = screen.width();
    gShowH = screen.height();

    splashStep(75, "加载数据...");
    greyTable = new QVector<QRgb>(256);
    // Opaque grey for each index: 128 gives 0xFF000000 + 0x808080 = 0xFF808080.
    for (int i = 0; i < 256; ++i)
        (*greyTable)[i] = 0xFF000000u + static_cast<QRgb>(i) * 0x010101u;

    splashStep(80, gaLanStr[649][gLan]);
    lcdTimer = new QTimer(this);
    connect(lcdTimer, &QTimer::timeout, this, &RaVuZurovi::TimerLCD);
    logoutTimer = new QTimer(this);
    connect(logoutTimer, &QTimer::timeout, this, &RaVuZurovi::TimerLogout);

    splashStep(85, gaLanStr[650][gLan]);
    // The window filters its own events; the base filter returns false, so they still reach their
    // handlers.
    installEventFilter(this);
}

RaVuZurovi::~RaVuZurovi()
{
    // The timers are children of the window, deleted by Qt; the table has no parent.
    delete greyTable;
}

void RaVuZurovi::InsertRecord(QString text)
{
    // Passed as an argument, so a percent sign in the text is printed as it is.
    qInfo("record: %s", qUtf8Printable(text));
}

void RaVuZurovi::FLushAll()
{
    // Blocks the calling thread: on the GUI thread no event or timer is handled meanwhile.
    QThread::msleep(500);
}

int RaVuZurovi::CheckPassword()
{
    return loginLevel;
}

int RaVuZurovi::CheckRoot()
{
    // Level 2 exactly; a higher level gives 0 too.
    return loginLevel == 2 ? 1 : 0;
}

void RaVuZurovi::ChangeCammer()
{
    panX = panY = 0.0;
    zoom = 1.0;
}

void RaVuZurovi::CameraSetSpeed() {}

void RaVuZurovi::LostCamera() {}

void RaVuZurovi::RunAlgorithm(int, int point)
{
    currentDetect = point;
}

void RaVuZurovi::CheckNG(bool) {}

bool RaVuZurovi::eventFilter(QObject* watched, QEvent* event)
{
    return QWidget::eventFilter(watched, event);
}

void RaVuZurovi::Run()
{
    ++gRunCount;
}

void RaVuZurovi::SlotSystemPara() {}

void RaVuZurovi::SlotManualTrig(int) {}

void RaVuZurovi::CheckInput(int) {}

void RaVuZurovi::AddStatistics() {}

void RaVuZurovi::AutogenerationRegion(int) {}

void RaVuZurovi::CameraCheck() {}

void RaVuZurovi::CameraRestart() {}

void RaVuZurovi::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void RaVuZurovi::TimerLCD()
{
    lcdTimer->stop();
}

void RaVuZurovi::TimerLogout()
{
    logoutTimer->stop();
    loginLevel = 0;
}
