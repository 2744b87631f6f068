#include "cycle/opening.h"

#include <utility>

void Opening::begin(int k, bool pictures, bool on, const int (&base)[8], int mouldBudget)
{
    Opening fresh;
    fresh.pictures = this->pictures;
    fresh.startStages = startStages;
    fresh.stageEdges = nextStageEdges;
    *this = fresh;
    input = k;
    byPictures = pictures;
    inputOn = on;
    for (int c = 0; c < 8; ++c)
        cycleBase[c] = base[c];
    reCheckBudget[1] = mouldBudget;
}

void Opening::end()
{
    // Everything but the pictures.
    const Pictures kept = pictures;
    *this = Opening();
    pictures = kept;
}

void Opening::endBesideItsAlarm(bool alarmStands)
{
    const bool judged = alarmStands && mouldJudged;
    const ReDetection operators = reDetect.editor ? reDetect : ReDetection();
    const int learnt = verdictDue;
    end();
    mouldJudged = judged;
    reDetect = operators;
    // A step judged on templates learnt has its verdict from the region check, the mould closed or not.
    verdictDue = learnt;
}

void Opening::noteSlot(int v, int delay, int edge, int point)
{
    if (v < 0 || v >= kSlots)
        return;
    slotDelay[v] = delay;
    slotEdge[v] = edge;
    slotPoint[v] = point;
}

void Opening::enqueue(int v, qint64 now)
{
    if (v < 0 || v >= kSlots || isWaiting(v) || waitingCount >= kSlots)
        return;
    waiting[waitingCount++] = v;
    waitSince[v] = now;
}

bool Opening::isWaiting(int v) const
{
    for (int i = 0; i < waitingCount; ++i)
        if (waiting[i] == v)
            return true;
    return false;
}

int Opening::waitingSlots() const
{
    int slots = 0;
    for (int i = 0; i < waitingCount; ++i)
        slots |= 1 << waiting[i];
    return slots;
}

int Opening::dequeue()
{
    if (waitingCount == 0)
        return -1;
    const int v = waiting[0];
    for (int i = 1; i < waitingCount; ++i)
        waiting[i - 1] = waiting[i];
    --waitingCount;
    return v;
}

void Opening::dropPoints(int slots)
{
    int kept = 0;
    for (int i = 0; i < waitingCount; ++i)
        if (!(slots & (1 << waiting[i])))
            waiting[kept++] = waiting[i];
    waitingCount = kept;
    held &= ~slots;
    doorSlots &= ~slots;
    manualSlots &= ~slots;
    rejudgeSlots &= ~slots;
}

int Opening::Pictures::delivered(int opening) const
{
    int cameras = 0;
    for (int c = 0; c < 8; ++c)
        if (opening != 0 && (of[c] == opening || alsoOf[c] == opening))
            cameras |= 1 << c;
    return cameras;
}

int Opening::Pictures::newest() const
{
    int newest = 0;
    for (const int o : of)
        newest = o > newest ? o : newest;
    return newest;
}

void Opening::Pictures::deliver(int c, int opening, int frame, int also)
{
    if (c < 0 || c >= 8)
        return;
    // (Its newest picture is the one judged: of the openings that one was taken in.)
    alsoOf[c] = also != opening ? also : 0;
    if (of[c] == opening)
        return;
    of[c] = opening;
    trigBase[c] = frame - 1;
}

void Opening::Pictures::forget(int opening)
{
    if (opening == 0)
        return;
    int kept = 0;
    for (int c = 0; c < 8; ++c) {
        if (alsoOf[c] == opening)
            alsoOf[c] = 0;
        // A picture of both openings stays the other one's.
        if (of[c] == opening && (of[c] = std::exchange(alsoOf[c], 0)) != 0)
            kept = of[c];
    }
    // (Judged by the cycle of the opening forgotten, they were judged for both: they start no
    // other cycle.)
    if (kept != 0 && taken == opening)
        taken = kept;
}

void Opening::Pictures::keepOnly(int opening, int other)
{
    Pictures kept;
    const auto keeps = [&](int o) { return o != 0 && (o == opening || o == other); };
    for (int c = 0; c < 8; ++c)
        if (opening != 0 && (keeps(of[c]) || keeps(alsoOf[c]))) {
            // (A picture of two openings stays of both.)
            kept.of[c] = of[c];
            kept.alsoOf[c] = alsoOf[c];
            kept.trigBase[c] = trigBase[c];
        }
    *this = kept;
}
