/*
 * Judges camera frames, one detection point at a time, against the regions drawn for that point.
 * The constructor trains each point that is switched on: frame alignment, the shape finder, then
 * the template comparisons. For a frame, HomoTransShape fills alignedImage from grabBuffer,
 * ShapeMatch fills workImage from that, and Run measures workImage and leaves verdicts, values,
 * rectangles and the alarm map in the view. They must run in this order, as ShapeMatch also uses
 * the alignWarp of the same frame. RunTest measures one region of the edited model for a preview.
 * Region k of point g has index g * 100 + k throughout.
 */
#include "vision/cammerrecongnize.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QStringList>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cstring>

#include "app/wizardpara.h"
#include "vision/cammersingleton.h"
#include "vision/miscfunc.h"

namespace {

// The detection settings of a system-parameter record (start values without one).
struct Settings
{
    // Non-zero aligns each grey frame to the first learned template; 0 copies the grabbed frame
    // through.
    int angleCorrect = 0;
    // -1 switches positioning off. Other values are the range handed to the shape finder when
    // angleRange is not within 1..180.
    int motionCorrect = 0;
    // Within 1..180 positioning turns the frame as well as moving it; outside that it only moves
    // it.
    int angleRange = 0;
    int shapeAccuracy = 5;
    int zoomLayers = 5;
    // Pixels by which the search region reaches beyond the shape's box on each side.
    int shapeOffset = 0;
    int amplify = 0;
    // Non-zero lets template-compare regions use their own param2 and param3 in place of the
    // common minArea and filterSize.
    int showAllParam = 0;
    int filterSize = 0;
    int minArea = 0;
    // Size of the opening ellipse for the threshold functions other than 7 and 8, which derive
    // theirs from param3.
    int minSpot = 0;
    // Non-zero turns the area test round: too small an area is NG instead of too large a one.
    int ngImage = 0;
    int matchBrightness = 0;
    // Without a parameter record only point 1, counted from 0, is on.
    int detectOn[8] = {0, 1, 0, 0, 0, 0, 0, 0};
};

// Accepts a null view or a view without a record, which is why callers may fetch the settings
// before they test view.
Settings SettingsOf(const CammerViewData* view)
{
    Settings s;
    const WizardPara* p = view ? view->context.para : nullptr;
    if (!p)
        return s;
    s.angleCorrect = p->angleCorrect;
    s.motionCorrect = p->motionCorrect;
    s.angleRange = p->angleRange;
    s.shapeAccuracy = p->shapeAccuracy;
    s.zoomLayers = p->zoomLayers;
    s.shapeOffset = p->shapeOffset;
    s.amplify = p->amplify;
    s.showAllParam = p->showAllParam;
    s.filterSize = p->filterSize;
    s.minArea = p->minArea;
    s.minSpot = p->minSpot;
    s.ngImage = p->ngImage;
    s.matchBrightness = p->matchBrightness;
    std::copy(p->detectOn, p->detectOn + 8, s.detectOn);
    return s;
}

// A colour camera's frames are judged on their grey or hue plane, and neither aligned nor
// positioned.
bool Colour(const CammerViewData* view)
{
    return view && view->colour;
}

bool ValidPoint(int g)
{
    return g >= 0 && g < CammerViewData::kPoints;
}

// The ROI's rectangle in image coordinates: the rectangle's or ring's image rectangle, else the
// polygon's image bounding rectangle. Width and height may come out 0 or negative.
cv::Rect RoiRect(const CammerSingleton* m, int s)
{
    QRect r;
    switch (m->shapeType[s]) {
    case CammerSingleton::kRect:
        r = m->rect[s].imageRect;
        break;
    case CammerSingleton::kRing:
        r = m->circle[s].imageRect;
        break;
    default:
        r = m->polygon[s].imageRect;
        break;
    }
    // QRect's right and bottom are the last pixels inside, hence the + 1: left 10 and right 19
    // make a width of 10.
    return cv::Rect(r.left(), r.top(), r.right() - r.left() + 1, r.bottom() - r.top() + 1);
}

// The part of rectangle b (whose mask starts at b's corner) that lies inside the frame and
// inside the mask; the mask cut to the same part. False when nothing is left.
bool ClipRoi(const cv::Rect& b, const cv::Mat& mask, cv::Size frame, cv::Rect& part, cv::Mat& maskPart)
{
    if (b.width < 1 || b.height < 1)
        return false;
    part = b & cv::Rect(0, 0, frame.width, frame.height);
    if (!mask.empty())
        part &= cv::Rect(b.x, b.y, mask.cols, mask.rows);
    if (part.empty())
        return false;
    // maskPart shares the mask's pixels and is only shifted: a region starting at x = -5 gives
    // part.x = 0 and a mask read from column 5. Clone it before keeping or changing it.
    if (!mask.empty())
        maskPart = mask(part - b.tl());
    return true;
}

// Grey range of a threshold function.
void GreyRange(int func, int param1, int param3, int& lo, int& hi)
{
    switch (func) {
    // param3 packs two grey levels in either order: 0x50C8 holds 200 in the low byte and 80 in the
    // next, giving the range 80 to 200.
    case 1: {
        const int a = param3 & 0xFF;
        const int b = (param3 >> 8) & 0xFF;
        lo = std::min(a, b);
        hi = std::max(a, b);
        break;
    }
    case 4:
    case 8:
        lo = 0;
        hi = param1 & 0xFF;
        break;
    case 5:
    case 7:
        lo = param1 & 0xFF;
        hi = 255;
        break;
    // The full range lets every pixel through, so the region's measured area is its usable area
    // before the opening.
    default:
        lo = 0;
        hi = 255;
        break;
    }
}

// Morphological opening with a K x K ellipse; K of 1 or less leaves the image as it is.
cv::Mat Opening(const cv::Mat& d, int k)
{
    // The result then shares d's pixels; no copy is made.
    if (k <= 1)
        return d;
    cv::Mat o;
    cv::morphologyEx(d, o, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(k, k)));
    return o;
}

