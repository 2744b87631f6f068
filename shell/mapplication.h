#ifndef MAPPLICATION_H
#define MAPPLICATION_H

#include <QApplication>

class QTimer;

// The application object. Its notify hook sees every touch: it restarts the logout and
// screen-off timers, wakes a dark screen without passing the waking touch on, and, while only
// simulated cameras run, turns a 5 s press into a start of the touch calibration tool.
class MApplication : public QApplication
{
    Q_OBJECT
public:
    MApplication(int& argc, char** argv);
    ~MApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Stops a long press in progress (the network dialogs call it after they close).
    void manualStopTscTimeup();

    QTimer* longPressTimer = nullptr;
    bool calibrationArmed = false;

    static MApplication* _instance;

private:
    void startCalibration();
};

#endif // MAPPLICATION_H
