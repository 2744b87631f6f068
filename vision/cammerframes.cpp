/*
 * Moves pixels between bitmap files, camera frames and the shared picture slots, keeping no state
 * of its own. Templates are read and written at paths made by the two path builders. FrameToRgb32
 * makes the 32-bit pictures that WriteSlot and ReadSlot copy in and out of the slots. Slots and
 * first-NG marks belong to the caller and are touched only while the PictureSlots mutex is held.
 * No function can check a buffer's length, so each buffer must fit the size passed with it.
 */
#include "vision/cammerframes.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <opencv2/imgproc.hpp>

#include <cstdlib>
#include <cstring>

QString CammerFrames::TemplatePath(int camera, int point, int index)
{
    // Camera and point count from 0 but are written from 1, while index goes in unchanged: camera
    // 0, point 2, index 5 gives "./cammer13/template5.bmp".
    return QString("./cammer%1%2/template%3.bmp").arg(camera + 1).arg(point + 1).arg(index);
}

QString CammerFrames::IgnorePointPath(int camera, int point)
{
    return QString("./cammer%1%2/ignorepoint.bmp").arg(camera + 1).arg(point + 1);
}

bool CammerFrames::LoadTemplate(const QString& path, int width, int height, bool colour,
                                unsigned char* dst)
{
    if (!dst || width <= 0 || height <= 0)
        return false;
    QImage image(path);
    // The depth compared is that of the image Qt decoded, not the bit count stored in the file.
    const int depth = colour ? 32 : 8;
    if (image.isNull() || image.width() != width || image.height() != height || image.depth() != depth)
        return false;
    // Brings the pixels into the frame's byte order; copied as loaded, red and blue could end up
    // swapped against the camera's frames.
    if (colour)
        image = image.convertToFormat(QImage::Format_RGBX8888);
    const int rowBytes = colour ? 4 * width : width;
    for (int y = 0; y < height; ++y)
        std::memcpy(dst + size_t(y) * rowBytes, image.constScanLine(y), size_t(rowBytes));
    return true;
}

void CammerFrames::SyntheticTemplate(unsigned char* dst, int width, int height, bool colour)
{
    const int bpp = colour ? 4 : 1;
    std::memset(dst, 0, size_t(width) * height * bpp);
    // The division comes before the multiplication: a width of 10 gives columns 2 to 6, since 10 /
    // 4 is 2.
    for (int y = height / 4; y <= 3 * (height / 4) && y < height; ++y)
        for (int x = width / 4; x <= 3 * (width / 4) && x < width; ++x)
            std::memset(dst + (size_t(y) * width + x) * bpp, 255, size_t(bpp));
}

bool CammerFrames::SaveFrameBitmap(const QString& path, const unsigned char* frame, int width,
                                   int height, bool colour, const QVector<QRgb>& greyTable)
{
    if (!frame || width <= 0 || height <= 0)
        return false;
    QImage image;
    if (colour) {
        // The first QImage only wraps the caller's frame; the conversion gives image pixels of its
        // own.
        image = QImage(frame, width, height, 4 * width, QImage::Format_RGBX8888)
                    .convertToFormat(QImage::Format_RGB32);
    } else {
        image = QImage(width, height, QImage::Format_Indexed8);
        image.setColorTable(greyTable.size() == 256 ? greyTable : GreyTable());
        // QImage pads its rows to 4 bytes and the frame does not: a width of 5 takes 8 bytes here
        // and 5 there, so one block copy would skew the picture.
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), frame + size_t(y) * width, size_t(width));
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Leaving without commit discards the temporary file, so a failed save keeps the earlier
    // bitmap.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "BMP"))
        return false;
    return file.commit();
}

