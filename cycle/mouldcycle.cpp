#include "mouldcycle.h"

#include <QImage>

#include <sys/time.h>

bool gisReTrain = false;
bool gisReShape = false;

namespace mouldcycle {

int tenthsNow()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<int>(tv.tv_sec * 10 + tv.tv_usec / 100000);
}

bool saveRawFrame(const unsigned char* data, int width, int height, bool colour, const QVector<QRgb>* table,
                  const QString& path)
{
    if (!data || width <= 0 || height <= 0)
        return false;
    QImage image;
    if (colour) {
        image = QImage(data, width, height, width * 4, QImage::Format_RGB32);
    } else {
        image = QImage(data, width, height, width, QImage::Format_Indexed8);
        if (table)
            image.setColorTable(*table);
    }
    return image.save(path);
}

QString text(int id)
{
    if (id < 0 || id >= 2048 || gLan < 0 || gLan >= 4)
        return QString();
    return gaLanStr[id][gLan];
}

void countUp(int& counter)
{
    __atomic_add_fetch(&counter, 1, __ATOMIC_RELAXED);
}

} // namespace mouldcycle
