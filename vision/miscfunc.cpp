/*
 * Converts raw frame buffers (Bayer, NV21, YV12, packed colour) to grey, hue or colour bytes,
 * moves and rotates images, and keeps screen coordinates and touch distances within limits.
 * Several public functions are thin fronts for a helper in the unnamed namespace: the YV12 trio
 * calls yv12Convert, the yuv420sp trio calls yuvConvert, and Bayer2RGBA uses bayerPixel for inner
 * rows and BorderBayer2RGBA for the first and last. Nothing is kept between calls; the one shared
 * object is the constant table gaRGB2Gray. The pointer-based converters take rows without padding
 * and do not check buffer lengths, so the caller must provide width x height pixels of the output
 * format.
 */
#include "vision/miscfunc.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <glog/logging.h>
#include <opencv2/imgproc.hpp>

// trunc(i * w_k * 1024) in single precision, w = 0.299, 0.587, 0.114 (see GenRGB2Gray).
const int gaRGB2Gray[768] = {
    0, 306, 612, 918, 1224, 1530, 1837, 2143,
    2449, 2755, 3061, 3367, 3674, 3980, 4286, 4592,
    4898, 5204, 5511, 5817, 6123, 6429, 6735, 7042,
    7348, 7654, 7960, 8266, 8572, 8879, 9185, 9491,
    9797, 10103, 10409, 10716, 11022, 11328, 11634, 11940,
    12247, 12553, 12859, 13165, 13471, 13777, 14084, 14390,
    14696, 15002, 15308, 15614, 15921, 16227, 16533, 16839,
    17145, 17452, 17758, 18064, 18370, 18676, 18982, 19289,
    19595, 19901, 20207, 20513, 20819, 21126, 21432, 21738,
    22044, 22350, 22657, 22963, 23269, 23575, 23881, 24187,
    24494, 24800, 25106, 25412, 25718, 26024, 26331, 26637,
    26943, 27249, 27555, 27862, 28168, 28474, 28780, 29086,
    29392, 29699, 30005, 30311, 30617, 30923, 31229, 31536,
    31842, 32148, 32454, 32760, 33067, 33373, 33679, 33985,
    34291, 34597, 34904, 35210, 35516, 35822, 36128, 36434,
    36741, 37047, 37353, 37659, 37965, 38272, 38578, 38884,
    39190, 39496, 39802, 40109, 40415, 40721, 41027, 41333,
    41639, 41946, 42252, 42558, 42864, 43170, 43476, 43783,
    44089, 44395, 44701, 45007, 45314, 45620, 45926, 46232,
    46538, 46844, 47151, 47457, 47763, 48069, 48375, 48681,
    48988, 49294, 49600, 49906, 50212, 50519, 50825, 51131,
    51437, 51743, 52049, 52356, 52662, 52968, 53274, 53580,
    53886, 54193, 54499, 54805, 55111, 55417, 55724, 56030,
    56336, 56642, 56948, 57254, 57561, 57867, 58173, 58479,
    58785, 59091, 59398, 59704, 60010, 60316, 60622, 60929,
    61235, 61541, 61847, 62153, 62459, 62766, 63072, 63378,
    63684, 63990, 64296, 64603, 64909, 65215, 65521, 65827,
    66134, 66440, 66746, 67052, 67358, 67664, 67971, 68277,
    68583, 68889, 69195, 69501, 69808, 70114, 70420, 70726,
    71032, 71339, 71645, 71951, 72257, 72563, 72869, 73176,
    73482, 73788, 74094, 74400, 74706, 75013, 75319, 75625,
    75931, 76237, 76544, 76850, 77156, 77462, 77768, 78074,
    0, 601, 1202, 1803, 2404, 3005, 3606, 4207,
    4808, 5409, 6010, 6611, 7213, 7814, 8415, 9016,
    9617, 10218, 10819, 11420, 12021, 12622, 13223, 13825,
    14426, 15027, 15628, 16229, 16830, 17431, 18032, 18633,
    19234, 19835, 20436, 21038, 21639, 22240, 22841, 23442,
    24043, 24644, 25245, 25846, 26447, 27048, 27650, 28251,
    28852, 29453, 30054, 30655, 31256, 31857, 32458, 33059,
    33660, 34262, 34863, 35464, 36065, 36666, 37267, 37868,
    38469, 39070, 39671, 40272, 40873, 41475, 42076, 42677,
    43278, 43879, 44480, 45081, 45682, 46283, 46884, 47485,
    48087, 48688, 49289, 49890, 50491, 51092, 51693, 52294,
    52895, 53496, 54097, 54699, 55300, 55901, 56502, 57103,
    57704, 58305, 58906, 59507, 60108, 60709, 61310, 61912,
    62513, 63114, 63715, 64316, 64917, 65518, 66119, 66720,
    67321, 67922, 68524, 69125, 69726, 70327, 70928, 71529,
    72130, 72731, 73332, 73933, 74534, 75136, 75737, 76338,
    76939, 77540, 78141, 78742, 79343, 79944, 80545, 81146,
    81747, 82349, 82950, 83551, 84152, 84753, 85354, 85955,
    86556, 87157, 87758, 88359, 88961, 89562, 90163, 90764,
    91365, 91966, 92567, 93168, 93769, 94370, 94971, 95572,
    96174, 96775, 97376, 97977, 98578, 99179, 99780, 100381,
    100982, 101583, 102184, 102786, 103387, 103988, 104589, 105190,
    105791, 106392, 106993, 107594, 108195, 108796, 109398, 109999,
    110600, 111201, 111802, 112403, 113004, 113605, 114206, 114807,
    115408, 116009, 116611, 117212, 117813, 118414, 119015, 119616,
    120217, 120818, 121419, 122020, 122621, 123223, 123824, 124425,
    125026, 125627, 126228, 126829, 127430, 128031, 128632, 129233,
    129835, 130436, 131037, 131638, 132239, 132840, 133441, 134042,
    134643, 135244, 135845, 136446, 137048, 137649, 138250, 138851,
    139452, 140053, 140654, 141255, 141856, 142457, 143058, 143660,
    144261, 144862, 145463, 146064, 146665, 147266, 147867, 148468,
    149069, 149670, 150272, 150873, 151474, 152075, 152676, 153277,
    0, 116, 233, 350, 466, 583, 700, 817,
    933, 1050, 1167, 1284, 1400, 1517, 1634, 1751,
    1867, 1984, 2101, 2217, 2334, 2451, 2568, 2684,
    2801, 2918, 3035, 3151, 3268, 3385, 3502, 3618,
    3735, 3852, 3969, 4085, 4202, 4319, 4435, 4552,
    4669, 4786, 4902, 5019, 5136, 5253, 5369, 5486,
    5603, 5720, 5836, 5953, 6070, 6187, 6303, 6420,
    6537, 6653, 6770, 6887, 7004, 7120, 7237, 7354,
    7471, 7587, 7704, 7821, 7938, 8054, 8171, 8288,
    8404, 8521, 8638, 8755, 8871, 8988, 9105, 9222,
    9338, 9455, 9572, 9689, 9805, 9922, 10039, 10156,
    10272, 10389, 10506, 10622, 10739, 10856, 10973, 11089,
    11206, 11323, 11440, 11556, 11673, 11790, 11907, 12023,
    12140, 12257, 12374, 12490, 12607, 12724, 12840, 12957,
    13074, 13191, 13307, 13424, 13541, 13658, 13774, 13891,
    14008, 14125, 14241, 14358, 14475, 14592, 14708, 14825,
    14942, 15058, 15175, 15292, 15409, 15525, 15642, 15759,
    15876, 15992, 16109, 16226, 16343, 16459, 16576, 16693,
    16809, 16926, 17043, 17160, 17276, 17393, 17510, 17627,
    17743, 17860, 17977, 18094, 18210, 18327, 18444, 18561,
    18677, 18794, 18911, 19027, 19144, 19261, 19378, 19494,
    19611, 19728, 19845, 19961, 20078, 20195, 20312, 20428,
    20545, 20662, 20779, 20895, 21012, 21129, 21245, 21362,
    21479, 21596, 21712, 21829, 21946, 22063, 22179, 22296,
    22413, 22530, 22646, 22763, 22880, 22996, 23113, 23230,
    23347, 23463, 23580, 23697, 23814, 23930, 24047, 24164,
    24281, 24397, 24514, 24631, 24748, 24864, 24981, 25098,
    25214, 25331, 25448, 25565, 25681, 25798, 25915, 26032,
    26148, 26265, 26382, 26499, 26615, 26732, 26849, 26966,
    27082, 27199, 27316, 27432, 27549, 27666, 27783, 27899,
    28016, 28133, 28250, 28366, 28483, 28600, 28717, 28833,
    28950, 29067, 29184, 29300, 29417, 29534, 29650, 29767,
};

