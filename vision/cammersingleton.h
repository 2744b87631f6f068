#ifndef CAMMERSINGLETON_H
#define CAMMERSINGLETON_H

// ROI and detection-parameter model of one camera: 8 detection points with up to 100 ROIs each.
// ROI k of detection point g is slot g * 100 + k of the per-slot arrays. Stored in PARAM.db,
// table "cammer<camera>" (columns name, value).
//
// Whole-record copy and compare: use `*edit = *active` and `*edit == *active` (never memcpy /
// memcmp: polygons hold their points in shared vectors). Assignment copies every field; the
// target keeps its own load state (a record that failed to load stays unsaveable). A new copy
// takes the load state of its source, so a record can be prepared and stored before it is used.

#include <QList>
#include <QSize>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <opencv2/core.hpp>

#include <functional>

#include "vision/circle.h"
#include "vision/clustomrect.h"
#include "vision/repolygon.h"

class CammerSingleton
{
public:
    // How the model tells the operator of a damaged parameter file ("Camera parameter file
    // error!", text 0). The layer above sets it (CameraServices::WireEngine: the shared message
    // box); empty, the model logs the error.
    static std::function<void(const QString& text)> warn;

    static constexpr int kPoints = 8;          // detection points per camera
    static constexpr int kRois = 100;          // ROIs per detection point
    static constexpr int kSlots = kPoints * kRois;

    // Shape types of a slot.
    static constexpr int kRect = 1;
    static constexpr int kPolygon = 2;
    static constexpr int kRing = 4;
    static constexpr int kFreehandPolygon = 0x102;   // stored type of a freehand polygon

    explicit CammerSingleton(int camera);
    CammerSingleton(const CammerSingleton& o);
    CammerSingleton& operator=(const CammerSingleton& o);
    ~CammerSingleton();

    bool operator==(const CammerSingleton& o) const;
    bool operator!=(const CammerSingleton& o) const { return !(*this == o); }

    // Loads the record from the connection "dbIn" (PARAM.db). The camera view passes the screen
    // its ROIs' display coordinates belong to (they are kept on it), its roiScale factors and its
    // activeMasks (800 masks, slot order) to receive the rebuilt masks (masks may be null). Tells
    // text 0 in the language column given through warn for a point with a bad count.
    void LoadDatafromFile(QSize screen, float scaleX, float scaleY, cv::Mat* masks, int language);
    // Writes the whole record to "dbIn" in one transaction. Returns false, and writes nothing,
    // when the record did not load successfully or the database refuses.
    bool SaveDatatoFile();

    // The same on a given connection (tests, tools). `badPoints` receives every detection
    // point whose stored count lay outside 0..100. Returns false when the table could not be
    // read (the record is then marked not loaded and will not be saved).
    bool LoadFromDatabase(QSqlDatabase db, QSize screen, float scaleX, float scaleY, cv::Mat* masks,
                          QList<int>* badPoints = nullptr);
    bool SaveToDatabase(QSqlDatabase db);
    // Several cameras' records in one transaction: all of them are written or none (false).
    static bool SaveAllToDatabase(QSqlDatabase db, const QVector<CammerSingleton*>& models);
    static bool SaveAllDatatoFile(const QVector<CammerSingleton*>& models);

    // True after a successful load; only such a record is saved.
    bool IsLoaded() const { return loaded; }
    QString TableName() const;

    // Text of the value of row "ROI<g>-<k>" for slot s (as the save writes it).
    QString RoiRowValue(int slot) const;
    // Text of the value of row "detect<g>".
    QString DetectRowValue(int point) const;

    int camera;                      // camera number 0..7, names the table
    int count[kPoints];              // ROIs per detection point, 0..100
    int reserved[kPoints];           // carried through copies only
    int param1[kSlots];
    int param2[kSlots];
    int param3[kSlots];
    int function[kSlots];            // ROI function 0..10
    ClustomRect rect[kSlots];
    Circle circle[kSlots];
    RePolygon polygon[kSlots];
    int shapeType[kSlots];           // 1 rectangle, 2 polygon, 4 ring
    int outN[kRois];                 // NG output 0..3 per ROI index (point 0)
    int detectParam[kPoints][8];     // stored with each detect row, otherwise unused

private:
    void copyContent(const CammerSingleton& o);
    // The rows of the record, inside the caller's transaction.
    bool writeRows(QSqlDatabase& db) const;
    void setDefaultRoi(int slot, int k, QSize screen, float sx, float sy, cv::Mat* masks);

    bool loaded = false;
};

#endif // CAMMERSINGLETON_H
