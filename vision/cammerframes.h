#ifndef CAMMERFRAMES_H
#define CAMMERFRAMES_H

// Frame, template and picture work of a camera view that needs no widget: template and
// ignore-point bitmaps, colour conversion for pictures, the OK/NG picture slots shared with the
// archiver thread (handed in as PictureSlots), and zero-filled frame storage.
//
// Frame layouts: a grey frame is one byte a pixel; a colour frame is 4 bytes a pixel in the
// order red, green, blue, unused, as the camera plug-ins deliver it (Qt's RGBX8888). Pictures
// (display and OK/NG slots) are 32-bit RGB words, red in bits 16..23 (Qt's RGB32).

#include <QImage>
#include <QRgb>
#include <QString>
#include <QVector>

#include <cstddef>
#include <memory>

#include "vision/detectcontext.h"

class CammerFrames
{
public:
    // "./cammer<camera+1><point+1>/template<index>.bmp" and ".../ignorepoint.bmp".
    static QString TemplatePath(int camera, int point, int index);
    static QString IgnorePointPath(int camera, int point);

    // Reads a template bitmap into dst (frameBytes bytes). Valid when the picture exists, has
    // the frame size and 8 bits a pixel for a grey camera or 32 for a colour camera. Rows are
    // copied one by one (bitmap rows are padded to 4 bytes). Returns false and leaves dst alone
    // when not valid.
    static bool LoadTemplate(const QString& path, int width, int height, bool colour,
                             unsigned char* dst);
    // The stand-in for a missing first template: 255 inside the middle half of the frame
    // (columns width/4 .. 3*width/4, rows height/4 .. 3*height/4, bounds included), 0 outside.
    // Grey: one byte a pixel; colour: white pixels.
    static void SyntheticTemplate(unsigned char* dst, int width, int height, bool colour);
    // Writes a frame as a bitmap: grey as 8-bit indexed with the grey colour table, colour as
    // 32-bit RGB. The file is written to a temporary name and renamed into place, so a reader
    // never sees half a template; the folder is created when missing.
    static bool SaveFrameBitmap(const QString& path, const unsigned char* frame, int width,
                                int height, bool colour, const QVector<QRgb>& greyTable);

    // Ignore-point mask (pixelCount bytes): copied from a picture of the frame size of any depth
    // (an 8-bit picture row by row, others from the start of their pixel data); otherwise zero.
    static void LoadIgnorePoint(const QString& path, int width, int height, unsigned char* mask);

    // Frame -> 32-bit RGB picture (red stays red).
    static void FrameToRgb32(const unsigned char* frame, unsigned char* rgb32, int pixelCount,
                             bool colour);
    // 256 opaque greys, entry i = grey level i.
    static QVector<QRgb> GreyTable();

    // The OK/NG picture slot (camera, point, slot) of pictures, under their mutex. A slot whose
    // picture was never allocated, or slots without a mutex, are left alone (false).
    static bool WriteSlot(const PictureSlots& pictures, int camera, int point, int slot, const unsigned char* rgb32,
                          int pixelCount);
    static bool ReadSlot(const PictureSlots& pictures, int camera, int point, int slot, unsigned char* rgb32,
                         int pixelCount);
    // Sets the first-NG index of (camera, point) to value when it is 0 (under the mutex).
    static void MarkFirstNg(const PictureSlots& pictures, int camera, int point, int value);

    // Zero-filled storage whose untouched pages cost no memory.
    struct FreeDeleter {
        void operator()(unsigned char* p) const;
    };
    using Block = std::unique_ptr<unsigned char[], FreeDeleter>;
    static Block ZeroBlock(size_t bytes);
};

#endif // CAMMERFRAMES_H
