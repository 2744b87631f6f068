/*
 * Runs an engine's detection with its hooks swapped for collectors, then replays what they kept
 * through the real hooks. The order is prepare(), run(), issue(); a second run() without prepare()
 * or issue() between them would append to the earlier reports.
 */
#include "vision/detectrun.h"

#include "vision/cammerrecongnize.h"

#include <QDebug>

#include <utility>

void DetectRun::prepare(CammerRecong* engine, int point)
{
    m_engine = engine;
    m_point = point;
    m_reports.clear();
}

void DetectRun::run()
{
    if (!m_engine)
        return;
    // The engine's own hooks reach the window and the network lists: while the job runs they are
    // replaced by collectors of this job.
    RecongHooks own = std::move(m_engine->hooks);
    const int point = m_point;
    m_engine->hooks = RecongHooks();
    m_engine->hooks.currentDetect = [point] { return point; };
    m_engine->hooks.insertRecord = [this](const QString& text) {
        Report r;
        r.isRecord = true;
        r.record = text;
        m_reports.push_back(r);
    };
    m_engine->hooks.publish = [this](const param_roi& result) {
        Report r;
        r.result = result;
        m_reports.push_back(r);
    };
    // The destructor puts the engine's hooks back even when a step below throws, so issue() finds
    // the real ones and no collector pointing at this job stays behind.
    struct Restore
    {
        CammerRecong* engine;
        RecongHooks& own;
        ~Restore() { engine->hooks = std::move(own); }
    } restore{m_engine, own};
    m_engine->HomoTransShape(point);
    m_engine->ShapeMatch(point);
    m_engine->Run(point);
}

void DetectRun::issue()
{
    if (!m_engine)
        return;
    const RecongHooks& hooks = m_engine->hooks;
    for (const Report& r : m_reports) {
        if (r.isRecord) {
            if (hooks.insertRecord)
                hooks.insertRecord(r.record);
            else
                qWarning().noquote() << r.record;
        } else if (hooks.publish) {
            // Unlike a record, which falls back to the log, a result without a publish hook is
            // dropped.
            hooks.publish(r.result);
        }
    }
    m_reports.clear();
}
