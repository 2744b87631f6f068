/*
 * Keeps a non-owning pointer to the current panel record and falls back to a static one when it is
 * null.
 */
#include "app/panelstate.h"

namespace {

PanelState standIn;
PanelState* active = nullptr;

} // namespace

std::function<void()> PanelState::stopLongPress;

PanelState& PanelState::current()
{
    return active ? *active : standIn;
}

void PanelState::setCurrent(PanelState* state)
{
    active = state;
}

void PanelState::release(PanelState* state)
{
    // A late release must not drop a record set since.
    if (active == state)
        active = nullptr;
}
