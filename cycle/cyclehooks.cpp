#include "cycle/cyclehooks.h"

CycleHooks::~CycleHooks() = default;
