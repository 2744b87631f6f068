#ifndef DETECTPOINTRUNNER_H
#define DETECTPOINTRUNNER_H

// One detection run of one camera and detection point outside the program: the system
// parameters and the camera's ROIs from a PARAM.db, the point's templates and ignore points from
// its template folder ("template<i>.bmp", "ignorepoint.bmp"), the frame from an image file.
// Everything is taken as the camera view takes it, so the verdict is the program's: the frame in
// the layout the camera delivers (32-bit colour when the parameters name a colour camera), the
// templates only when they have the frame's size and depth, and the stand-in picture (counted,
// never compared with) when the first template is missing. The runner's parameters, screen and colour plane are handed to its
// engine in the view's context; nothing process-wide is read or changed, so runners of different
// set-ups live side by side. Used by the detectpoint tool and the tests.

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "vision/param_roi.h"

class CammerRecong;
class CammerSingleton;
class CammerViewData;
class WizardPara;

class DetectPointRunner
{
public:
    DetectPointRunner();
    ~DetectPointRunner();

    // Screen size that the stored ROI display coordinates belong to (default 1024 x 768).
    void setScreen(int width, int height);

    // Loads everything and trains the point (also when it is not enabled in the parameters).
    // The database file is read from a private copy, never changed. False with error() set when
    // a file cannot be read. A template file of another size or depth than the frame is not used
    // (the camera view does the same); skipped() names it.
    bool load(const QString& paramDb, const QString& templateDir, const QString& imageFile, int camera,
              int point);
    // Alignment, positioning and evaluation of the loaded frame. Returns the camera's verdict.
    bool run();

    const std::vector<param_roi>& results() const { return m_results; }
    const QStringList& records() const { return m_records; }
    QString error() const { return m_error; }
    const QStringList& skipped() const { return m_skipped; }
    // Valid templates of the point, the stand-in for a missing first one included.
    int templatesLoaded() const { return m_templates; }

    // "camera detect roi func value low high extra ok" of one record; ok is the ROI's own verdict
    // (roiOk), not the camera's running one.
    static QString format(const param_roi& r);

private:
    bool fail(const QString& text);

    int m_screenW = 1024;
    int m_screenH = 768;
    int m_camera = 0;
    int m_point = 0;
    int m_templates = 0;
    std::unique_ptr<WizardPara> m_para;
    std::unique_ptr<CammerViewData> m_view;
    std::unique_ptr<CammerSingleton> m_model;
    std::unique_ptr<CammerRecong> m_engine;
    std::vector<unsigned char> m_frame;
    std::vector<param_roi> m_results;
    QStringList m_records;
    QStringList m_skipped;
    QString m_error;
};

#endif // DETECTPOINTRUNNER_H