void CammerFrames::LoadIgnorePoint(const QString& path, int width, int height, unsigned char* mask)
{
    if (!mask)
        return;
    const size_t pixels = size_t(width) * height;
    // Cleared before the file is looked at, so a missing or wrongly sized picture means that
    // nothing is ignored.
    std::memset(mask, 0, pixels);
    const QImage image(path);
    if (image.isNull() || image.width() != width || image.height() != height)
        return;
    if (image.depth() == 8) {
        for (int y = 0; y < height; ++y)
            std::memcpy(mask + size_t(y) * width, image.constScanLine(y), size_t(width));
    } else {
        std::memcpy(mask, image.constBits(), qMin(pixels, size_t(image.sizeInBytes())));
    }
}

void CammerFrames::FrameToRgb32(const unsigned char* frame, unsigned char* rgb32, int pixelCount,
                                bool colour)
{
    if (!frame || !rgb32 || pixelCount <= 0)
        return;
    if (colour) {
        // red, green, blue, unused -> the word 0xffRRGGBB (bytes blue, green, red, 255)
        const cv::Mat src(1, pixelCount, CV_8UC4, const_cast<unsigned char*>(frame));
        // Size and type already match what cvtColor produces, so it writes into rgb32 instead of
        // allocating a new matrix.
        cv::Mat dst(1, pixelCount, CV_8UC4, rgb32);
        cv::cvtColor(src, dst, cv::COLOR_RGBA2BGRA);
        // The conversion carries the frame's unused fourth byte over as alpha; it is overwritten
        // to make the pixel opaque.
        for (int i = 0; i < pixelCount; ++i)
            rgb32[4 * size_t(i) + 3] = 255;
    } else {
        auto* out = reinterpret_cast<quint32*>(rgb32);
        // The product repeats the grey in three bytes: 0x80 becomes 0x808080, and with the top
        // byte 0xff808080.
        for (int i = 0; i < pixelCount; ++i)
            out[i] = 0xff000000u | frame[i] * 0x010101u;
    }
}

QVector<QRgb> CammerFrames::GreyTable()
{
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    return table;
}

namespace {

bool slotInRange(int camera, int point, int slot)
{
    return camera >= 0 && camera < 8 && point >= 0 && point < 8 && slot >= 0 && slot < 2;
}

} // namespace

bool CammerFrames::WriteSlot(const PictureSlots& pictures, int camera, int point, int slot,
                             const unsigned char* rgb32, int pixelCount)
{
    if (!slotInRange(camera, point, slot) || !rgb32 || !pictures.mutex || !pictures.images)
        return false;
    QMutexLocker lock(pictures.mutex);
    // The pointer is read only after locking, so it cannot change between the null test and the
    // copy if others change it under the same mutex.
    unsigned char* target = pictures.images[camera][point][slot];
    if (!target)
        return false;
    std::memcpy(target, rgb32, size_t(pixelCount) * 4);
    return true;
}

bool CammerFrames::ReadSlot(const PictureSlots& pictures, int camera, int point, int slot, unsigned char* rgb32,
                            int pixelCount)
{
    if (!slotInRange(camera, point, slot) || !rgb32 || !pictures.mutex || !pictures.images)
        return false;
    QMutexLocker lock(pictures.mutex);
    const unsigned char* source = pictures.images[camera][point][slot];
    if (!source)
        return false;
    std::memcpy(rgb32, source, size_t(pixelCount) * 4);
    return true;
}

void CammerFrames::MarkFirstNg(const PictureSlots& pictures, int camera, int point, int value)
{
    if (!slotInRange(camera, point, 0) || !pictures.mutex || !pictures.failIndex)
        return;
    QMutexLocker lock(pictures.mutex);
    // Test and write share one lock, so the first non-zero value stays until the entry is set back
    // to 0.
    if (pictures.failIndex[camera][point] == 0)
        pictures.failIndex[camera][point] = value;
}

void CammerFrames::FreeDeleter::operator()(unsigned char* p) const
{
    // The block comes from calloc, so it must go back through free and not delete[].
    std::free(p);
}

CammerFrames::Block CammerFrames::ZeroBlock(size_t bytes)
{
    // A request for 0 bytes allocates 1, so an empty Block means that the allocation failed.
    return Block(static_cast<unsigned char*>(std::calloc(bytes ? bytes : 1, 1)));
}
