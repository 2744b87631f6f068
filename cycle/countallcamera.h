#ifndef COUNTALLCAMERA_H
#define COUNTALLCAMERA_H

#include <QList>
#include <QMetaType>
#include <QString>

// The records of the per-hour production statistics. A counting unit holds 24 hourly OK and NG
// counts (hour 0 first) and three sums derived from them; only the hourly lists are stored.
//
// Camera and detection-point index 8 stand for "all": the database rows C<c>_D<d> with c = 8 are
// the whole machine's part (CountAllCamera's own fields and detects), those with d = 8 a camera's
// cycle counts (the camera record's own fields).

// ShiftType selects hours 0..11, 12..23 or the whole day; any other value selects nothing.
enum ShiftType { MorningShift = 0, NightShift = 1, WholeDay = 2 };

struct sCount
{
    int ng = 0;
    int ok = 0;
};

struct CountDetect
{
    QList<int> ok;  // 24 hourly OK counts
    QList<int> ng;  // 24 hourly NG counts
    sCount first12; // hours 0..11
    sCount last12;  // hours 12..23
    sCount all;
};

// A camera: its cycle counts (own fields) and one unit per detection point 0..7.
struct CountCamera : CountDetect
{
    QList<CountDetect> detects;
};

// The whole machine: its cycle counts (own fields), each detection point over all cameras
// (detects) and the eight cameras.
struct CountAllCamera : CountCamera
{
    QList<CountCamera> cameras;
    // The statistics day ("yyyy-MM-dd") the counts belong to; empty when not known. Lets the
    // database thread tell a record of the ended day from one of the new day.
    QString date;
};

Q_DECLARE_METATYPE(CountAllCamera)

#endif // COUNTALLCAMERA_H