// Counts the blobs (8-connected) of o and sums their pixel areas; the first 99 bounding
// rectangles go to rects[1..] (offset by origin, right and bottom exclusive), their number to
// rects[0][0].
void MeasureBlobs(const cv::Mat& o, cv::Point origin, long& area, int& count, int (*rects)[4])
{
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(o, labels, stats, centroids, 8, CV_32S);
    area = 0;
    // Label 0 is the background, so n labels mean n - 1 blobs, and the loop starts at 1.
    count = std::max(0, n - 1);
    int stored = 0;
    for (int i = 1; i < n; ++i) {
        area += stats.at<int>(i, cv::CC_STAT_AREA);
        // Entry 0 is taken by the count. Blobs beyond the last free entry still add to area and
        // count; only their rectangles are dropped.
        if (rects && stored < CammerViewData::kRects - 1) {
            ++stored;
            const int x = origin.x + stats.at<int>(i, cv::CC_STAT_LEFT);
            const int y = origin.y + stats.at<int>(i, cv::CC_STAT_TOP);
            rects[stored][0] = x;
            rects[stored][1] = y;
            rects[stored][2] = x + stats.at<int>(i, cv::CC_STAT_WIDTH);
            rects[stored][3] = y + stats.at<int>(i, cv::CC_STAT_HEIGHT);
        }
    }
    if (rects)
        rects[0][0] = stored;
}

// The pixels of part of an aligned frame that the alignment warp h (frame to aligned frame)
// filled from inside the grabbed frame: 255 where every source pixel of the interpolation lay in
// the frame, else 0 (there the warp blended in its black border). Empty when there was no warp or
// it filled all of part: then the four corners of part come from inside the frame.
cv::Mat CoveredPart(const cv::Mat& h, cv::Size frame, const cv::Rect& part)
{
    if (h.empty() || part.empty())
        return cv::Mat();
    const cv::Matx33d warp(h);
    const cv::Matx33d toSource = warp.inv();
    bool inside = true;
    for (const cv::Point p : {part.tl(), cv::Point(part.x + part.width - 1, part.y),
                              cv::Point(part.x, part.y + part.height - 1), part.br() - cv::Point(1, 1)}) {
        // s is homogeneous. The bounds are multiplied by s[2] instead of dividing by it: (1300,
        // 400, 2) in a frame 640 wide is outside, because 1300 exceeds 639 * 2 = 1278.
        const cv::Vec3d s = toSource * cv::Vec3d(p.x, p.y, 1.0);
        // Beyond the horizon (s[2] <= 0) the picture is not the frame's.
        if (s[2] <= 0.0 || s[0] < 0.0 || s[1] < 0.0 || s[0] > (frame.width - 1) * s[2] ||
            s[1] > (frame.height - 1) * s[2]) {
            inside = false;
            break;
        }
    }
    if (inside)
        return cv::Mat();
    // Shifts part's corner to (0, 0), so only part is warped and not the whole frame.
    const cv::Matx33d toPart(1, 0, -part.x, 0, 1, -part.y, 0, 0, 1);
    cv::Mat filled;
    cv::warpPerspective(cv::Mat(frame, CV_8UC1, cv::Scalar(255)), filled, cv::Mat(toPart * warp), part.size(),
                        cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    return filled == 255;
}

} // namespace

