// The main window's region generation: a polygon ROI around what differs between the current
// camera's product and mould-cavity templates. No control of the program offers it.

#include "shell/ravuzurovi.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/cammerwidget.h"
#include "camera/roiedittool.h"
#include "channel/camerachannel.h"
#include "cycle/autoregion.h"

void RaVuZurovi::AutogenerationRegion(int detect)
{
    const int currentCamera = cycleState().currentCamera;
    CammerWidget* view = (currentCamera >= 0 && currentCamera < numCamera) ? cameraViews[currentCamera] : nullptr;
    if (!view || !gpWPara) {
        qWarning("region generation: no single camera is shown");
        return;
    }
    cv::Mat product, cavity;
    AutoRegion region;
    CameraChannel& ch = view->channel();
    if (!TemplatePair(ch, &product, &cavity) || !FindAutoRegion(product, cavity, &region))
        return;  // the templates do not differ: nothing to draw
    if (AddAutoRegion(ch, detect, region, ch.roiScale.x, ch.roiScale.y, *gpWPara) < 0) {
        qWarning("region generation: detection point %d of camera %d takes no further region", detect,
                 currentCamera + 1);
        return;
    }
    *view->EditTool()->drawTool = DrawTool::None;
    view->EditTool()->selected = -1;
    view->update();
}
