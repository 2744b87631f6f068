#include "cycle/cyclehooks.h"

CycleHooks::~CycleHooks() = default;

std::function<void()> CycleHooks::detectJob(int, int)
{
    return {};
}

void CycleHooks::finishDetect(int, int)
{
}
