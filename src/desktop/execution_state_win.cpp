#include "execution_state_win.h"

#include <windows.h>

ExecutionStateInhibitor::~ExecutionStateInhibitor()
{
    setInhibited(false);
}

void ExecutionStateInhibitor::setInhibited(bool inhibited)
{
    if (inhibited == m_inhibited)
        return;
    const EXECUTION_STATE state =
        inhibited ? (ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) : ES_CONTINUOUS;
    // A zero result means the call failed; the state then is what it was.
    if (SetThreadExecutionState(state) != 0)
        m_inhibited = inhibited;
}
