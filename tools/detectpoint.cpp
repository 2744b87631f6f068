// Runs one detection point of one camera on an image file, the way the monitor does in a cycle
// (alignment, positioning, evaluation of every ROI), and prints one result record per ROI and
// the verdict.
//
//   detectpoint --param PARAM.db --templates ./cammer02 --camera 0 --point 2 --image frame.png
//               [--screen 1024x768]
//
// The frame, templates and ignore points are taken as the camera view takes them (a colour
// camera's 32-bit frame when the parameters name one, the stand-in picture for a missing first
// template, which no region is compared with: a point without a learned template is NG on its
// template-compare regions), so the verdict is the one the monitor would give.
//
// Each record line holds: camera detect roi func value low high extra ok, ok being that ROI's own
// verdict (1 OK, 0 NG). Operation-record entries (evaluation errors) are printed as
// "record: <text>"; template files not used (another size or depth than the frame) are named on
// the standard error as "skipped: <why>". Exit code 0 OK, 1 NG, 2 when the input cannot be read.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "vision/detectpointrunner.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Runs one detection point of one camera on an image file.");
    parser.addHelpOption();
    const QCommandLineOption param("param", "Parameter database.", "PARAM.db");
    const QCommandLineOption templates("templates", "Folder of template<i>.bmp and ignorepoint.bmp.", "dir");
    const QCommandLineOption camera("camera", "Camera number 0..7.", "n", "0");
    const QCommandLineOption point("point", "Detection point 0..7.", "g", "0");
    const QCommandLineOption image("image", "Frame to evaluate, taken as the camera delivers it.", "file");
    const QCommandLineOption screen("screen", "Screen size of the stored ROI coordinates.", "WxH", "1024x768");
    parser.addOptions({param, templates, camera, point, image, screen});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(param) || !parser.isSet(templates) || !parser.isSet(image)) {
        err << "detectpoint: --param, --templates and --image are needed\n";
        return 2;
    }
    bool okCamera = false, okPoint = false;
    const int cam = parser.value(camera).toInt(&okCamera);
    const int pt = parser.value(point).toInt(&okPoint);
    const QStringList size = parser.value(screen).split('x');
    bool okW = false, okH = false;
    const int sw = size.value(0).toInt(&okW);
    const int sh = size.value(1).toInt(&okH);
    if (!okCamera || !okPoint || !okW || !okH || size.size() != 2) {
        err << "detectpoint: bad --camera, --point or --screen\n";
        return 2;
    }

    DetectPointRunner runner;
    runner.setScreen(sw, sh);
    if (!runner.load(parser.value(param), parser.value(templates), parser.value(image), cam, pt)) {
        err << "detectpoint: " << runner.error() << "\n";
        return 2;
    }
    const bool verdict = runner.run();
    for (const QString& s : runner.skipped())
        err << "skipped: " << s << "\n";
    out << "camera detect roi func value low high extra ok\n";
    for (const param_roi& r : runner.results())
        out << DetectPointRunner::format(r) << "\n";
    for (const QString& r : runner.records())
        out << "record: " << r << "\n";
    out << "verdict: " << (verdict ? "OK" : "NG") << "\n";
    return verdict ? 0 : 1;
}
