/*
 * Starts the job on a pool thread from the constructor and lets the event loop of exec() receive
 * the queued finish() that closes the dialog.
 */
#include "widgets/ccomp_diawait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

CComp_DiaWait::CComp_DiaWait(std::function<void()> work, QWidget* parent)
    : QDialog(parent), job(std::move(work))
{
    setFixedSize(64, 64);
    auto* label = new QLabel(this);
    label->setPixmap(QPixmap(QStringLiteral("./images/wait.png")));
    auto* layout = new QHBoxLayout(this);
    layout->setMargin(0);
    layout->addWidget(label);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);

    future = QtConcurrent::run(QThreadPool::globalInstance(), [this] {
        QThread::msleep(100);
        if (job)
            job();
        // The dialog belongs to the GUI thread: only a queued call crosses over.
        QMetaObject::invokeMethod(this, "finish", Qt::QueuedConnection);
    });
}

CComp_DiaWait::~CComp_DiaWait()
{
    // The pool thread uses this dialog and its job, so neither may go away before the thread's
    // function has returned.
    future.waitForFinished();
}

void CComp_DiaWait::finish()
{
    accept();
}
