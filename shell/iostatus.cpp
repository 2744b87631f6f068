#include "shell/iostatus.h"

#include "app/main.h"
#include "app/wizardpara.h"
#include "cycle/controlport.h"
#include "shell/ravuzurovi.h"
#include "shell/screenpages.h"
#include "widgets/toolkitfont.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

const int kLamp = 80;
const int kBaseline = 155;

} // namespace

IOStatusWidget::IOStatusWidget(RaVuZurovi* parent) : QWidget(parent)
{
    setGeometry(0, gShowH - kHeight, gShowW, kHeight);
}

IOStatusWidget::State IOStatusWidget::Current()
{
    State s;
    if (gpControlIO) {
        for (int i = 0; i < 4; ++i)
            s.inputs[i] = gpControlIO->IOState(0, i);
        for (int i = 0; i < 8; ++i)
            s.outputs[i] = gpControlIO->IOState(1, i);
    }
    for (int i = 0; i < 8; ++i)
        s.names[i] = gaName[i];
    if (gpWPara) {
        s.ngOutputs = gpWPara->ngEjectorPulse != 0;
        s.group = gpWPara->paraGroup;
        s.password = gpWPara->isPswUsed != 0;
    }
    if (gpWin) {
        s.groups = ScreenPages::parameterGroups(*gpWin);
        s.loginLevel = gpWin->loginLevel;
        s.cycleTime = gpWin->cycleTime;
    }
    s.language = gLan;
    s.now = QDateTime::currentDateTime();
    return s;
}

QVector<IOStatusWidget::Item> IOStatusWidget::Layout(const State& s)
{
    QVector<Item> items;
    const int y0 = s.height - 85;
    const QColor cyan(0, 255, 255);
    auto lamp = [&](int x, int state) {
        Item item;
        item.kind = Item::Lamp;
        item.rect = QRect(x, y0, kLamp, kLamp);
        item.state = state ? 1 : 0;
        items.append(item);
    };
    auto label = [&](int x, const QString& text) {
        Item item;
        item.rect = QRect(x, s.height - 23, 80, 18);
        item.text = text;
        item.pixelSize = 16;
        item.colour = cyan;
        items.append(item);
    };
    auto line = [&](int x, const QString& text, int pixelSize, QColor colour) {
        Item item;
        item.at = QPoint(x, kBaseline);
        item.text = text;
        item.pixelSize = pixelSize;
        item.colour = colour;
        items.append(item);
    };

    const int outputs = s.ngOutputs ? 8 : 4;
    for (int i = 0; i < 4; ++i)
        lamp(7 + 85 * i, s.inputs[i]);
    for (int i = 0; i < outputs; ++i)
        lamp(362 + 85 * i, s.outputs[i]);
    for (int i = 0; i < 4; ++i)
        label(7 + 85 * i, s.names[i]);
    for (int i = 0; i < 4; ++i)
        label(362 + 85 * i, s.names[4 + i]);
    for (int i = 4; i < outputs; ++i)
        label(362 + 85 * i, QString(" N %1 ").arg(i - 3));

    int x = s.ngOutputs ? 1107 : 767;
    const int g = s.group;
    if (g >= 0 && g < s.groups.size() && s.groups.at(g) != QLatin1String("default")) {
        const QString text = gaLanStr[557][s.language] + s.groups.at(g);
        line(x, text, 45, Qt::red);
        x += int((text.size() + 1) * 45 * 0.55 + 45);
    }
    if (s.password) {
        if (s.loginLevel == 0)
            line(x, gaLanStr[156][s.language], 35, Qt::red);
        else
            line(x, gaLanStr[308][s.language], 35, Qt::green);
        x += 150 + 20 * s.language;
    }
    line(x,
         gaLanStr[110][s.language]
             .arg(s.now.toString("yyyy-MM-dd hh.mm.ss"))
             .arg(s.cycleTime / 10.0, 4, 'f', 1),
         35, Qt::green);
    return items;
}

void IOStatusWidget::paintEvent(QPaintEvent*)
{
    State state = Current();
    state.height = height();
    QPainter painter(this);
    for (const Item& item : Layout(state)) {
        if (item.kind == Item::Lamp) {
            const QPixmap* picture = gpPixmapOUT[item.state];
            if (picture && !picture->isNull())
                painter.drawPixmap(item.rect, *picture);
            continue;
        }
        painter.setFont(toolkitFont(item.pixelSize));
        painter.setPen(item.colour);
        if (item.rect.isValid())
            painter.drawText(item.rect, Qt::AlignCenter, item.text);
        else
            painter.drawText(item.at, item.text);
    }
}

void IOStatusWidget::mousePressEvent(QMouseEvent* event)
{
    // A press logs the operator out; it goes no further.
    if (gpWin)
        gpWin->loginLevel = 0;
    update();
    event->accept();
}
