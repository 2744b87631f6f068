#ifndef FRAMEPIXELS_H
#define FRAMEPIXELS_H

// A picture in the frame layout a camera delivers: grey one byte a pixel (the toolkit's grey
// conversion), colour four bytes a pixel in the order red, green, blue, unused (Qt's RGBX8888).
// Shared by the file camera plug-in, which links none of the program's libraries, and by the
// tools that stand a picture file in for a grabbed frame, so both see the same pixels.

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstring>

// The picture scaled to size (when it differs) and converted; empty for a null picture.
inline QByteArray FramePixels(const QImage& source, QSize size, bool colour)
{
    if (source.isNull() || size.isEmpty())
        return QByteArray();
    QImage image = source;
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(colour ? QImage::Format_RGBX8888 : QImage::Format_Grayscale8);
    const int rowBytes = colour ? 4 * size.width() : size.width();
    QByteArray pixels(rowBytes * size.height(), '\0');
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(pixels.data() + qsizetype(y) * rowBytes, image.constScanLine(y), size_t(rowBytes));
    return pixels;
}

#endif // FRAMEPIXELS_H
