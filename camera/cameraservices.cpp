#include "cameraservices.h"

#include "main.h"
#include "ravuzurovi.h"

#include <QtDebug>

std::function<void(const QString&)> CameraServices::warn;
std::function<bool(const QString&)> CameraServices::ask;
std::function<void(const QString&)> CameraServices::record;
std::function<void()> CameraServices::lostCamera;
std::function<void()> CameraServices::flushAll;
std::function<bool()> CameraServices::settingsPageVisible;

void CameraServices::Warn(const QString& text)
{
    if (warn)
        warn(text);
    else
        qInfo().noquote() << "camera message:" << text;
}

bool CameraServices::Ask(const QString& text)
{
    if (ask)
        return ask(text);
    qInfo().noquote() << "camera question (answered no):" << text;
    return false;
}

void CameraServices::Record(const QString& text)
{
    if (record)
        record(text);
    else if (gpWin)
        gpWin->InsertRecord(text);
    else
        qInfo().noquote() << "record:" << text;
}

void CameraServices::LostCamera()
{
    if (lostCamera)
        lostCamera();
    else if (gpWin)
        gpWin->LostCamera();
}

void CameraServices::FlushAll()
{
    if (flushAll)
        flushAll();
    else if (gpWin)
        gpWin->FLushAll();
}

bool CameraServices::SettingsPageVisible()
{
    return settingsPageVisible ? settingsPageVisible() : false;
}
