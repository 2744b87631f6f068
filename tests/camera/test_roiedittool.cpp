// ROI geometry editing without a widget: drawing, selecting, moving, copying and deleting
// rectangles, rings and polygons, the double tap, the new-ROI defaults and the model copies.

#include <gtest/gtest.h>

#include "roiedithost.h"

namespace {

// Calls RoiEditTool directly through RoiEditHost, without a view or mouse events, and checks the
// edit model, the masks and the tool's own state. A shape is built by Press, moves and Release;
// the tool writes it to the model with its defaults, selects it and disarms itself unless
// continuation mode is on. ROI slots are numbered 100 * group + index, and most tests stay in
// group 0. Each test gets a fresh host, but the double-tap memory and the editor hooks are static
// and have to be reset by the tests that use them.
class RoiEdit : public ::testing::Test
{
protected:
    RoiEditHost h;
    CammerSingleton& m() { return *h.edit; }
    RoiEditTool& t() { return *h.tool; }

    // Each press and release adds one vertex, and SavePolygon turns the collected points into an
    // ROI or drops them if there are too few.
    void polygon(std::initializer_list<QPoint> pts)
    {
        *t().drawTool = DrawTool::Polygon;
        for (QPoint p : pts) {
            t().Press(p);
            t().Release();
        }
        t().SavePolygon();
    }
};

TEST_F(RoiEdit, RectangleNeedsMoreThanNinePixelsAndDisarmsTheTool)
{
    // The drag is 50 pixels high but only 5 wide, so one short side is enough to reject it, and
    // the tool is disarmed all the same.
    h.rect(QPoint(100, 100), QPoint(105, 150));
    EXPECT_EQ(m().count[0], 0);
    EXPECT_EQ(*t().drawTool, DrawTool::None);

    h.rect(QPoint(100, 100), QPoint(110, 110));
    ASSERT_EQ(m().count[0], 1);
    EXPECT_EQ(m().shapeType[0], CammerSingleton::kRect);
    // A drag of exactly 10 is the smallest that passes. The corners are subtracted because
    // QRect::width() counts both edge pixels and would give 11.
    EXPECT_EQ(m().rect[0].displayRect.right() - m().rect[0].displayRect.left(), 10);
    EXPECT_TRUE(m().rect[0].IsSelected());
    EXPECT_EQ(t().selected, 0);
    EXPECT_EQ(*t().drawTool, DrawTool::None);
    // Image geometry and the editing mask follow the display rectangle (scale 2).
    EXPECT_EQ(m().rect[0].imageRect.left(), 50);
    EXPECT_FALSE(h.data.editMasks[0].empty());
    // Function 0 with the defaults of a first ROI.
    EXPECT_EQ(m().function[0], 0);
    EXPECT_EQ(m().param1[0], 45);
    EXPECT_EQ(m().param2[0], 30);
    EXPECT_EQ(m().param3[0], 3);

    // Pressing without a move makes nothing.
    *t().drawTool = DrawTool::Rectangle;
    t().Press(QPoint(300, 300));
    // The shape takes its size from moves, so a press and release alone leave nothing to save.
    t().Release();
    EXPECT_EQ(m().count[0], 1);
    EXPECT_EQ(*t().drawTool, DrawTool::None);
}

TEST_F(RoiEdit, ContinuationModeKeepsTheToolArmed)
{
    h.para->continueArea = 1;
    h.rect(QPoint(100, 100), QPoint(200, 200));
    h.rect(QPoint(300, 300), QPoint(400, 400));
    EXPECT_EQ(m().count[0], 2);
    EXPECT_EQ(*t().drawTool, DrawTool::Rectangle);
    // The newest ROI takes over the selection, and the earlier one has to lose its mark so that
    // just one is selected.
    EXPECT_EQ(t().selected, 1);
    EXPECT_FALSE(m().rect[0].IsSelected());
}

TEST_F(RoiEdit, RingIsTheLargestCircleInTheDraggedCorner)
{
    *t().drawTool = DrawTool::Ring;
    // The drag spans 60 by 20 pixels; the shorter side sets the square, so the diameter is 20 and
    // the radius 10, with the square kept at the starting corner.
    h.drag(QPoint(100, 100), {QPoint(130, 110), QPoint(160, 120)});
    ASSERT_EQ(m().count[0], 1);
    EXPECT_EQ(m().shapeType[0], CammerSingleton::kRing);
    EXPECT_EQ(m().circle[0].displayRect.topLeft(), QPoint(100, 100));
    EXPECT_EQ(m().circle[0].r, 10);
    EXPECT_EQ(m().circle[0].r2, 0);

    // Radius 5 is too small.
    *t().drawTool = DrawTool::Ring;
    h.drag(QPoint(300, 300), {QPoint(310, 310)});
    EXPECT_EQ(m().count[0], 1);
}

TEST_F(RoiEdit, FirstRoiFunctionFollowsTheSwitchesAndLaterOnesCopyThePrevious)
{
    // Each case names a switch by pointer to member and gives the function and parameters expected
    // from it; a null pointer means that no switch is set, which leads to function 0.
    struct Case {
        int WizardPara::*field;
        int function;
        int p1, p2, p3;
    };
    const Case cases[] = {
        {nullptr, 0, 45, 30, 3},
        {&WizardPara::spotOn, 1, 80, 500, 12800},
        {&WizardPara::blackAreaOn, 4, 50, 100, 0},
        {&WizardPara::whiteAreaOn, 5, 200, 100, 0},
        {&WizardPara::similarityOn, 6, 80, 0, 0},
        {&WizardPara::whiteNumOn, 7, 128, 6553601, 1},
        {&WizardPara::blackNumOn, 8, 128, 6553601, 1},
    };
    for (const Case& c : cases) {
        // A new host for each case keeps the ROI the first in its group; a second one would copy
        // its predecessor and ignore the switch.
        RoiEditHost host;
        if (c.field)
            host.para.get()->*c.field = 1;
        host.rect(QPoint(100, 100), QPoint(200, 200));
        SCOPED_TRACE(c.function);
        EXPECT_EQ(host.edit->function[0], c.function);
        EXPECT_EQ(host.edit->param1[0], c.p1);
        EXPECT_EQ(host.edit->param2[0], c.p2);
        EXPECT_EQ(host.edit->param3[0], c.p3);
    }
    h.para->spotOn = 1;
    h.rect(QPoint(100, 100), QPoint(200, 200));
    // 77 differs from the default of 80, and the switch is turned off before the next ROI, so the
    // values found in ROI 1 can only come from ROI 0.
    m().param1[0] = 77;
    h.para->spotOn = 0;
    h.rect(QPoint(300, 300), QPoint(400, 400));
    EXPECT_EQ(m().function[1], 1);
    EXPECT_EQ(m().param1[1], 77);
    EXPECT_EQ(m().param3[1], 12800);
}

TEST_F(RoiEdit, GetFuncInitParamLeavesMarkedValuesAndRefusesNine)
{
    // -7 marks values the call has not written. Function 6 sets just the first parameter, so the
    // other two must keep the mark, and callers have to initialise them.
    int p1 = -7, p2 = -7, p3 = -7;
    EXPECT_TRUE(RoiEditTool::GetFuncInitParam(6, p1, p2, p3));
    EXPECT_EQ(p1, 80);
    EXPECT_EQ(p2, -7);
    EXPECT_EQ(p3, -7);
    EXPECT_FALSE(RoiEditTool::GetFuncInitParam(9, p1, p2, p3));
    EXPECT_FALSE(RoiEditTool::GetFuncInitParam(11, p1, p2, p3));
    EXPECT_TRUE(RoiEditTool::GetFuncInitParam(10, p1, p2, p3));
    EXPECT_EQ(p1 + p2 + p3, 3);
}

TEST_F(RoiEdit, PolygonPointByPointAndFreehand)
{
    polygon({QPoint(100, 100), QPoint(300, 100), QPoint(300, 300), QPoint(100, 300)});
    ASSERT_EQ(m().count[0], 1);
    EXPECT_EQ(m().shapeType[0], CammerSingleton::kPolygon);
    EXPECT_EQ(m().polygon[0].Count(), 4);
    EXPECT_FALSE(m().polygon[0].getHand());
    // The point counter is back at zero, so the next polygon does not begin with old vertices.
    EXPECT_EQ(t().pointCount, 0);
    EXPECT_EQ(*t().drawTool, DrawTool::None);

    // Two points are dropped.
    polygon({QPoint(500, 100), QPoint(600, 100)});
    EXPECT_EQ(m().count[0], 1);

    // Freehand: the points come from the moves; five or fewer are dropped.
    *t().drawTool = DrawTool::Polygon;
    *t().drawFreehand = true;
    // Three moves give three points, too few for a freehand shape, although a polygon tapped point
    // by point may have as few as three.
    h.drag(QPoint(500, 500), {QPoint(510, 500), QPoint(520, 510), QPoint(530, 520)});
    EXPECT_EQ(m().count[0], 1);
    EXPECT_EQ(*t().drawTool, DrawTool::None);
    *t().drawTool = DrawTool::Polygon;
    // drawFreehand is still set from before and only the tool is armed again. Six moves give six
    // vertices; the press position is not one of them.
    h.drag(QPoint(500, 500), {QPoint(600, 500), QPoint(650, 550), QPoint(650, 650),
                              QPoint(600, 700), QPoint(520, 650), QPoint(500, 560)});
    ASSERT_EQ(m().count[0], 2);
    EXPECT_TRUE(m().polygon[100 * 0 + 1].getHand());
    EXPECT_EQ(m().polygon[1].Count(), 6);
}

TEST_F(RoiEdit, LimitOfOneHundredRoisIsReported)
{
    // The count alone is raised. A group has 100 slots, so another ROI would land in the first
    // slot of the next group.
    m().count[0] = 100;
    h.rect(QPoint(100, 100), QPoint(200, 200));
    EXPECT_EQ(m().count[0], 100);
    ASSERT_EQ(h.warnings.size(), 1);
    EXPECT_EQ(h.warnings[0], gaLanStr[36][gLan]);
    EXPECT_EQ(t().operation, RoiEditTool::Drawing); // the shape stays until the next press
    EXPECT_EQ(*t().drawTool, DrawTool::Rectangle);
}

TEST_F(RoiEdit, SelectMoveAndDeselectByTouch)
{
    h.rect(QPoint(100, 100), QPoint(199, 149));
    h.rect(QPoint(500, 400), QPoint(599, 449));
    EXPECT_EQ(t().selected, 1);
    // A press on empty space only deselects.
    t().Press(QPoint(900, 700));
    t().Release();
    EXPECT_EQ(t().selected, -1);
    EXPECT_FALSE(m().rect[1].IsSelected());
    // A press on ROI 0 selects it and drags it by (40, 20).
    h.drag(QPoint(150, 120), {QPoint(151, 121), QPoint(190, 140)});
    EXPECT_EQ(t().selected, 0);
    // Both corners shift by (40, 20): (100, 100) becomes (140, 120) and (199, 149) becomes (239,
    // 169).
    EXPECT_EQ(m().rect[0].displayRect, QRect(QPoint(140, 120), QPoint(239, 169)));
    EXPECT_EQ(m().rect[0].imageRect.topLeft(), QPoint(70, 60));
    // Dragging the bottom-right handle resizes it.
    h.drag(QPoint(239, 169), {QPoint(300, 200)});
    EXPECT_EQ(m().rect[0].displayRect.bottomRight(), QPoint(300, 200));
}

TEST_F(RoiEdit, CopyMovesTheCentreOrFirstPointToTheTouch)
{
    h.rect(QPoint(100, 100), QPoint(199, 149));
    *t().copyPending = true;
    t().Press(QPoint(400, 300));
    t().Release();
    ASSERT_EQ(m().count[0], 2);
    EXPECT_FALSE(*t().copyPending);
    // The centre of the original is (149, 124), as QRect rounds the halves down. The shift to
    // (400, 300) is (251, 176), which turns (100, 100) into (351, 276).
    EXPECT_EQ(m().rect[1].displayRect, QRect(QPoint(351, 276), QPoint(450, 325)));
    EXPECT_EQ(t().selected, 1);
    EXPECT_FALSE(m().rect[0].IsSelected());
    // One copy asks one question; the copy is made only if the answer is yes.
    EXPECT_EQ(h.questions.size(), 1);

    polygon({QPoint(50, 50), QPoint(150, 50), QPoint(100, 120)});
    ASSERT_EQ(m().count[0], 3);
    // Settings with unusual values show that the copy takes them from its source and not from the
    // defaults of a new ROI.
    m().outN[2] = 3;
    m().param2[200 * 0 + 2] = 4321;
    *t().copyPending = true;
    t().Press(QPoint(300, 200));
    ASSERT_EQ(m().count[0], 4);
    // A polygon is placed by its first vertex: (50, 50) goes to (300, 200), so every vertex shifts
    // by (250, 150).
    EXPECT_EQ(m().polygon[3].displayPoints,
              (QVector<QPoint>{QPoint(300, 200), QPoint(400, 200), QPoint(350, 270)}));
    EXPECT_EQ(m().param2[3], 4321);
    EXPECT_EQ(m().outN[3], 3);

    // Refused confirmation copies nothing.
    h.answer = false;
    *t().copyPending = true;
    t().Press(QPoint(600, 600));
    EXPECT_EQ(m().count[0], 4);
}

TEST_F(RoiEdit, CopiedRingKeepsItsRadiiWithItsSquareCentredOnTheTouch)
{
    *t().drawTool = DrawTool::Ring;
    h.drag(QPoint(100, 100), {QPoint(130, 110), QPoint(160, 120)});
    ASSERT_EQ(m().count[0], 1);
    *t().copyPending = true;
    t().Press(QPoint(400, 300));
    t().Release();
    ASSERT_EQ(m().count[0], 2);
    EXPECT_EQ(m().shapeType[1], CammerSingleton::kRing);
    // A square of 20 pixels has no middle pixel: from 391 to 410 QRect rounds the centre down to
    // 400, while cx is the left edge plus the radius, 391 + 10 = 401. The difference of one is
    // expected.
    EXPECT_EQ(m().circle[1].displayRect, QRect(391, 291, 20, 20));
    EXPECT_EQ(m().circle[1].r, 10);
    EXPECT_EQ(m().circle[1].cx, 401);
    EXPECT_EQ(m().circle[1].cy, 301);
    EXPECT_FALSE(m().circle[1].imageRect.isEmpty());
    EXPECT_EQ(t().selected, 1);
    EXPECT_TRUE(m().circle[1].IsSelected());
    EXPECT_FALSE(m().circle[0].IsSelected());
}

TEST_F(RoiEdit, DeleteShiftsLaterRoisAndDefersTheIgnoreFile)
{
    for (int i = 0; i < 5; ++i) {
        h.rect(QPoint(100 + 150 * i, 100), QPoint(200 + 150 * i, 200));
        // The values 10 to 14 identify the ROIs, so the shift after the delete can be read from
        // param1.
        m().param1[i] = 10 + i;
    }
    // The mask is indexed as y * 512 + x, so this is image point (150, 60). ROI 1 covers columns
    // 125 to 175 and rows 50 to 100.
    h.data.ignoreMask[0][60 * 512 + 150] = 1; // inside ROI 1 (image 125..175)
    // This copy shares the pixels of ROI 3's mask, so comparing data pointers later shows that the
    // mask itself moved to slot 2 and was not drawn again.
    cv::Mat mask3 = h.data.editMasks[3];
    t().DeleteROI(1);
    ASSERT_EQ(m().count[0], 4);
    EXPECT_EQ(m().param1[1], 12);
    EXPECT_EQ(m().param1[3], 14);
    EXPECT_EQ(m().rect[2].displayRect.left(), 100 + 150 * 3);
    EXPECT_EQ(h.data.editMasks[2].data, mask3.data);
    // The ignore point and its file stay until the edit is saved.
    EXPECT_EQ(h.data.ignoreMask[0][60 * 512 + 150], 1);
    EXPECT_TRUE(h.savedIgnore.isEmpty());
    // RestorMask carries out the pending delete: the ignore points inside the removed ROI are
    // cleared and the ignore file is saved once.
    t().RestorMask();
    EXPECT_EQ(h.data.ignoreMask[0][60 * 512 + 150], 0);
    EXPECT_EQ(h.savedIgnore, QList<int>{0});

    // Opening the editor again forgets a delete that was never saved.
    h.data.ignoreMask[0][60 * 512 + 60] = 1;
    t().DeleteROI(0);
    // BackMask starts a new edit and drops the pending delete, so the RestorMask after it leaves
    // the point at (60, 60) alone, although the deleted ROI 0 covered it.
    t().BackMask();
    t().RestorMask();
    EXPECT_EQ(h.data.ignoreMask[0][60 * 512 + 60], 1);
}

TEST_F(RoiEdit, DoubleTapNeedsTwoTapsWithin799MsAnd19Px)
{
    struct Case {
        qint64 dt;
        int dx, dy;
        bool hit;
    };
    // Both limits are inclusive and distance is checked per axis: (19, 19) is accepted although it
    // is about 27 pixels away in a straight line. Negative offsets count by size, and a time
    // difference of 0 is valid.
    const Case cases[] = {{799, 19, 19, true}, {800, 0, 0, false}, {100, 20, 0, false},
                          {100, 0, -20, false}, {0, -19, 0, true}};
    for (const Case& c : cases) {
        // The last tap is remembered in static state, so without this reset the second tap of one
        // case could pair with the first of the next.
        RoiEditTool::ResetDoubleTap();
        EXPECT_FALSE(t().CheckDoubleClicked(QPoint(100, 100), 1000, false));
        EXPECT_EQ(t().CheckDoubleClicked(QPoint(100 + c.dx, 100 + c.dy), 1000 + c.dt, false), c.hit)
            << c.dt << " " << c.dx << " " << c.dy;
    }
    // In continuation mode a double tap closes a point-by-point polygon through the editor.
    int closes = 0;
    // The hook captures locals by reference and is static, so it has to be cleared before this
    // test returns. It arms the tool again because SavePolygon ends the shape.
    RoiEditTool::editorDrawPolygon = [&] { // the editor's polygon button in continuation mode
        ++closes;
        t().SavePolygon();
        *t().drawTool = DrawTool::Polygon;
    };
    h.para->continueArea = 1;
    *t().drawTool = DrawTool::Polygon;
    RoiEditTool::ResetDoubleTap();
    const QPoint pts[] = {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300)};
    qint64 now = 10000;
    for (QPoint p : pts) {
        // Taps 1000 ms apart are over the 799 ms limit, so these three count as single taps
        // wherever they land.
        t().CheckDoubleClicked(p, now += 1000, true);
        t().Press(p);
        t().Release();
    }
    // A double tap: its first tap adds a point, its second takes it away and closes.
    t().CheckDoubleClicked(QPoint(500, 500), now += 1000, true);
    t().Press(QPoint(500, 500));
    t().Release();
    EXPECT_EQ(t().pointCount, 4);
    // This tap comes 200 ms later and (2, 1) away. The check itself removes the fourth point and
    // calls the hook, which leaves three vertices.
    EXPECT_TRUE(t().CheckDoubleClicked(QPoint(502, 501), now + 200, true));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(m().count[0], 1);
    EXPECT_EQ(m().polygon[0].Count(), 3);
    // The press that belongs to the second tap still arrives. It must neither start a new polygon
    // nor deselect the one just closed.
    t().Press(QPoint(502, 501));
    EXPECT_EQ(t().selected, 0);
    EXPECT_TRUE(m().polygon[0].IsSelected());
    EXPECT_FALSE(t().polygonClosed);
    RoiEditTool::editorDrawPolygon = nullptr;
}

