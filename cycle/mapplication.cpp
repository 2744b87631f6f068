/*
 * Thin QApplication subclass whose notify() passes each event to the base unchanged.
 */
#include "mapplication.h"

MApplication* MApplication::_instance = nullptr;

MApplication::MApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool MApplication::notify(QObject* receiver, QEvent* event)
{
    return QApplication::notify(receiver, event);
}
