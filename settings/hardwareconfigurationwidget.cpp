/*
 * Turns a tab-separated text file into a two-column grid of labels with a button below. One line
 * reader serves both loadConfiguration overloads and hands each entry to a callback, so the
 * parsing rules are the same for the list and the map. The constructor builds the labels from the
 * list; afterwards only the label of the count row changes, refreshed on each show.
 */
#include "settings/hardwareconfigurationwidget.h"

#include "app/globals.h"
#include "camera/camerahost.h"
#include "camera/cameramanager.h"
#include "settings/iowidget.h"
#include "widgets/colorbutton.h"
#include "widgets/toolkitfont.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTextCodec>

#include <functional>

namespace {

const char* const kCountKey = "Count";

// Calls take(key, value) for every entry of the file, fields as written.
void readEntries(const QString& path, const std::function<void(const QString&, const QString&)>& take)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("%s cannot be read (%s): the hardware table is empty", qUtf8Printable(path),
                 qUtf8Printable(file.errorString()));
        return;
    }
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    bool reported = false;
    int lineNo = 0;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        ++lineNo;
        // Only the line end is cut, line feed before carriage return: "Count\t4\r\n" becomes
        // "Count\t4". Blanks and tabs inside the line survive for the split.
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        if (bytes.isEmpty())
            continue;
        // A fresh state for each line, so invalidChars counts the bad bytes of this line alone.
        QTextCodec::ConverterState state;
        const QString line = utf8->toUnicode(bytes.constData(), bytes.size(), &state);
        const QStringList fields = line.split('\t');
        // Only the first odd line of a file is logged, and it is still handed on: "A\tB\tC" gives
        // one warning and the entry A, B.
        if (!reported && (state.invalidChars > 0 || bytes.contains('\0') || fields.size() > 2)) {
            qWarning("%s line %d is not a key and a value in UTF-8 text; shown as far as it goes",
                     qUtf8Printable(path), lineNo);
            reported = true;
        }
        // split() keeps empty parts, so field 0 exists even for a line that starts with a tab; its
        // key is then empty.
        take(fields.at(0), fields.size() > 1 ? fields.at(1) : QString());
    }
}

QString blanks(QString text)
{
    return text.replace('_', ' ');
}

QLabel* rowLabel(QWidget* parent, const QString& text, const QFont& font, const QPalette& palette)
{
    QLabel* label = new QLabel(text, parent);
    label->setFont(font);
    label->setPalette(palette);
    return label;
}

} // namespace

void HardwareConfigurationWidget::loadConfiguration(QList<QPair<QString, QString>>& list, const QString& path)
{
    list.clear();
    // A repeated key gives one row per occurrence here, unlike in the map.
    readEntries(path, [&list](const QString& key, const QString& value) { list.append({blanks(key), blanks(value)}); });
}

void HardwareConfigurationWidget::loadConfiguration(QMap<QString, QString>& map, const QString& path)
{
    map.clear();
    readEntries(path, [&map](const QString& key, const QString& value) { map.insert(key, blanks(value)); });
}

HardwareConfigurationWidget::HardwareConfigurationWidget(QWidget* parent) : QWidget(parent)
{
    // Centres a page of 1500 by 800: on a 1920 by 1080 display the corner is at 960 - 750 = 210
    // and 540 - 400 = 140.
    setGeometry(gShowW / 2 - 750, gShowH / 2 - 400, 1500, 800);
    setWindowFlags(Qt::CustomizeWindowHint);
    const QFont font = toolkitFont(30);
    setFont(font);

    QList<QPair<QString, QString>> entries;
    loadConfiguration(entries);

    grid = new QGridLayout(this);
    int r = 0;
    for (const auto& entry : qAsConst(entries)) {
        QPalette pal = palette();
        // A key without a value is shown in cyan, a full pair in yellow. The colour is set on a
        // copy of the palette, so it does not carry over to the next row.
        pal.setColor(QPalette::All, QPalette::WindowText, entry.second.isEmpty() ? Qt::cyan : Qt::yellow);
        grid->addWidget(rowLabel(this, entry.first, font, pal), r, 0);
        // The file's own value for this row is not displayed, though it still decides the colour.
        // The label stays blank until showEvent fills it in; with several such rows only the last
        // one is filled.
        if (entry.first == kCountKey) {
            countLabel = rowLabel(this, QString(), font, pal);
            grid->addWidget(countLabel, r, 1);
        } else {
            grid->addWidget(rowLabel(this, entry.second, font, pal), r, 1);
        }
        ++r;
    }

    confirm = new ColorButton(gaLanStr[121][gLan], this, 3);
    confirm->setFixedSize(150, 50);
    connect(confirm, SIGNAL(clicked()), this, SLOT(slotConfirm()));
    // r now equals the number of entries, so the button lands below the last row across both
    // columns, or in row 0 when the file gave nothing.
    grid->addWidget(confirm, r, 0, 1, 2, Qt::AlignHCenter | Qt::AlignBottom);
    grid->setSpacing(10);
    grid->setContentsMargins(50, 50, 50, 50);
}

void HardwareConfigurationWidget::showEvent(QShowEvent* event)
{
    if (countLabel) {
        // Simulated cameras (no real camera answered at start-up) count as none.
        int count = numCamera;
        const CameraHost* host = CameraHost::instance;
        // Each pointer is tested before use; if any is null, numCamera stands.
        if (host && host->cameraViews[0] && CameraManager::_instance && CameraManager::_instance->noRealCamera)
            count = 0;
        countLabel->setText(QString::number(count));
    }
    QWidget::showEvent(event);
}

void HardwareConfigurationWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The picture is scaled to the whole page; without one the normal widget background remains.
    if (gpPixmapBG)
        painter.drawPixmap(rect(), *gpPixmapBG);
}

void HardwareConfigurationWidget::slotConfirm()
{
    hide();
    // The settings window is reached as the parent of the IO page. If either lookup gives null,
    // the page just hides.
    if (IOWidget* io = IOWidget::Find(parentWidget()))
        if (QWidget* settings = io->parentWidget())
            settings->show();
}
