#ifndef CAMERASERVICES_H
#define CAMERASERVICES_H

// What the camera manager and the camera views need of the rest of the program, as replaceable
// calls: the shared message and confirmation boxes, the operation record, the main window's
// camera-loss handling and database flush, and whether the settings pages are shown. Each call
// has a default that goes through the main window's face (CameraHost) when there is one; tests
// and the owners of those screens replace them.

#include <QString>

#include <functional>

struct CameraServices
{
    // Shows a message modally (default: the shared message box gpWarnBox).
    static std::function<void(const QString& text)> warn;
    // Asks a yes/no question in a screen-sized confirmation box, modally; true = YES.
    // Without the widget application the question is logged and answered NO.
    static std::function<bool(const QString& text)> ask;
    // Operation-record entry (default: the main window's InsertRecord, else the log).
    static std::function<void(const QString& text)> record;
    // The reaction to a lost camera (default: the machine of the main window, CameraHost).
    static std::function<void()> lostCamera;
    // Closes the databases before a reboot (default: CameraHost::FLushAll).
    static std::function<void()> flushAll;
    // True while the settings pages are shown: the camera setters then take their values from
    // the edit copy of the system parameters. Filled in by the settings pages; false without.
    static std::function<bool()> settingsPageVisible;

    static void Warn(const QString& text);
    static bool Ask(const QString& text);
    static void Record(const QString& text);
    static void LostCamera();
    static void FlushAll();
    static bool SettingsPageVisible();

    // Lets the detection engine's ROI model report through Warn (CammerSingleton::warn); the
    // main window calls it when it is built.
    static void WireEngine();
};

#endif // CAMERASERVICES_H