TEST_F(RoiEdit, MoveAllIsAllOrNothing)
{
    h.rect(QPoint(100, 100), QPoint(200, 200));
    h.rect(QPoint(300, 100), QPoint(400, 200));
    polygon({QPoint(900, 300), QPoint(1020, 300), QPoint(950, 400)}); // touches the right border
    t().panelMode = 2;
    // The two rectangles have room to the right but the polygon does not, so all shapes must be
    // checked before the first is moved; otherwise the group would lose its arrangement.
    t().MoveBy(1, 0);
    EXPECT_EQ(m().rect[0].displayRect.left(), 100);
    EXPECT_EQ(m().rect[1].displayRect.left(), 300);
    EXPECT_EQ(m().polygon[2].displayPoints[1].x(), 1020);
    t().MoveBy(-1, 0);
    EXPECT_EQ(m().rect[0].displayRect.left(), 99);
    EXPECT_EQ(m().rect[1].displayRect.left(), 299);
    EXPECT_EQ(m().polygon[2].displayPoints[1].x(), 1019);
    // Only the selected ROI moves in the other modes.
    t().panelMode = 0;
    t().selected = 0;
    t().MoveBy(0, 1);
    EXPECT_EQ(m().rect[0].displayRect.top(), 101);
    EXPECT_EQ(m().rect[1].displayRect.top(), 100);
}

