/*
 * Routes the camera code's messages, questions, records, loss reports and flush requests to
 * whatever can handle them. Each call prefers the installed function, then falls back to a shared
 * box or the main window's host, and last to a log line, a fixed answer or nothing. The functions
 * are static and looked up at each call, so a replacement takes effect at once.
 */
#include "camera/cameraservices.h"

#include "app/globals.h"
#include "camera/camerahost.h"
#include "vision/cammersingleton.h"
#include "widgets/choosebox.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QtDebug>

namespace {

// Boxes need the widget application; tools without one get the log line.
bool widgetsAvailable()
{
    // The cast gives null for a plain QCoreApplication and also when no application object exists.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

std::function<void(const QString&)> CameraServices::warn;
std::function<bool(const QString&)> CameraServices::ask;
std::function<void(const QString&)> CameraServices::record;
std::function<void()> CameraServices::lostCamera;
std::function<void()> CameraServices::flushAll;
std::function<bool()> CameraServices::settingsPageVisible;

void CameraServices::Warn(const QString& text)
{
    if (warn) {
        warn(text);
    } else if (gpWarnBox && widgetsAvailable()) {
        gpWarnBox->setText(text);
        gpWarnBox->exec();
    } else {
        qInfo().noquote() << "camera message:" << text;
    }
}

bool CameraServices::Ask(const QString& text)
{
    if (ask)
        return ask(text);
    if (!widgetsAvailable()) {
        qInfo().noquote() << "camera question (answered no):" << text;
        return false;
    }
    ChooseBox box(nullptr, gShowW, gShowH);
    box.setText(text);
    // Closing the box in any way other than accepting it counts as no.
    return box.exec() == QDialog::Accepted;
}

void CameraServices::Record(const QString& text)
{
    if (record)
        record(text);
    else if (CameraHost::instance)
        CameraHost::instance->InsertRecord(text);
    else
        qInfo().noquote() << "record:" << text;
}

void CameraServices::LostCamera()
{
    if (lostCamera)
        lostCamera();
    else if (CameraHost::instance)
        CameraHost::instance->machine().cameraLost();
}

void CameraServices::FlushAll()
{
    if (flushAll)
        flushAll();
    else if (CameraHost::instance)
        CameraHost::instance->FLushAll();
}

bool CameraServices::SettingsPageVisible()
{
    return settingsPageVisible ? settingsPageVisible() : false;
}

void CameraServices::WireEngine()
{
    // The lambda goes through Warn at the time of each message, so a function installed in warn
    // later is still used.
    CammerSingleton::warn = [](const QString& text) { Warn(text); };
}
