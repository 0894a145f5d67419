#include "present_feedback_source.h"

#include <QtGlobal>

#ifdef TANDEMVUE_HAVE_XCB_PRESENT
#include "present_feedback_x11.h"

#include <QGuiApplication>
#endif

std::unique_ptr<PresentFeedbackSource> createPresentFeedbackSource()
{
#ifdef TANDEMVUE_HAVE_XCB_PRESENT
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return std::make_unique<X11PresentFeedback>();
#endif
    // Windows: the OpenGL window presents through WGL and the compositor, which give no account
    // of single presents (DXGI's present statistics belong to DXGI swap chains); the feedback
    // estimates from the swap time and the D3DKMT blanks.
    return nullptr;
}