TEST_F(RoiEdit, SteppingChangesCornersRadiiAndVertices)
{
    h.rect(QPoint(100, 100), QPoint(200, 200));
    // For a rectangle, sub-object 1 is the bottom-right corner and 0 the other stop of the cycle.
    // Step 3 goes one pixel right and step 2 one pixel down.
    t().subObject = 1;
    t().SizeStep(3);
    t().SizeStep(2);
    EXPECT_EQ(m().rect[0].displayRect.bottomRight(), QPoint(201, 201));
    t().NextSubObject();
    EXPECT_EQ(t().subObject, 0);

    *t().drawTool = DrawTool::Ring;
    h.drag(QPoint(400, 400), {QPoint(500, 500)});
    ASSERT_EQ(t().selected, 1);
    t().subObject = 0;
    // On a ring the sub-objects are the inner radius, the outer radius and the centre. The radii
    // change by 10 per step, the centre by one pixel.
    t().SizeStep(0); // inner radius +10
    EXPECT_EQ(m().circle[100 * 0 + 1].r2, 10);
    t().subObject = 1;
    t().SizeStep(3); // outer radius -10
    // The drag of 100 pixels gave a radius of 50, and one step down leaves 40.
    EXPECT_EQ(m().circle[1].r, 40);
    t().subObject = 2;
    const QPoint c(m().circle[1].cx, m().circle[1].cy);
    t().SizeStep(3);
    EXPECT_EQ(QPoint(m().circle[1].cx, m().circle[1].cy), c + QPoint(1, 0));
}

