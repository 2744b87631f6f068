#include "cyclehooks.h"

CycleHooks::~CycleHooks() = default;
