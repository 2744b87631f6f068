// Linked into every test program: widgets render offscreen unless a display platform is chosen.
#include <QByteArray>
#include <QtGlobal>

namespace {
struct OffscreenDefault {
    OffscreenDefault()
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
} offscreenDefault;
} // namespace