TEST_F(RoiEdit, FunctionCycleSkipsSwitchedOffFunctions)
{
    h.para->defectOn = 1;
    h.para->spotOn = 1;
    // With only functions 0 and 1 switched on, the cycle goes from 0 to 1 and back to 0.
    EXPECT_EQ(RoiEditTool::NextFunction(0), 1);
    EXPECT_EQ(RoiEditTool::NextFunction(1), 0);
    h.para->angleCorrect = 1;
    // 9 is passed over in the cycle, matching GetFuncInitParam, which refuses it. After 10 the
    // search wraps to 0, and -1 starts it from the beginning.
    EXPECT_EQ(RoiEditTool::NextFunction(8), 10);
    EXPECT_EQ(RoiEditTool::NextFunction(9), 10);
    EXPECT_EQ(RoiEditTool::NextFunction(10), 0);
    EXPECT_EQ(RoiEditTool::NextFunction(-1), 0);
    *h.para = WizardPara();
    h.para->detectOn[1] = 0;
    // If no function can be offered the search ends with -1, so callers must check the result
    // before using it as a function number.
    EXPECT_EQ(RoiEditTool::NextFunction(0), -1);
}

TEST_F(RoiEdit, CopyParaAndMaskCopies)
{
    h.active->count[0] = 2;
    h.active->shapeType[0] = h.active->shapeType[1] = CammerSingleton::kRect;
    h.active->rect[0].displayRect = QRect(10, 10, 50, 50);
    h.active->rect[0].SetSelected(true);
    h.active->param1[1] = 99;
    h.data.activeMasks[1] = cv::Mat(4, 4, CV_8UC1, cv::Scalar(255));
    h.para->machineType = 0;
    // With machineType 0, group 0 is copied to group 1: slots 0 and 1 go to 100 and 101. The
    // selection mark is not taken along, while the mask shares its pixels with the source.
    t().CopyPara();
    EXPECT_EQ(h.active->count[1], 2);
    EXPECT_EQ(h.active->rect[100].displayRect, QRect(10, 10, 50, 50));
    EXPECT_FALSE(h.active->rect[100].IsSelected());
    EXPECT_EQ(h.active->param1[101], 99);
    EXPECT_EQ(h.data.activeMasks[101].data, h.data.activeMasks[1].data);

    h.para->machineType = 1;
    h.active->count[1] = 1;
    // With machineType 1 two groups are copied at once, 0 to 2 and 1 to 3, so the counts 2 and 1
    // turn up again there.
    t().CopyPara();
    EXPECT_EQ(h.active->count[2], 2);
    EXPECT_EQ(h.active->count[3], 1);

    t().BackMask();
    EXPECT_EQ(h.data.editMasks[1].data, h.data.activeMasks[1].data);
    EXPECT_TRUE(h.data.editMasks[4 * 100].empty()); // beyond gDNum

    // RestorMask leaves the points that CopyPara fills.
    h.data.editMasks[0] = cv::Mat(2, 2, CV_8UC1, cv::Scalar(1));
    h.data.editMasks[200] = cv::Mat(2, 2, CV_8UC1, cv::Scalar(1));
    // With sameParam set, group 2 gets its content from CopyPara. RestorMask therefore takes over
    // the mask in slot 0 but leaves slot 200 as it is, so the edited mask there does not reach the
    // active set.
    h.para->sameParam = 1;
    t().RestorMask();
    EXPECT_EQ(h.data.activeMasks[0].data, h.data.editMasks[0].data);
    EXPECT_NE(h.data.activeMasks[200].data, h.data.editMasks[200].data);
}

} // namespace
