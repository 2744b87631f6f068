#ifndef MAPPLICATION_H
#define MAPPLICATION_H

#include <QApplication>

// The application object; its notify hook sees every touch (screen wake-up, idle timers).
class MApplication : public QApplication
{
    Q_OBJECT
public:
    MApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static MApplication* _instance;
};

#endif // MAPPLICATION_H