namespace {

int clampTolerance(int t)
{
    return std::min(50, std::max(3, t));
}

uchar clampByte(double v)
{
    // truncation toward zero, then 0..255
    long t = static_cast<long>(v);
    if (t < 0)
        return 0;
    if (t > 255)
        return 255;
    return static_cast<uchar>(t);
}

// Moves one coordinate into 3 .. limit - 3. With limit 640, 0 becomes 3, 638 becomes 637, and 637
// stays as it is.
void clampScreen(int* value, int limit)
{
    if (*value <= 2)
        *value = 3;
    else if (*value >= limit - 2)
        *value = limit - 3;
}

// Swaps crossed edges first, so that the edge rules below can rely on l <= r and t <= b. The
// result is therefore also normalised when the rectangle was already inside the screen.
void clampRect(QRect* rect, QSize screen, bool keepSize)
{
    const int w = screen.width(), h = screen.height();
    int l = rect->left(), t = rect->top(), r = rect->right(), b = rect->bottom();
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // Each edge is clamped alone here, so a rectangle that sticks out of the screen shrinks.
    if (!keepSize) {
        clampScreen(&l, w);
        clampScreen(&r, w);
        clampScreen(&t, h);
        clampScreen(&b, h);
    } else {
        // Both edges of an axis move by the same amount, which keeps the size. With w = 640, l =
        // 630 and r = 660, r is 23 beyond 637, so the edges become 607 and 637, still 30 apart.
        if (l <= 2) {
            r += 3 - l;
            l = 3;
        }
        if (t <= 2) {
            b += 3 - t;
            t = 3;
        }
        if (r >= w - 2) {
            l -= r - (w - 3);
            r = w - 3;
        }
        if (b >= h - 2) {
            t -= b - (h - 3);
            b = h - 3;
        }
    }
    // QRect's right() and bottom() are the last pixel inside the rectangle, and setCoords takes
    // the same kind of corner, so no +1 or -1 is needed.
    rect->setCoords(l, t, r, b);
}

// Rounded mean of 1..4 samples as the demosaic defines it.
int bayerMean(const int* s, int n)
{
    // Adding half the divisor (1 for three samples) before the integer division rounds to nearest:
    // three samples with the sum 5 give 2, with the sum 4 they give 1. No samples at all gives 0,
    // which happens in a border row one pixel wide.
    switch (n) {
    case 1: return s[0];
    case 2: return (s[0] + s[1] + 1) >> 1;
    case 3: return (s[0] + s[1] + s[2] + 1) / 3;
    case 4: return (s[0] + s[1] + s[2] + s[3] + 2) >> 2;
    default: return 0;
    }
}

// Colour of mosaic sample (x, y) in a frame whose row 0 reads G R G R and row 1 B G B G:
// 0 red, 1 green, 2 blue.
int bayerColour(int x, int y)
{
    // Green sits where x + y is even. Of the other positions, even rows hold red and odd rows
    // blue, so (1, 0) is red and (0, 1) is blue.
    if ((x + y) % 2 == 0)
        return 1;
    return (y % 2 == 0) ? 0 : 2;
}

// Demosaics one pixel from up to three rows (above / below may be null).
void bayerPixel(const uchar* above, const uchar* row, const uchar* below, int width, int x,
                int y, uchar* out)
{
    // Entries 0..3 are the direct neighbours and 4..7 the diagonals. The pass loop below depends
    // on this order.
    static const int kDx[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
    static const int kDy[8] = {0, 0, -1, 1, -1, -1, 1, 1};
    const int own = bayerColour(x, y);
    // The sample's own colour is copied unchanged; only the two missing colours are averaged from
    // neighbours.
    for (int c = 0; c < 3; ++c) {
        if (c == own) {
            out[c] = row[x];
            continue;
        }
        // Nearest samples of colour c: the direct neighbours first, then the diagonals.
        int s[4];
        int n = 0;
        // The diagonals are tried only when no direct neighbour has colour c. A red sample finds
        // green in pass 0 and blue in pass 1; a green one finds red and blue both in pass 0. One
        // pass looks at four positions, so s cannot overflow.
        for (int pass = 0; pass < 2 && n == 0; ++pass) {
            for (int i = pass * 4; i < pass * 4 + 4; ++i) {
                const int nx = x + kDx[i];
                const int ny = y + kDy[i];
                // At the left and right edge the mean is taken over the samples that exist: a red
                // or blue sample in the last column gets green from three neighbours instead of
                // four.
                if (nx < 0 || nx >= width)
                    continue;
                const uchar* r = kDy[i] < 0 ? above : (kDy[i] > 0 ? below : row);
                if (!r)
                    continue;
                if (bayerColour(nx, ny) != c)
                    continue;
                s[n++] = r[nx];
            }
        }
        out[c] = static_cast<uchar>(bayerMean(s, n));
    }
    out[3] = 0;
}

// Runs an OpenCV 4:2:0 conversion and packs the result into dst, which must hold rows x cols x
// channels bytes. An empty matrix or null dst leaves dst untouched.
void yuvConvert(const cv::Mat& yuv, uchar* dst, int code, int channels)
{
    if (yuv.empty() || !dst)
        return;
    cv::Mat out;
    cv::cvtColor(yuv, out, code, channels);
    // The matrix holds the luma rows followed by half as many chroma rows, so the picture height
    // is rows / 1.5: 720 matrix rows make a picture of 480.
    const int rows = static_cast<int>(yuv.rows / 1.5);
    const size_t rowBytes = static_cast<size_t>(out.cols) * out.elemSize();
    for (int r = 0; r < rows && r < out.rows; ++r)
        memcpy(dst + r * rowBytes, out.ptr(r), rowBytes);
}

// Output layout of yv12Convert: 1, 3 or 4 bytes per pixel.
enum Yv12Out { kYvGray, kYvRgb24, kYvRgb32 };

// Converts planar 4:2:0 to one of the Yv12Out layouts. Returns false, with dst not written, for a
// null buffer, a width below 2 or a height below 1.
bool yv12Convert(uchar* src, uchar* dst, int width, int height, bool flip, Yv12Out kind)
{
    if (!src || !dst || width < 2 || static_cast<long>(width) * height < 1)
        return false;
    const long plane = static_cast<long>(width) * height;
    // A full-size luma plane is followed by two quarter-size chroma planes. For 640 x 480 they
    // start at bytes 307200 and 384000, and the whole frame takes 460800 bytes.
    const uchar* p1 = src + plane;
    const uchar* p2 = p1 + plane / 4;
    const int bytes = kind == kYvGray ? 1 : (kind == kYvRgb24 ? 3 : 4);
    for (int row = 0; row < height; ++row) {
        // flip turns the picture upside down by choosing the output row; the source is still read
        // from top to bottom.
        const int outRow = flip ? height - 1 - row : row;
        uchar* o = dst + static_cast<long>(outRow) * width * bytes;
        for (int col = 0; col < width; ++col) {
            const double y = src[static_cast<long>(row) * width + col];
            // Each 2 x 2 block of pixels shares one chroma sample. With width 640, the pixel at
            // row 3, column 5 uses index 1 * 320 + 2 = 322 in both planes.
            const long si = static_cast<long>(row / 2) * (width / 2) + col / 2;
            // Chroma is stored with an offset of 128. After the subtraction a neutral sample is 0
            // and leaves all three channels equal to y.
            const double a = p1[si] - 128.0;
            const double b = p2[si] - 128.0;
            // c0 is blue, c1 green and c2 red. For y = 100, a = 100, b = 0 they are 100, 29 and
            // 237. The clamp is needed because strong chroma pushes the sums outside 0..255, which
            // a plain cast would not limit.
            const uchar c0 = clampByte(y + 1.732446 * b);
            const uchar c1 = clampByte(y - 0.698001 * b - 0.703125 * a);
            const uchar c2 = clampByte(y + 1.370705 * a);
            if (kind == kYvGray) {
                // Grey is computed from the clamped colours, not copied from y, so the two can
                // differ slightly: the example with y = 100 above gives 99.
                o[col] = static_cast<uchar>(0.299 * c2 + 0.587 * c1 + 0.114 * c0);
            } else {
                uchar* px = o + col * bytes;
                // Bytes are written in the order blue, green, red; the 32-bit layout adds a zero
                // byte.
                px[0] = c0;
                px[1] = c1;
                px[2] = c2;
                if (kind == kYvRgb32)
                    px[3] = 0;
            }
        }
    }
    return true;
}

} // namespace

// An empty src leaves dst unchanged. src is a by-value matrix header that still shares its pixels
// with the caller's matrix, so replacing it by a clone below does not affect the caller.
void MoveImage(cv::Mat src, cv::Mat& dst, int dx, int dy)
{
    if (src.empty())
        return;
    if (src.data == dst.data)
        src = src.clone();   // moving in place would read pixels already written
    if (dst.size() != src.size() || dst.type() != src.type())
        dst.create(src.size(), src.type());
    // Clearing first gives the uncovered strip its zeros, since the copy at the end writes only
    // the overlapping part.
    dst.setTo(cv::Scalar::all(0));
    const int w = src.cols, h = src.rows;
    // A shift of a whole width or height leaves no overlap: the result stays all zero, and the
    // rectangles below never get an empty or negative size.
    if (std::abs(dx) >= w || std::abs(dy) >= h)
        return;
    // The part of src that stays visible, and where it lands. With w = 10 and dx = 3, columns 0..6
    // go to 3..9; with dx = -3, columns 3..9 go to 0..6.
    const cv::Rect from(std::max(0, -dx), std::max(0, -dy), w - std::abs(dx), h - std::abs(dy));
    const cv::Rect to(std::max(0, dx), std::max(0, dy), from.width, from.height);
    // dst(to) already has the size and type of src(from), so copyTo writes into dst's pixels
    // instead of allocating a new matrix.
    src(from).copyTo(dst(to));
}

// Works on an enlarged canvas so that pixels the shift pushes out of the picture can come back
// with the rotation. centre is a position in src's coordinates and is not moved by shift. An empty
// src leaves dst unchanged.
void TransformImage(cv::Mat src, cv::Mat& dst, cv::Point shift, cv::Point centre, double angle)
{
    if (src.empty())
        return;
    const int width = src.cols, height = src.rows;
    // 1.414 is about the square root of 2, the ratio of a square's diagonal to its side. A 640 x
    // 480 image gets side 904, padX 132 and padY 212.
    const int side = static_cast<int>(1.414 * std::max(width, height));
    const int padX = (side - width) / 2;
    const int padY = (side - height) / 2;
    cv::Mat padded;
    cv::copyMakeBorder(src, padded, padY, padY, padX, padX, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat moved(padded.size(), padded.type());
    MoveImage(padded, moved, shift.x, shift.y);
    // The padding moved the picture's origin to (padX, padY), so the centre has to move along with
    // it.
    const cv::Mat rot = cv::getRotationMatrix2D(
        cv::Point2f(static_cast<float>(centre.x + padX), static_cast<float>(centre.y + padY)),
        angle, 1.0);
    cv::Mat turned;
    cv::warpAffine(moved, turned, rot, moved.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   cv::Scalar(0));
    // Cutting at the same offset restores src's coordinates. clone gives dst its own pixels, where
    // a plain view would keep the whole padded canvas in memory.
    dst = turned(cv::Rect(padX, padY, width, height)).clone();
}

void RGBA2Gray(uchar* gray, int* rgba, int width, int height)
{
    const long n = static_cast<long>(width) * height;
    for (long i = 0; i < n; ++i) {
        const unsigned v = static_cast<unsigned>(rgba[i]);
        // Each table entry is already cut down to an integer, so the sum stays just below the
        // exact value. White gives 78074 + 153277 + 29767 = 261118, and divided by 1024 that is
        // 254, not 255. The result therefore fits a byte for every colour. Bits 24..31 are
        // ignored.
        gray[i] = static_cast<uchar>((gaRGB2Gray[v & 0xFF] + gaRGB2Gray[256 + ((v >> 8) & 0xFF)]
                                      + gaRGB2Gray[512 + ((v >> 16) & 0xFF)]) / 1024);
    }
}

void RGB2Gray(uchar* gray, int* rgba, int width, int height)
{
    RGBA2Gray(gray, rgba, width, height);
}

uchar RGB2HueByte(uchar r, uchar g, uchar b)
{
    const float fr = r, fg = g, fb = b;
    const float mx = std::max(fr, std::max(fg, fb));
    const float mn = std::min(fr, std::min(fg, fb));
    // Greys and black have no hue and return 0, the same byte as pure red. This also keeps d from
    // being 0 in the divisions below.
    if (mx == 0.0f || mx == mn)
        return 0;
    const float d = mx - mn;
    float h;
    // h counts sixths of the colour circle: red starts at 0, green at 2, blue at 4. When two
    // channels tie for the maximum, the earlier branch wins.
    if (fr == mx) {
        h = (fg - fb) / d;
        // Colours between blue and red would come out negative; one full turn of 6 brings them to
        // the top of the range, so (255, 0, 1) gives 254.
        if (fg < fb)
            h += 6.0f;
    } else if (fg == mx) {
        h = (fb - fr) / d + 2.0f;
    } else {
        h = (fr - fg) / d + 4.0f;
    }
    // 42.5 is 255 / 6 and maps the circle onto a byte: pure green becomes 85 and pure blue 170. h
    // stays below 6, so the byte cannot wrap.
    return static_cast<uchar>(h * 42.5f);
}

void RGBA2Hue(uchar* hue, int* rgba, int width, int height)
{
    const long n = static_cast<long>(width) * height;
    for (long i = 0; i < n; ++i) {
        const unsigned v = static_cast<unsigned>(rgba[i]);
        hue[i] = RGB2HueByte(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    }
}

void Gray2RGBA(uchar* gray, int* rgba, int width, int height)
{
    const long n = static_cast<long>(width) * height;
    // Repeats the grey in the three low bytes and leaves the top byte 0: 200 becomes 0x00C8C8C8.
    for (long i = 0; i < n; ++i)
        rgba[i] = static_cast<int>(gray[i] * 0x010101u);
}

void Gray2RGB(uchar* gray, int* rgba, int width, int height)
{
    Gray2RGBA(gray, rgba, width, height);
}

// Tests a square around b, not a circle. The comparison is strict: a tolerance of 0 is raised to
// 3, so a distance of 2 on both axes hits and 3 misses.
bool PointAround(QPoint a, QPoint b, int tolerance)
{
    const int t = clampTolerance(tolerance);
    return std::abs(a.x() - b.x()) < t && std::abs(a.y() - b.y()) < t;
}

bool LineAround(int a, int b, int tolerance)
{
    return std::abs(a - b) < clampTolerance(tolerance);
}

// a and b are compared across the line, with the tolerance; c is the position along it and must
// lie within low..high, both ends included. The tolerance does not extend the ends, and low > high
// never matches.
bool LineAround(int a, int b, int c, int low, int high, int tolerance)
{
    return std::abs(a - b) < clampTolerance(tolerance) && low <= c && c <= high;
}

void CheckInRange(int* value, int horizontal, QSize screen)
{
    clampScreen(value, horizontal ? screen.width() : screen.height());
}

void CheckInRange(QRect* rect, QSize screen, bool keepSize)
{
    clampRect(rect, screen, keepSize);
}

void Threshold(const cv::Mat&, const cv::Mat&, cv::Mat, int, int)
{
}

// Demosaics a first or last row, which has a neighbour on one side only. Bayer2RGBA calls it for
// both; missing samples at the row's ends are left out of the mean.
void BorderBayer2RGBA(const uchar* row, const uchar* neighbourRow, uchar* out, int width, int phase,
                      int swap)
{
    // The row is treated as row 0 of a G R G R / B G B G mosaic; phase shifts the columns so
    // that a row starting with a non-green sample fits, swap exchanges red and blue.
    if (!row || !neighbourRow || !out || width < 1)
        return;
    const int shift = phase ? 1 : 0;
    for (int x = 0; x < width; ++x) {
        // Work on a virtual row: column x + shift of a mosaic row 0.
        uchar px[4];
        const int vx = x + shift;
        // Virtual row 0 knows only green and red, so a non-green sample is always handled as red
        // here. In a B G row it is really blue, and swap corrects that when the pixel is written.
        const int own = bayerColour(vx, 0);
        for (int c = 0; c < 3; ++c) {
            if (c == own) {
                px[c] = row[x];
                continue;
            }
            int s[4];
            int n = 0;
            // On a green sample the row's own second colour lies to the left and right, while the
            // third colour lies straight above or below in neighbourRow.
            if (own == 1) {
                if (c == 0) {   // in-row colour from the left and right samples
                    if (x > 0) s[n++] = row[x - 1];
                    if (x + 1 < width) s[n++] = row[x + 1];
                } else {        // other colour from the neighbouring row
                    s[n++] = neighbourRow[x];
                }
            } else {
                if (c == 1) {   // green from left, right and the neighbouring row
                    if (x > 0) s[n++] = row[x - 1];
                    if (x + 1 < width) s[n++] = row[x + 1];
                    s[n++] = neighbourRow[x];
                } else {        // other colour from the neighbouring row's diagonals
                    if (x > 0) s[n++] = neighbourRow[x - 1];
                    if (x + 1 < width) s[n++] = neighbourRow[x + 1];
                }
            }
            px[c] = static_cast<uchar>(bayerMean(s, n));
        }
        uchar* o = out + 4 * x;
        // For a B G row (phase 1, swap 1) the sample was stored in px[0] as red; the exchange puts
        // it in byte 2, where blue belongs.
        o[0] = swap ? px[2] : px[0];
        o[1] = px[1];
        o[2] = swap ? px[0] : px[2];
        o[3] = 0;
    }
}

// Expects row 0 to read G R G R and row 1 B G B G. Writes 4 bytes per pixel in the order red,
// green, blue, 0. Sizes below 2 x 2 and null buffers are ignored, because the border rows need a
// neighbouring row.
void Bayer2RGBA(const uchar* raw, uchar* rgba, int width, int height)
{
    if (!raw || !rgba || width < 2 || height < 2)
        return;
    // Only rows with a row on both sides go through bayerPixel. With height 2 this loop does
    // nothing and the two border calls produce the whole picture.
    for (int y = 1; y < height - 1; ++y) {
        const uchar* row = raw + static_cast<long>(y) * width;
        for (int x = 0; x < width; ++x)
            bayerPixel(row - width, row, row + width, width, x, y,
                       rgba + 4 * (static_cast<long>(y) * width + x));
    }
    // Row 0 reads G R G R with the blue row below it.
    BorderBayer2RGBA(raw, raw + width, rgba, width, 0, 0);
    // The last row: G R ... (even index) or B G ... (odd index, red row above it).
    const int last = height - 1;
    // last % 2 serves as both phase and swap: a last row with an odd index starts with blue and
    // needs both corrections, an even one needs neither.
    const uchar* lastRow = raw + static_cast<long>(last) * width;
    BorderBayer2RGBA(lastRow, lastRow - width, rgba + 4L * last * width, width, last % 2,
                     last % 2);
}

// Keeps the first byte of each triple without any weighting, so it suits 24-bit images whose three
// channels are equal. Reading runs ahead of writing, so dst may be the same buffer as src.
void Gray24To8(uchar* dst, uchar* src, int width, int height)
{
    const long n = static_cast<long>(width) * height;
    for (long i = 0; i < n; ++i)
        dst[i] = src[3 * i];
}

// Reverses the order of the three colour bytes while widening the pixel, and sets the fourth to 0.
// dst must not overlap src: the first pixel written already covers bytes 0..3, and byte 3 belongs
// to the second source pixel.
void RGB2RGBA(uchar* dst, uchar* src, int width, int height)
{
    const long n = static_cast<long>(width) * height;
    for (long i = 0; i < n; ++i) {
        dst[4 * i] = src[3 * i + 2];
        dst[4 * i + 1] = src[3 * i + 1];
        dst[4 * i + 2] = src[3 * i];
        dst[4 * i + 3] = 0;
    }
}

void ExtractRGBA(uchar* p0, uchar* p1, uchar* p2, uchar* rgba, int width, int height)
{
    const long n = static_cast<long>(width) * height;
    for (long i = 0; i < n; ++i) {
        p0[i] = rgba[4 * i];
        p1[i] = rgba[4 * i + 1];
        p2[i] = rgba[4 * i + 2];
    }
}

// Inverse of ExtractRGBA for the three colour bytes. The fourth byte is not kept by ExtractRGBA
// and comes back as 0.
void GenRGBA(uchar* p0, uchar* p1, uchar* p2, uchar* rgba, int width, int height)
{
    const long n = static_cast<long>(width) * height;
    for (long i = 0; i < n; ++i) {
        rgba[4 * i] = p0[i];
        rgba[4 * i + 1] = p1[i];
        rgba[4 * i + 2] = p2[i];
        rgba[4 * i + 3] = 0;
    }
}

void yuv420sp2rgb(cv::Mat yuv, uchar* dst)
{
    yuvConvert(yuv, dst, cv::COLOR_YUV2RGB_NV21, 3);
}

void yuv420sp2rgba(cv::Mat yuv, uchar* dst)
{
    // cvtColor fills the fourth byte with 255 here, whereas the hand-written converters in this
    // file set it to 0.
    yuvConvert(yuv, dst, cv::COLOR_YUV2RGBA_NV21, 4);
}

void yuv420sp2gray(cv::Mat yuv, uchar* dst)
{
    // The grey output is the luma plane itself; the chroma rows are not used.
    yuvConvert(yuv, dst, cv::COLOR_YUV2GRAY_420, 1);
}

bool YV12_to_Gray(uchar* src, uchar* dst, int width, int height, bool, bool flip)
{
    return yv12Convert(src, dst, width, height, flip, kYvGray);
}

bool YV12_to_RGB24(uchar* src, uchar* dst, int width, int height, bool, bool flip)
{
    return yv12Convert(src, dst, width, height, flip, kYvRgb24);
}

bool YV12_to_RGB32(uchar* src, uchar* dst, int width, int height, bool, bool flip)
{
    return yv12Convert(src, dst, width, height, flip, kYvRgb32);
}

// Returns false as soon as one line with the separate word "Received" has no usable non-zero
// number as its second word. "Received 3 packets" passes, "Received 0 packets" fails. Text without
// such a line, including empty text, gives true.
bool checkDevelop(QString text)
{
    const QStringList lines = text.split("\n");
    for (const QString& line : lines) {
        const QStringList words = line.split(" ");
        if (!words.contains("Received"))
            continue;
        // A line holding only "Received" has no count: it counts as nothing received.
        if (words.size() < 2)
            return false;
        bool ok = false;
        // The count is taken from the second word wherever "Received" stands in the line, so the
        // word has to come first. toInt must accept the whole word: "3," sets ok to false.
        const int n = words.at(1).toInt(&ok, 10);
        if (!ok || n == 0)
            return false;
    }
    return true;
}

// Prints the existing table as C source, eight values per line, into a.c in the working directory,
// replacing an earlier a.c. The values are not recomputed. A failure to open the file is only
// logged; the caller gets no result.
void GenRGB2Gray()
{
    QFile file("a.c");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        LOG(INFO) << "GenRGB2Gray: cannot write a.c";
        return;
    }
    // Declared after file, so it is destroyed first and flushes its buffered text while the file
    // is still open.
    QTextStream out(&file);
    out << "int gaRGB2Gray[] = {";
    for (int i = 0; i < 768; ++i) {
        if (i % 8 == 0)
            out << "\n    ";
        out << gaRGB2Gray[i] << ", ";
    }
    out << "\n};";
}
