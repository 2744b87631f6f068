/*
 * Counts enter through addRecord and takeBackOk, which change liveCount in place; both end in
 * countsChanged, which refreshes the shown record and sends the live one to the database thread by
 * signal. getCount and getRes read shownCount alone, so a stored day can be viewed while counting
 * goes on. The shift sums are derived data: after shownCount is replaced, clcCount must run before
 * they are read. A roll-over comes back from the database thread as a signal and empties the live
 * record here, in the model's own thread.
 */
#include "cycle/resstatisticsparam.h"

#include "app/globals.h"
#include "cycle/resstatisticsdatabase.h"
#include "cycle/statisticswidget.h"

#include <QThread>
#include <QTimer>

ResStatisticsParam* gpResStatisticsParam = nullptr;

namespace {

// The counting unit of a record for a camera and a detection point (8 = all); null when out of
// range.
const CountDetect* unitOf(const CountAllCamera& record, int camera, int detect)
{
    if (camera < 0 || camera > 8 || detect < 0 || detect > 8)
        return nullptr;
    // A record is itself a CountCamera, and a CountCamera is itself a CountDetect, so the totals
    // sit in the base parts: camera 8 with point 3 gives record.detects[3], camera 2 with point 8
    // gives cameras[2] itself.
    const CountCamera* part = &record;
    if (camera != 8) {
        if (camera >= record.cameras.size())
            return nullptr;
        part = &record.cameras[camera];
    }
    if (detect == 8)
        return part;
    return detect < part->detects.size() ? &part->detects[detect] : nullptr;
}

void count(CountDetect& unit, int hour, bool ok)
{
    QList<int>& hours = ok ? unit.ok : unit.ng;
    // Only the upper end is tested; addRecord has already refused a negative hour.
    if (hour < hours.size())
        ++hours[hour];
}

// One OK of the hour becomes an NG.
void okBecomesNg(CountDetect& unit, int hour)
{
    // An hour without an OK left is not touched, so no count falls below zero and OK plus NG of
    // the hour stays the same.
    if (hour < 0 || hour >= unit.ok.size() || hour >= unit.ng.size() || unit.ok[hour] == 0)
        return;
    --unit.ok[hour];
    ++unit.ng[hour];
}

} // namespace

ResStatisticsParam::ResStatisticsParam() : QObject(nullptr)
{
    // The record crosses threads in queued signals, which need its type registered.
    qRegisterMetaType<CountAllCamera>("CountAllCamera");
    cycleAllOk = true;
    thread = new QThread;
    initStuCountAllCamera(liveCount);
    database = new ResStatisticsDatabase(nullptr);
    // These direct calls must come before moveToThread; afterwards records and load requests reach
    // the database object through queued signals.
    database->loadCount(liveCount);
    liveCount.date = database->currentDate();
    database->updateCount(liveCount);
    database->moveToThread(thread);
    // The database object has no parent, as moveToThread demands, so the end of its thread is what
    // deletes it.
    connect(thread, &QThread::finished, database, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);

    connect(this, &ResStatisticsParam::addRecordFinish, database, &ResStatisticsDatabase::updateCount);
    connect(this, &ResStatisticsParam::sigUpdateRecord, database, &ResStatisticsDatabase::slotUpdateRecord);
    connect(database, &ResStatisticsDatabase::sigLoadFinish, this, &ResStatisticsParam::slotRecvRecord);
    connect(database, &ResStatisticsDatabase::sigNextDay, this, [this] { nextDay(); });

    cycleCameraOk.clear();
    for (int i = 0; i < 8; ++i)
        cycleCameraOk << true;
    initStuCountAllCamera(shownCount);

    timer = new QTimer(this);
    timer->setInterval(60000);
    // The timer ticks in this thread but checkDate runs in the database thread, so a slow save
    // does not hold up the GUI. It stays stopped until setTimer(true).
    connect(timer, &QTimer::timeout, database, &ResStatisticsDatabase::checkDate);
}

ResStatisticsParam::~ResStatisticsParam()
{
    timer->stop();
    thread->quit();
    // A QThread must have finished before it is deleted.
    thread->wait();
    delete thread;
    if (gpResStatisticsParam == this)
        gpResStatisticsParam = nullptr;
}

QString ResStatisticsParam::getCurDate() const
{
    return database->currentDate();
}

void ResStatisticsParam::setTimer(bool on)
{
    if (on)
        timer->start();
    else
        timer->stop();
}