// Training happens here only for points that are on at this moment. A point left out keeps an
// empty validMask, and Run then records an error for its measured regions instead of judging them.
CammerRecong::CammerRecong(CammerSingleton* m, CammerViewData* v) : model(m), view(v)
{
    if (view) {
        grabMat = view->GreyMat(view->grabBuffer);
        workMat = view->GreyMat(view->workImage);
    }
    const Settings s = SettingsOf(view);
    for (int g = 0; g < 8; ++g) {
        if (!s.detectOn[g])
            continue;
        CreateHomoShape(g);
        CreateShape(g);
        VarTrain(g);
    }
}

CammerRecong::~CammerRecong() = default;

void CammerRecong::AreaGen()
{
}

void CammerRecong::ThresholdFUNC(cv::Mat src, cv::Mat& dst, int lo, int hi)
{
    // Equal to thresholding the complement inverted at 255 - lo (src >= lo) AND src inverted
    // at hi (src <= hi), in one pass.
    cv::inRange(src, cv::Scalar(lo), cv::Scalar(hi), dst);
}

cv::Mat CammerRecong::templateImage(int g, int i)
{
    if (!view || !ValidPoint(g) || i < 0 || i >= int(view->templates[g].size()) || !view->templates[g][i])
        return cv::Mat();
    return greyPlane(view->templates[g][i]);
}

std::vector<int> CammerRecong::learned(int g) const
{
    std::vector<int> used;
    if (!view || !ValidPoint(g))
        return used;
    for (int i = 0; i < int(view->templates[g].size()) && i < int(view->templateValid[g].size()); ++i) {
        if (!view->templateValid[g][i])
            continue;
        used.push_back(i);
        if (int(used.size()) == view->templateCount[g])
            break;
    }
    // The stand-in is counted like a template but is no picture of the part.
    if (view->templateStandIn[g] && !used.empty() && used.front() == 0)
        used.erase(used.begin());
    return used;
}

cv::Mat CammerRecong::sourceImage()
{
    return greyPlane(view->workImage);
}

// A grey frame is wrapped without a copy. A colour frame is reduced into the one grayBuffer shared
// by templates and work image, so the returned matrix holds its content only until the next call.
cv::Mat CammerRecong::greyPlane(unsigned char* frame)
{
    if (!Colour(view))
        return view->GreyMat(frame);
    if (!view->grayBuffer)
        return cv::Mat();
    int* rgba = reinterpret_cast<int*>(frame);
    if (view->context.grayHue)
        RGBA2Gray(view->grayBuffer, rgba, view->imageWidth, view->imageHeight);
    else
        RGBA2Hue(view->grayBuffer, rgba, view->imageWidth, view->imageHeight);
    return view->GreyMat(view->grayBuffer);
}

void CammerRecong::recordError(int g, int code)
{
    const QString text = QString("REG RUN ERROR = %1, %2, %3").arg(view->cameraNo).arg(g).arg(code);
    if (hooks.insertRecord)
        hooks.insertRecord(text);
    else
        qWarning().noquote() << text;
}

// ---- homography alignment ------------------------------------------------------------------

