#ifndef STARTUP_H
#define STARTUP_H

#include <QString>

#include <functional>

// Steps of the start-up sequence that main runs, kept apart so they can be exercised alone.

// Reads /proc/version into linux_kernel_proc_version (left empty when unreadable).
void readKernelVersion(const QString& path = "/proc/version");

// Opens /dev/led read-write into gfLED (-1 when missing).
void openLedDevice(const QString& path = "/dev/led");

// Creates the process-wide mutexes.
void createMutexes();

// Loads the skin pictures from ./images.
void loadSkinPixmaps();

// When the display environment is not yet prepared: starts the network-card script, then waits
// for the cards (steps 6..10) and the cameras (15, then 18..42), one step a second.
// `showStep` shows a splash step, `sleepOneSecond` waits one second.
void waitForNetworkAndCameras(const std::function<void(int, const QString&)>& showStep,
                              const std::function<void()>& sleepOneSecond);

// Writes "version" and "camcount" into ./vez_net/config.json, keeping the file's other keys.
void writeVersionToJson();

#endif // STARTUP_H
