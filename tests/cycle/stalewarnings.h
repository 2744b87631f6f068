#ifndef STALEWARNINGS_H
#define STALEWARNINGS_H

// Counts the polling thread's warning that the cycle stopped stamping its heartbeat. The thread
// writes it once per pause, so two more lines mean it went round its pause twice without a
// command on the wire.

#include "cycle/loglines.h"

class StaleWarnings : public LogLines
{
public:
    StaleWarnings() : LogLines(QStringLiteral("controlport_thread - main_thread > 10s will timeout exit"), QtWarningMsg) {}
};

#endif
