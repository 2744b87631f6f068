/*
 * Default bodies let implementers of the interface leave showReDetectionWait out.
 */
#include "cycle/cyclehooks.h"

CycleHooks::~CycleHooks() = default;

void CycleHooks::showReDetectionWait(const QString&) {}