void CammerRecong::CreateHomoShape(int g)
{
    const Settings set = SettingsOf(view);
    if (!set.angleCorrect || Colour(view) || !view || !model || !ValidPoint(g))
        return;
    const std::vector<int> used = learned(g);
    const cv::Mat t = used.empty() ? cv::Mat() : templateImage(g, used.front());
    if (t.empty()) {
        homo[g] = ImgHomoTrans(); // nothing learned to align onto: frames pass as grabbed
        return;
    }
    const int w = view->imageWidth, h = view->imageHeight;
    cv::Mat featureMask = cv::Mat::zeros(h, w, CV_8UC1);
    bool any = false;
    bool lastEmpty = false;
    for (int k = 0; k < std::min(model->count[g], 100); ++k) {
        const int s = g * 100 + k;
        // Function 10 marks where alignment may look for features; the masks of such regions are
        // gathered in featureMask.
        if (model->function[s] != 10)
            continue;
        any = true;
        const cv::Rect b = RoiRect(model, s);
        lastEmpty = b.width <= 0 || b.height <= 0;
        const cv::Mat& mask = view->activeMasks[s];
        cv::Rect part;
        cv::Mat maskPart;
        if (!mask.empty() && ClipRoi(b, mask, featureMask.size(), part, maskPart))
            maskPart.copyTo(featureMask(part));
    }
    // With no such region, or when the last one has no area, a large block is opened instead: in a
    // 640 x 480 frame it runs from (160, 120) to the right and bottom edges.
    if (!any || lastEmpty)
        featureMask(cv::Rect(w / 4, h / 4, 3 * w / 4, 3 * h / 4) & cv::Rect(0, 0, w, h)).setTo(255);
    homo[g].setTemplate(t, featureMask, 300);
}

bool CammerRecong::HomoTransShape(int g)
{
    // Dropped first, so a frame that passes unaligned does not leave the previous frame's warp
    // behind. ShapeMatch would otherwise mask out pixels that are in fact covered.
    alignWarp.release();
    if (!view || !view->grabBuffer)
        return true;
    const Settings set = SettingsOf(view);
    if (!set.angleCorrect || Colour(view) || !ValidPoint(g)) {
        // frameBytes and not pixelCount, because colour frames, with 4 bytes a pixel, take this
        // way too.
        std::memcpy(view->alignedImage, view->grabBuffer, size_t(view->frameBytes));
        return true;
    }
    const cv::Mat grab = view->GreyMat(view->grabBuffer);
    cv::Mat aligned = view->GreyMat(view->alignedImage);
    // When no alignment is found the grabbed frame is used as it is, so alignedImage never keeps
    // an older picture.
    if (!homo[g].transImageHomo(grab, aligned, 0.4f, &alignWarp))
        grab.copyTo(aligned);
    return true;
}

// ---- training --------------------------------------------------------------------------------

void CammerRecong::VarTrain(int g)
{
    if (!view || !model || !ValidPoint(g) || view->pixelCount == 0)
        return;
    const Settings set = SettingsOf(view);
    // All 100 models are emptied, not just those in use, so a region that was removed or given
    // another function leaves no old model behind.
    for (int k = 0; k < 100; ++k) {
        grayMatch[g][k].Clear();
        surf[g][k].Clear();
    }
    const cv::Size frame(view->imageWidth, view->imageHeight);
    // Built in place and with changing sense: up to the comparison below non-zero means ignored,
    // afterwards 255 means usable. It is copied from ignoreMask so that the view's own mask stays
    // unchanged.
    cv::Mat& valid = validMask[g];
    if (view->ignoreMask[g])
        view->GreyMat(view->ignoreMask[g]).copyTo(valid);
    else
        valid = cv::Mat::zeros(frame, CV_8UC1);

    const int count = std::clamp(model->count[g], 0, 100);
    for (int k = 0; k < count; ++k) {
        const int s = g * 100 + k;
        if (model->function[s] != 2)
            continue;
        cv::Rect part;
        cv::Mat maskPart;
        const cv::Mat& mask = view->activeMasks[s];
        if (!mask.empty() && ClipRoi(RoiRect(model, s), mask, frame, part, maskPart))
            maskPart.copyTo(valid(part)); // the whole rectangle: outside the shape becomes 0
    }
    // Ignored pixels and ignore areas 0, everything else 255. Any non-zero byte marks an ignored
    // pixel, so this is a comparison rather than a bit inversion (which would turn a mark of 1
    // into a usable 254).
    cv::compare(valid, 0, valid, cv::CMP_EQ);

    const std::vector<int> used = learned(g);
    // Reset before the early return, so a point without template-compare regions counts as having
    // learned none.
    learnedTemplates[g] = 0;

    std::vector<int> trained;
    for (int k = 0; k < count; ++k) {
        const int s = g * 100 + k;
        const int f = model->function[s];
        const cv::Rect b = RoiRect(model, s);
        // Only functions 0 and 6 compare with templates; the threshold functions need nothing but
        // validMask, which is ready by now.
        if ((f == 0 || f == 6) && b.width > 0 && b.height > 0)
            trained.push_back(k);
    }
    if (trained.empty())
        return;

    // A region that can be trained: its place in the frame, and a mask of the same size that is
    // 255 where a pixel is inside the shape and not ignored.
    struct TrainRoi { int k; cv::Rect part; cv::Mat usable; };
    std::vector<TrainRoi> rois;
    for (int k : trained) {
        const int s = g * 100 + k;
        TrainRoi r{k, cv::Rect(), cv::Mat()};
        cv::Mat maskPart;
        const cv::Mat& mask = view->activeMasks[s];
        if (mask.empty() || !ClipRoi(RoiRect(model, s), mask, frame, r.part, maskPart))
            continue; // evaluation reports the ROI as an error
        cv::bitwise_and(valid(r.part), maskPart, r.usable);
        if (model->function[s] == 6)
            surf[g][k].Create(r.part.width, r.part.height, r.usable.clone());
        else
            grayMatch[g][k].Create(r.part.width, r.part.height, r.usable, 0);
        rois.push_back(r);
    }

    // One pass over the templates (a colour template is reduced once).
    for (int i : used) {
        const cv::Mat t = templateImage(g, i);
        if (t.empty())
            continue;
        // Counts only templates that gave an image. If it stays 0, Run judges the template-compare
        // regions NG.
        ++learnedTemplates[g];
        // Each template overwrites the norm, so brightness matching in Run scales to the last one
        // read.
        templateNorm[g] = cv::norm(t, cv::NORM_L2);
        for (const TrainRoi& r : rois) {
            // The clone gives the model pixels of its own; a colour camera's t lies in grayBuffer,
            // which the next template overwrites.
            if (model->function[g * 100 + r.k] == 6)
                surf[g][r.k].AddTemp(t(r.part).clone(), 1, 50, model->param1[g * 100 + r.k]);
            else
                grayMatch[g][r.k].AddTemp(t(r.part));
        }
    }
    // Training waits until every template has been added to every region's model.
    for (const TrainRoi& r : rois) {
        const int s = g * 100 + r.k;
        if (model->function[s] == 6)
            surf[g][r.k].Train(0, 0, 0, 0);
        else
            grayMatch[g][r.k].Train(model->param1[s], set.amplify, 100, 150);
    }
}

