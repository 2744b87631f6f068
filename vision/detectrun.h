#ifndef DETECTRUN_H
#define DETECTRUN_H

// One camera's detection of one point (alignment, positioning, evaluation) as a job that may run
// on any thread. The job works on its engine, that engine's view buffers and the parameter
// record, which it only reads; the point is fixed when the job is made (the engine does not ask
// the window for it). The operation-record entries and ROI results the engine reports are kept
// in the job and issued afterwards by the calling thread through the engine's own hooks, in the
// order the engine made them.

#include <QString>

#include <vector>

#include "vision/param_roi.h"

class CammerRecong;

class DetectRun
{
public:
    // GUI thread: the run of engine on point; what an earlier run kept is dropped.
    void prepare(CammerRecong* engine, int point);
    // Any thread: alignment, positioning and evaluation of the point on the engine's frame.
    void run();
    // GUI thread: the kept records and ROI results through the engine's hooks, then forgotten.
    void issue();

    CammerRecong* engine() const { return m_engine; }

private:
    struct Report
    {
        bool isRecord = false;
        QString record;
        param_roi result;
    };

    CammerRecong* m_engine = nullptr;
    int m_point = 0;
    std::vector<Report> m_reports;
};

#endif // DETECTRUN_H
