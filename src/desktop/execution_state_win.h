#pragma once

#include "screen_saver_inhibitor.h"

// Windows: SetThreadExecutionState with the display and the system required while inhibited,
// cleared again (continuous alone) on release and in the destructor. Kept free of Qt so that
// mingw-w64 compiles it on its own. Call from the GUI thread only: the state is per thread.
class ExecutionStateInhibitor : public ScreenSaverInhibitor {
public:
    ~ExecutionStateInhibitor() override;
    void setInhibited(bool inhibited) override;
    bool isInhibited() const override { return m_inhibited; }

private:
    bool m_inhibited = false;
};
