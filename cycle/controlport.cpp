#include "controlport.h"

ControlPort* gpControlIO = nullptr;

ControlPort::ControlPort(QObject* parent) : QObject(parent) {}

void ControlPort::InitIOThread() {}