void ResStatisticsParam::saveNow()
{
    // Queued behind the records already on their way, so they are in the save.
    if (thread->isRunning() && QThread::currentThread() != thread)
        QMetaObject::invokeMethod(database, "checkDate", Qt::BlockingQueuedConnection);
}

void ResStatisticsParam::addRecord(int detect, int hour, QList<bool> camOK)
{
    if (detect < 0 || detect > 7 || hour < 0 || hour > 23) {
        qWarning("statistics: record of point %d at hour %d ignored", detect, hour);
        return;
    }
    // A list shorter than the cameras counts only those it has flags for: two flags touch cameras
    // 0 and 1.
    const int n = qMin(camOK.size(), liveCount.cameras.size());
    bool c = true;
    for (int i = 0; i < n; ++i) {
        count(liveCount.cameras[i].detects[detect], hour, camOK[i]);
        c = c && camOK[i];
        // One NG sticks until the cycle closes. With three points and flags OK, NG, OK, a camera
        // gets two OK and one NG at its points, but a single NG for the cycle.
        cycleCameraOk[i] = cycleCameraOk[i] && camOK[i];
    }
    count(liveCount.detects[detect], hour, c);
    cycleAllOk = cycleAllOk && c;
    // Kept so that takeBackOk can find the hour and the result again.
    lastHour[detect] = hour;
    lastAllOk[detect] = c;

    // The cycle's last detection point closes the cycle of every camera and of the machine.
    if (detect == gDNum - 1) {
        lastCycleHour = hour;
        lastCycleCameraOk.clear();
        for (int i = 0; i < liveCount.cameras.size(); ++i) {
            count(liveCount.cameras[i], hour, cycleCameraOk[i]);
            lastCycleCameraOk << cycleCameraOk[i];
            cycleCameraOk[i] = true;
        }
        count(liveCount, hour, cycleAllOk);
        lastCycleAllOk = cycleAllOk;
        cycleAllOk = true;
    }
    countsChanged();
}

void ResStatisticsParam::takeBackOk(int detect, QList<bool> camOK)
{
    // Only a record that was OK on every camera can be taken back, and only once, because
    // lastAllOk is cleared below.
    if (detect < 0 || detect > 7 || lastHour[detect] < 0 || !lastAllOk[detect])
        return;
    // The hour of the record, not the present one: a part counted in hour 9 and judged again in
    // hour 10 changes hour 9.
    const int hour = lastHour[detect];
    const int n = qMin(camOK.size(), liveCount.cameras.size());
    bool anyNg = false;
    for (int i = 0; i < n; ++i) {
        if (camOK[i])
            continue;
        anyNg = true;
        okBecomesNg(liveCount.cameras[i].detects[detect], hour);
        // The cycle it closed, where that camera's cycle was counted OK.
        if (detect == gDNum - 1 && i < lastCycleCameraOk.size() && lastCycleCameraOk[i]) {
            okBecomesNg(liveCount.cameras[i], lastCycleHour);
            lastCycleCameraOk[i] = false;
        }
    }
    if (!anyNg)
        return;
    // The point's total over all cameras moves by one, however many cameras turned NG.
    okBecomesNg(liveCount.detects[detect], hour);
    lastAllOk[detect] = false;
    if (detect == gDNum - 1 && lastCycleAllOk) {
        okBecomesNg(liveCount, lastCycleHour);
        lastCycleAllOk = false;
    }
    countsChanged();
}

void ResStatisticsParam::countsChanged()
{
    // Today's view follows the live counts.
    if (showingToday)
        shownCount = liveCount;
    // The sums must be ready before checkUpdate redraws the viewer from them.
    clcCount();
    emit addRecordFinish(liveCount);
    if (StatisticsWidget::instance)
        StatisticsWidget::instance->checkUpdate();
}

void ResStatisticsParam::setFindCount()
{
    shownCount = liveCount;
    clcCount();
}

void ResStatisticsParam::clcCount(CountDetect& unit)
{
    // Starting from zero lets the sums be recomputed any number of times. With ok[3] = 5 and
    // ok[12] = 2, first12.ok is 5, last12.ok is 2 and all.ok is 7.
    initStuCount(unit.first12);
    initStuCount(unit.last12);
    initStuCount(unit.all);
    for (int h = 0; h < unit.ok.size(); ++h) {
        (h < 12 ? unit.first12 : unit.last12).ok += unit.ok[h];
        unit.all.ok += unit.ok[h];
    }
    for (int h = 0; h < unit.ng.size(); ++h) {
        (h < 12 ? unit.first12 : unit.last12).ng += unit.ng[h];
        unit.all.ng += unit.ng[h];
    }
}

