#ifndef FUZZSUPPORT_H
#define FUZZSUPPORT_H

// Shared by the fuzz targets: the program's log messages go nowhere, and what a target computes
// lands in a sink so that the compiler keeps the work.

#include <QString>
#include <QtGlobal>

namespace Fuzz {

// Unsigned: the sum may wrap.
inline volatile unsigned sink = 0;

inline void use(qint64 value)
{
    sink = sink + unsigned(quint64(value));
}

inline void use(const QString& text)
{
    use(text.size());
}

// Call first in every run; installs the silent message handler once.
inline void quietLogs()
{
    static const bool once = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)once;
}

} // namespace Fuzz

#endif // FUZZSUPPORT_H