void CammerRecong::CreateShape(int g)
{
    const Settings set = SettingsOf(view);
    if (set.motionCorrect == -1 || Colour(view) || !view || !model || !ValidPoint(g))
        return;
    const int w = view->imageWidth, h = view->imageHeight;
    const cv::Size frame(w, h);
    cv::Rect box;
    cv::Mat mask;
    const int count = std::clamp(model->count[g], 0, 100);
    for (int k = 0; k < count; ++k) {
        const int s = g * 100 + k;
        if (model->function[s] != 3)
            continue;
        const cv::Rect b = RoiRect(model, s);
        cv::Rect part;
        cv::Mat maskPart;
        const cv::Mat& m = view->activeMasks[s];
        if (b.width > 0 && b.height > 0 && !m.empty() && ClipRoi(b, m, frame, part, maskPart)) {
            // The mask is cloned because maskPart still points into activeMasks.
            box = part;
            mask = maskPart.clone();
        }
        break; // only the first positioning ROI counts
    }
    if (box.empty()) {
        // Three quarters of the frame in its middle: the search region, the box widened by the
        // offset, leaves room to find the target moved in any direction.
        box = cv::Rect(w / 8, h / 8, 3 * w / 4, 3 * h / 4) & cv::Rect(0, 0, w, h);
        mask = cv::Mat(box.size(), CV_8UC1, cv::Scalar(255));
    }
    // The box centre is the point about which ShapeMatch turns the frame. The default box of a 640
    // x 480 frame starts at (80, 60) and measures 480 x 360, so its centre is (320, 240).
    refX[g] = box.x + box.width / 2;
    refY[g] = box.y + box.height / 2;
    const std::vector<int> used = learned(g);
    const cv::Mat t = used.empty() ? cv::Mat() : templateImage(g, used.front());
    // A usable angleRange goes before motionCorrect; ShapeMatch repeats this test to decide
    // whether to turn the frame.
    const int range = (set.angleRange >= 1 && set.angleRange <= 180) ? set.angleRange : set.motionCorrect;
    if (!t.empty() && !box.empty())
        findShape[g].CreateShape(t(box), 0.0, 0, range, refX[g], refY[g], false, 255, mask,
                                 set.shapeAccuracy, set.zoomLayers);
    else if (t.empty())
        findShape[g] = FindShape(); // nothing learned to find: frames pass unpositioned
    // The clamp keeps the sums below from overflowing. With an offset of 20 the default box at
    // (80, 60) grows to (60, 40) and 520 x 400, then is cut to the frame.
    const int m = std::clamp(set.shapeOffset, -100000, 100000);
    const cv::Rect grown(box.x - m, box.y - m, box.width + 2 * m, box.height + 2 * m);
    searchRect[g] = grown & cv::Rect(0, 0, w, h);
    if (searchRect[g].empty())
        searchRect[g] = cv::Rect();
}

