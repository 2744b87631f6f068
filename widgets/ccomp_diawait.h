#ifndef CCOMP_DIAWAIT_H
#define CCOMP_DIAWAIT_H

#include <QDialog>
#include <QFuture>

#include <functional>

// Small modal wait dialog: shows the wait picture while a job runs on the global thread pool and
// closes itself when the job has ended. Use: construct on the stack with the job, exec().
class CComp_DiaWait : public QDialog
{
    Q_OBJECT
public:
    CComp_DiaWait(std::function<void()> job, QWidget* parent);
    ~CComp_DiaWait() override;

public slots:
    void finish();

private:
    std::function<void()> job;
    QFuture<void> future;
};

#endif // CCOMP_DIAWAIT_H
