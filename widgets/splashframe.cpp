/*
 * Builds a full-size splash whose inner panel holds the progress bar and the status line, and
 * repaints it at once on each flushstep, since start-up work keeps the event loop from running.
 * m_highest carries the progress from call to call. The step that reaches 100 destroys the panel
 * but leaves the splash window itself to the caller.
 */
#include "widgets/splashframe.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

SplashFrame::SplashFrame() : QSplashScreen(QPixmap())
{
    setObjectName("splashframe");
    m_panel = new QDialog(nullptr);
    m_panel->setObjectName("progressdialog");
    m_panel->setFixedSize(1920, 1080);
    setGeometry(0, 0, 1920, 1080);

    auto* label = new QLabel;
    label->setObjectName("loadlabel");
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(600);
    label->setText("程序加载中..");

    m_bar = new QProgressBar;
    m_bar->setObjectName("progressbar");
    m_bar->setFixedSize(500, 50);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);

    auto* inner = new QVBoxLayout(m_panel);
    inner->addStretch(1);
    inner->setSpacing(10);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(m_bar, 0, Qt::AlignCenter);
    inner->addWidget(label, 1, Qt::AlignTop | Qt::AlignHCenter);
    inner->addStretch(0);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    // The layout makes the panel, created without a parent, a child of the splash, so it is
    // embedded instead of being a window of its own.
    outer->addWidget(m_panel, 0, Qt::AlignCenter);

    setStyleSheet(getStyle());
    // Set before show(), because changing the flags of a visible window hides it.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    show();
    QApplication::processEvents();
}

QString SplashFrame::getStyle()
{
    // The rules select by object name, so the names set in the constructor must match; the
    // picture's path is relative to the working directory.
    return QStringLiteral(
               "QProgressBar#progressbar{font-size:30px;text-align: center;background-color: gray;"
               "border-radius: 15px; color: white;}QProgressBar::chunk:enabled#progressbar{border-radius: "
               "4px; background: #3498DB;margin: 6px;}")
        + QStringLiteral("QDialog#progressdialog{border-image: url(./images/background.png);border-width: 1px;}")
        + QStringLiteral("QLabel{color: #FFFFFF;font-size: 26px;}");
}

void SplashFrame::flushstep(int step, QString text)
{
    // One log line a step, so a start that stops half-way shows where.
    qInfo().noquote() << "splash" << step << text;
    if (!text.isEmpty()) {
        if (auto* label = findChild<QLabel*>("loadlabel")) {
            label->setText(text);
            label->repaint();
        }
    }
    // Steps 30, 20 and 120 put the bar at 30, 30 and 100.
    const int value = std::max(std::clamp(step, 0, 100), m_highest);
    m_highest = value;
    if (m_bar) {
        m_bar->setValue(value);
        m_bar->repaint();
    }
    show();
    // Other pending events are handled here too, so slots and timers may run before this returns.
    QApplication::processEvents();
    // Later calls find m_panel null and skip this; they find no label or bar either.
    if (step >= 100 && m_panel) {
        m_panel->close();
        delete m_panel; // takes the bar and the label with it
        m_panel = nullptr;
        m_bar = nullptr;
    }
}

bool isOpen_Env()
{
    // The variable is read from our own environment, which a shell would have inherited.
    const QString value = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    // An unset variable gives one empty line, so first() is valid and the result is false.
    const QString firstLine = value.section(QChar('\0'), 0, 0).split('\n').first();
    qInfo() << firstLine;
    return firstLine == QLatin1String("/opt/Qt5.15.7/plugins/platforms");
}