// ---- positioning -----------------------------------------------------------------------------

void CammerRecong::ShapeMatch()
{
    // Without the hook the first point is positioned.
    ShapeMatch(hooks.currentDetect ? hooks.currentDetect() : 0);
}

void CammerRecong::ShapeMatch(int g)
{
    if (!view || !view->alignedImage)
        return;
    const Settings set = SettingsOf(view);
    if (set.motionCorrect == -1 || !ValidPoint(g) || !findShape[g].IsValid() || Colour(view)) {
        // Run reads only workImage, so a frame that is not positioned must still be copied there.
        std::memcpy(view->workImage, view->alignedImage, size_t(view->frameBytes));
        return;
    }
    const cv::Mat aligned = view->GreyMat(view->alignedImage);
    cv::Mat work = view->GreyMat(view->workImage);
    // The finder gets pixels of its own, so alignedImage is still as aligned when it is moved or
    // turned below.
    cv::Mat crop = aligned(searchRect[g]).clone();
    QElapsedTimer timer;
    timer.start();
    // Where alignment left the grabbed frame, the crop is black: that does not count.
    const cv::Mat covered = CoveredPart(alignWarp, aligned.size(), searchRect[g]);
    int x = 0, y = 0;
    double score = 0.0, angle = 0.0;
    const bool found = findShape[g].Find(crop, covered, &x, &y, &score, &angle);
    if (found) {
        // The shift is the found position less the search region's corner: with the corner at 60,
        // a result of 67 means dx = 7.
        const int dx = x - searchRect[g].x;
        const int dy = y - searchRect[g].y;
        if (set.angleRange >= 1 && set.angleRange <= 180) {
            cv::Mat turned;
            TransformImage(aligned, turned, cv::Point(dx, dy), cv::Point(refX[g], refY[g]), angle);
            // copyTo fills workImage's memory; assigning turned to work would only redirect the
            // matrix and leave workImage as it was.
            turned.copyTo(work);
        } else {
            MoveImage(aligned, work, dx, dy);
        }
        const QStringList items = {"OK运行时间", QString::number(timer.elapsed()), "x: ", QString::number(dx),
                                   "y: ", QString::number(dy), "a: ", QString::number(angle)};
        qInfo().noquote() << items.join(' ');
    } else {
        qInfo().noquote() << QString("NG运行时间 %1").arg(timer.elapsed());
        // A target that is not found does not stop the evaluation: Run then judges the frame
        // unmoved.
        std::memcpy(view->workImage, view->alignedImage, size_t(view->frameBytes));
    }
}

// ---- evaluation ------------------------------------------------------------------------------

