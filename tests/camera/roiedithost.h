#ifndef ROIEDITHOST_H
#define ROIEDITHOST_H

// A camera view's data with its two ROI models and the editing tool, without a widget: by
// default a 512 x 384 grey camera on a 1024 x 768 screen (2 display pixels per image pixel).

#include <QStringList>

#include <memory>

#include "app/globals.h"
#include "app/texttable.h"
#include "app/wizardpara.h"
#include "camera/roiedittool.h"
#include "vision/cammersingleton.h"
#include "vision/cammerviewdata.h"
#include "vision/screensize.h"

struct RoiEditHost
{
    explicit RoiEditHost(int screenW = 1024, int screenH = 768, int imageW = 512, int imageH = 384)
        : screen(screenW, screenH)
    {
        oldDNum = gDNum;
        oldPara = gpWPara;
        gDNum = 4;
        if (gaLanStr[36][1].isEmpty())
            FillTextTable();
        para.reset(new WizardPara);
        para->minArea = 30;
        para->filterSize = 3;
        para->defectOn = 1;
        gpWPara = para.get();
        data.AllocateFrames(imageW, imageH, false, 4, 2);
        data.context.para = para.get();
        data.context.screen = QSize(screenW, screenH);
        active.reset(new CammerSingleton(0));
        edit.reset(new CammerSingleton(0));
        for (int g = 0; g < 8; ++g) {
            active->count[g] = 0;
            edit->count[g] = 0;
        }
        data.activeModel = active.get();
        data.editModel = edit.get();
        tool.reset(new RoiEditTool(&data));
        tool->roiScaleX = float(screenW) / float(imageW);
        tool->roiScaleY = float(screenH) / float(imageH);
        tool->viewWidth = screenW;
        tool->viewHeight = screenH;
        tool->warn = [this](const QString& t) { warnings << t; };
        tool->ask = [this](const QString& t) {
            questions << t;
            return answer;
        };
        tool->saveIgnorePoint = [this](int g) { savedIgnore << g; };
        RoiEditTool::ResetDoubleTap();
    }
    ~RoiEditHost()
    {
        gDNum = oldDNum;
        gpWPara = oldPara;
    }

    // One touch gesture: press at a, moves through the points, release.
    void drag(QPoint a, std::initializer_list<QPoint> moves)
    {
        tool->Press(a);
        for (QPoint p : moves)
            tool->Move(p, true);
        tool->Release();
    }
    // The editor's rectangle button deselects before it arms the tool.
    void rect(QPoint a, QPoint b)
    {
        tool->DeselectROI();
        *tool->drawTool = DrawTool::Rectangle;
        drag(a, {b});
    }

    std::unique_ptr<WizardPara> para;
    CammerViewData data;
    std::unique_ptr<CammerSingleton> active;
    std::unique_ptr<CammerSingleton> edit;
    std::unique_ptr<RoiEditTool> tool;
    QStringList warnings;
    QStringList questions;
    QList<int> savedIgnore;
    bool answer = true;

private:
    ScopedScreenSize screen;
    int oldDNum;
    WizardPara* oldPara;
};

#endif // ROIEDITHOST_H
