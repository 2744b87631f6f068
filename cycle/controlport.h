#ifndef CONTROLPORT_H
#define CONTROLPORT_H

#include <QObject>

// Front end of the serial I/O board.
class ControlPort : public QObject
{
    Q_OBJECT
public:
    explicit ControlPort(QObject* parent = nullptr);

    // Creates and starts the I/O polling thread.
    void InitIOThread();

signals:
    void sigIOChange();
};

extern ControlPort* gpControlIO;

#endif // CONTROLPORT_H