void CammerRecong::Run(int g)
{
    if (!view || !model || !ValidPoint(g) || !view->workImage)
        return;
    const Settings set = SettingsOf(view);
    const int count = std::clamp(model->count[g], 0, 100);
    // The verdict starts as OK and a region or an error can only turn it to NG.
    view->cameraOk = true;
    for (int k = 0; k < count; ++k)
        view->roiOk[g][k] = true;

    const cv::Mat source = sourceImage();
    cv::Mat image;
    // The factor is the stored norm divided by the frame's own: a frame with half the norm has its
    // greys doubled, cut off at 255.
    if (set.matchBrightness && templateNorm[g] > 0.0) {
        // Scaled to the templates' brightness into a matrix of its own: the frame itself is
        // shown, kept and archived as grabbed. Without a trained norm it is used as it is.
        cv::normalize(source, image, templateNorm[g], 0.0, cv::NORM_L2, CV_8U);
    } else {
        image = source;
    }
    cv::Mat alarm = view->GreyMat(view->alarmMap);
    alarm.setTo(0);
    const cv::Size frame(view->imageWidth, view->imageHeight);

    for (int k = 0; k < count; ++k) {
        const int s = g * 100 + k;
        const int f = model->function[s];
        int(*rects)[4] = view->ngRects[g][k];
        // These regions only steer other steps (2 ignores an area, 3 positions, 10 aligns), so
        // they are neither judged nor published.
        if (f == 2 || f == 3 || f == 10) {
            view->roiValue[g][k] = 0;
            rects[0][0] = 0;
            continue;
        }
        const cv::Rect b = RoiRect(model, s);
        const cv::Mat& mask = view->activeMasks[s];
        // A template-compare ROI of a point that learned no template has nothing to compare
        // with: it is NG until a template is learned.
        const bool unlearned = (f == 0 || f == 6) && learnedTemplates[g] == 0;
        int error = 0;
        cv::Rect part;
        cv::Mat maskPart;
        // The first test that fails gives the code. ClipRoi also fills part and maskPart, which
        // the measuring below relies on.
        if (mask.rows == 0 || mask.cols == 0)
            error = ErrorRoiMask;
        else if (validMask[g].rows == 0 || validMask[g].cols == 0)
            error = ErrorNotTrained;
        else if (!ClipRoi(b, mask, frame, part, maskPart))
            error = ErrorRoiRect;
        else if (f == 0 && !unlearned && !grayMatch[g][k].IsValid())
            error = ErrorNoTemplateModel;
        // An error makes the whole point NG; the region is neither measured nor published.
        if (error) {
            view->cameraOk = false;
            recordError(g, error);
            continue;
        }

        const cv::Mat in = image(part);
        // Starts at zero, so a region that is not measured shows no alarm and has area 0.
        cv::Mat d = cv::Mat::zeros(part.size(), CV_8UC1);
        int kernel = 1;
        int score = 0;
        if (unlearned) {
            // nothing measured
        } else if (f == 6) {
            if (surf[g][k].IsValid()) {
                // in shares its pixels with the picture being judged; the clone keeps the match
                // from changing them.
                cv::Mat copy = in.clone();
                score = int(surf[g][k].Match(copy, d));
            }
        } else if (f == 0) {
            kernel = set.showAllParam ? model->param3[s] : set.filterSize;
            grayMatch[g][k].Match(in, d);
        } else {
            int lo, hi;
            GreyRange(f, model->param1[s], model->param3[s], lo, hi);
            kernel = set.minSpot;
            cv::Mat usable;
            cv::bitwise_and(validMask[g](part), maskPart, usable);
            ThresholdFUNC(in, d, lo, hi);
            // Masking comes after the threshold: pixels blanked to 0 beforehand would pass any
            // range that starts at 0.
            cv::bitwise_and(d, usable, d);
            if (f == 7 || f == 8) {
                // param3 acts as a radius: 3 gives a 7 x 7 ellipse. A negative value falls back to
                // 1, which means no opening.
                kernel = 2 * model->param3[s] + 1;
                if (kernel <= 0)
                    kernel = 1;
                // A region hardly larger than the ellipse counts no blobs. With a kernel of 7, a
                // shorter side of 9 gives 2 * 4 - 2 = 6 and is cleared, while 10 gives 8 and is
                // measured.
                if (2 * (std::min(part.width, part.height) / 2) - 2 <= kernel)
                    d.setTo(0);
            }
        }
        const cv::Mat o = Opening(d, kernel);
        // The alarm map shows what is left after the opening; where regions overlap, the later one
        // overwrites the earlier.
        o.copyTo(alarm(part));

        long area = 0;
        int blobs = 0;
        MeasureBlobs(o, part.tl(), area, blobs, rects);
        const int value = int(std::min<long>(area, INT_MAX));
        view->roiValue[g][k] = value;

        param_roi r;
        r.camera = view->cameraNo;
        r.detect = g;
        r.roi = k;
        r.func = f;
        r.value = value;
        bool ng = false;
        const int p1 = model->param1[s], p2 = model->param2[s], p3 = model->param3[s];
        switch (f) {
        case 1:
            ng = value < p1 || value > p2;
            r.low = p1;
            r.high = p2;
            break;
        case 4:
        case 5:
            ng = value > p2;
            r.low = 0;
            r.high = p2;
            break;
        case 6:
            // Replaces the area stored above: this function is judged by its match score, and high
            // = -1 stands for no upper limit.
            view->roiValue[g][k] = score;
            ng = score < p1;
            r.low = p1;
            r.high = -1;
            break;
        case 7:
        case 8: {
            view->roiValue[g][k] = blobs;
            // param2 packs two 16-bit counts: 0x00050002 allows 2 to 5 blobs. The unsigned cast
            // keeps a set top bit from making the upper count negative.
            const int least = p2 & 0xFFFF;
            const int most = int(unsigned(p2) >> 16);
            ng = blobs < least || blobs > most;
            r.low = least;
            r.high = most;
            break;
        }
        default: { // 0, 9 and above 10
            // A value equal to the limit is OK both ways. With a limit of 50, a value of 60 is NG
            // normally and OK when ngImage is set.
            const int limit = set.showAllParam ? p2 : set.minArea;
            ng = set.ngImage ? value < limit : value > limit;
            r.low = p1;
            r.high = p2;
            r.extra = p3;
            break;
        }
        }
        // Needed because an unlearned region has value 0, which would pass a largest-area test.
        ng = ng || unlearned;
        if (ng) {
            view->cameraOk = false;
            view->roiOk[g][k] = false;
        }
        // This is the verdict so far: regions published before the first NG one carry 1. The
        // point's final verdict is view->cameraOk after the loop.
        r.ok = view->cameraOk ? 1 : 0;
        r.roiOk = ng ? 0 : 1;
        if (hooks.publish)
            hooks.publish(r);
    }
}

