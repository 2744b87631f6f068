#ifndef CLEANSTOP_H
#define CLEANSTOP_H

#include <functional>

// Ends the program cleanly when it is told to stop: SIGTERM (a service stop, the demo's Ctrl-C)
// or SIGINT (Ctrl-C in a terminal). The signal handler only notes the signal; the GUI thread
// then stops the I/O polling thread (the board keeps the outputs as the cycle last set them),
// lets the picture archiver finish the picture it is writing, writes the production counters and
// saves the hourly statistics, stops and closes the cameras, closes the databases, flushes the log
// and leaves with exit code 0, without the crash report that the log set-up gives real crashes
// (which keep it).
//
// A second stop signal while the first is being handled ends the program at once.
class CleanStop
{
public:
    // Takes SIGTERM and SIGINT over. Called once, after the log set-up (whose crash handler
    // would otherwise report SIGTERM as a crash) and with the application object in place. A
    // signal that comes during the rest of start-up is handled at once.
    static void install();
    // Called when start-up is complete, right before the event loop: from here on the main
    // window's production counters are loaded and are written at the stop.
    static void startupComplete();
    // The stop itself (without leaving the process): what install's handling runs before it
    // ends the program. signalName goes to the log.
    static void finish(const char* signalName);
    // Stops the I/O board's traffic (the machine's, set by main once it opened the board).
    static std::function<void()> closeBoard;
};

#endif // CLEANSTOP_H
