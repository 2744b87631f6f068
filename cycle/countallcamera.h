#ifndef COUNTALLCAMERA_H
#define COUNTALLCAMERA_H

#include <QMetaType>

// Per-hour production counts of every camera and detection point, handed to the statistics
// database thread through queued signals.
struct CountAllCamera
{
    int okNum[8][8] = {};
    int ngNum[8][8] = {};
};

Q_DECLARE_METATYPE(CountAllCamera)

#endif // COUNTALLCAMERA_H