void CammerRecong::RunTest(int g, int k)
{
    if (!view || !ValidPoint(g) || k < 0 || k >= 100)
        return;
    const Settings set = SettingsOf(view);
    // The preview reads the edited model and editMasks, not the ones Run uses, and leaves cameraOk
    // and roiOk alone.
    CammerSingleton* edit = view->editModel;
    cv::Mat source;
    // A colour camera is measured on whatever plane greyPlane reduced last; a grey one on the
    // template selected by templateShown.
    if (Colour(view))
        source = view->GreyMat(view->grayBuffer);
    else if (view->templateShown >= 0 && view->templateShown < int(view->templates[g].size()))
        source = view->GreyMat(view->templates[g][view->templateShown]);
    cv::Mat alarm = view->GreyMat(view->alarmMap);
    if (!alarm.empty())
        alarm.setTo(0);
    // Cleared before the early returns, so an earlier result does not stay visible for a region
    // that cannot be measured.
    view->roiValue[g][k] = 0;
    view->ngRects[g][k][0][0] = 0;
    if (!edit || k >= edit->count[g])
        return;
    const int s = g * 100 + k;
    const int f = edit->function[s];
    auto repaint = [this] {
        if (hooks.repaint)
            hooks.repaint();
    };
    // These functions either need trained models or measure nothing, so their preview is just the
    // cleared alarm map.
    if (f == 0 || f == 2 || f == 3 || f == 6 || f == 10) {
        repaint();
        return;
    }
    const cv::Rect b = RoiRect(edit, s);
    if (b.width < 1 || b.height < 1)
        return;
    cv::Rect part;
    cv::Mat maskPart;
    const cv::Mat& mask = view->editMasks[s];
    if (source.empty() || mask.empty() ||
        !ClipRoi(b, mask, cv::Size(view->imageWidth, view->imageHeight), part, maskPart)) {
        repaint(); // nothing measurable: the preview stays empty
        return;
    }
    cv::Mat usable;
    // A point that was never trained has no validMask; the region's shape alone then decides which
    // pixels count.
    if (validMask[g].empty())
        usable = maskPart;
    else
        cv::bitwise_and(validMask[g](part), maskPart, usable);
    int lo, hi;
    GreyRange(f, edit->param1[s], edit->param3[s], lo, hi);
    int kernel = set.minSpot;
    cv::Mat d;
    ThresholdFUNC(source(part), d, lo, hi);
    cv::bitwise_and(d, usable, d);
    if (f == 7 || f == 8) {
        kernel = 2 * edit->param3[s] + 1;
        if (kernel <= 0)
            kernel = 1;
        if (kernel >= 2 * (std::min(part.width, part.height) / 2) - 3)
            d.setTo(0);
    }
    const cv::Mat o = Opening(d, kernel);
    o.copyTo(alarm(part));
    long area = 0;
    int blobs = 0;
    // No rectangles are wanted here, so the count in ngRects stays at the 0 set above.
    MeasureBlobs(o, part.tl(), area, blobs, nullptr);
    view->roiValue[g][k] = (f == 7 || f == 8) ? blobs : int(std::min<long>(area, INT_MAX));
    // Set only after a real measurement, and before the repaint so that the hook already sees it.
    view->testPreview = true;
    repaint();
}