void ResStatisticsParam::clcCount(CountCamera& camera)
{
    for (int d = 0; d < camera.detects.size(); ++d) {
        CountDetect unit = camera.detects[d];
        clcCount(unit);
        camera.detects[d] = unit;
    }
    // The camera's own hours count cycles, not points, so they are summed on their own and not
    // from the detects.
    clcCount(static_cast<CountDetect&>(camera));
}

void ResStatisticsParam::clcCount()
{
    for (int c = 0; c < shownCount.cameras.size(); ++c) {
        CountCamera camera = shownCount.cameras[c];
        clcCount(camera);
        shownCount.cameras[c] = camera;
    }
    clcCount(static_cast<CountCamera&>(shownCount));
}

int ResStatisticsParam::getCount(ShiftType shift, bool ok, int camera, int detect) const
{
    const CountDetect* unit = unitOf(shownCount, camera, detect);
    if (!unit)
        return 0;
    const sCount* sums = nullptr;
    switch (shift) {
    case MorningShift: sums = &unit->first12; break;
    case NightShift: sums = &unit->last12; break;
    case WholeDay: sums = &unit->all; break;
    default: return 0;
    }
    return ok ? sums->ok : sums->ng;
}

QList<int> ResStatisticsParam::getRes(ShiftType shift, bool ok, int camera, int detect) const
{
    const CountDetect* unit = unitOf(shownCount, camera, detect);
    if (!unit)
        return QList<int>();
    const QList<int>& hours = ok ? unit->ok : unit->ng;
    switch (shift) {
    // Splits at entry 12, as clcCount does, so the list matches the sum of the same shift.
    case MorningShift: return hours.mid(0, 12);
    case NightShift: return hours.mid(12, 12);
    case WholeDay: return hours;
    default: return QList<int>();
    }
}

void ResStatisticsParam::slotUpdateRecord(int row, QString path)
{
    // Set before anything is requested, so that slotRecvRecord can drop an answer that comes too
    // late. Today needs no file and is answered at once.
    showingToday = row == 0;
    if (row == 0) {
        setFindCount();
        emit sigLoadFinish(true);
    } else {
        emit sigUpdateRecord(path);
    }
}

void ResStatisticsParam::slotRecvRecord(CountAllCamera record, bool ok)
{
    // A load answered after today was chosen again is not shown.
    if (showingToday)
        return;
    if (ok)
        shownCount = record;
    else
        initStuCountAllCamera(shownCount);
    clcCount();
    emit sigLoadFinish(ok);
}

void ResStatisticsParam::nextDay()
{
    // The flags of the running cycle are kept, so a cycle begun before the roll-over is counted in
    // the new day.
    initStuCountAllCamera(liveCount);
    liveCount.date = getCurDate();
    if (StatisticsWidget::instance)
        StatisticsWidget::instance->updateList();
    else if (showingToday)
        setFindCount();
}

void ResStatisticsParam::initStuCount(sCount& sums)
{
    sums.ng = 0;
    sums.ok = 0;
}

void ResStatisticsParam::initStuCountDetect(CountDetect& unit)
{
    unit.ok.clear();
    unit.ng.clear();
    for (int h = 0; h < 24; ++h) {
        unit.ok << 0;
        unit.ng << 0;
    }
    initStuCount(unit.first12);
    initStuCount(unit.last12);
    initStuCount(unit.all);
}

void ResStatisticsParam::initStuCountCamera(CountCamera& camera)
{
    initStuCountDetect(camera);
    camera.detects.clear();
    for (int d = 0; d < 8; ++d) {
        CountDetect unit;
        initStuCountDetect(unit);
        camera.detects << unit;
    }
}

// The shape is fixed at 8 cameras, 8 points and 24 hours, whatever the machine uses; addRecord
// indexes the points without a check because of it. The date is not touched.
void ResStatisticsParam::initStuCountAllCamera(CountAllCamera& record)
{
    record.cameras.clear();
    for (int c = 0; c < 8; ++c) {
        CountCamera camera;
        initStuCountCamera(camera);
        record.cameras << camera;
    }
    initStuCountCamera(record);
}
