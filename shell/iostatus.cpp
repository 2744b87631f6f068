/*
 * Paints a status strip along the bottom of the screen: lamps for the board's inputs and outputs,
 * their names, and a line with parameter group, login, time and cycle time. Current takes a
 * snapshot of the globals, Layout turns it into placed items, Texts fits the wording, and
 * paintEvent draws the result. The two query methods run the same steps, so they report what a
 * paint at that moment would show.
 */
#include "shell/iostatus.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "shell/ravuzurovi.h"
#include "shell/screenpages.h"
#include "widgets/toolkitfont.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

const int kLamp = 80;
// The height of a lamp's name under it: a line of the smallest text.
const int kName = 20;
const int kBaseline = 155;

} // namespace

IOStatusWidget::IOStatusWidget(RaVuZurovi* parent) : QWidget(parent)
{
    setGeometry(0, gShowH - kHeight, gShowW, kHeight);
}

IOStatusWidget::State IOStatusWidget::Current()
{
    // Whatever belongs to a null gpWin or gpWPara keeps the defaults of State.
    State s;
    if (gpWin) {
        const MachineFace& machine = gpWin->machine();
        for (int i = 0; i < 4; ++i)
            s.inputs[i] = machine.boardState(0, i);
        for (int i = 0; i < 8; ++i)
            s.outputs[i] = machine.boardState(1, i);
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
        s.cycleTime = gpWin->cycleState().cycleTime;
    }
    s.language = gLan;
    s.now = QDateTime::currentDateTime();
    return s;
}

QVector<IOStatusWidget::Item> IOStatusWidget::Layout(const State& s)
{
    QVector<Item> items;
    // The lamps stand on their names.
    const int y0 = s.height - kLamp - kName - 5;
    const QColor cyan(0, 255, 255);
    auto lamp = [&](int x, int state) {
        Item item;
        item.kind = Item::Lamp;
        item.rect = QRect(x, y0, kLamp, kLamp);
        // Reduced to 0 or 1 because it later selects one of the lamp pictures.
        item.state = state ? 1 : 0;
        items.append(item);
    };
    auto label = [&](int x, const QString& text) {
        Item item;
        item.rect = QRect(x, s.height - kName - 5, kLamp, kName);
        item.text = text;
        item.pixelSize = 16;
        item.colour = cyan;
        items.append(item);
    };
    // Only a starting point is set, no rectangle; Texts tells these lines from the lamp names by
    // that.
    auto line = [&](int x, const QString& text, int pixelSize, QColor colour) {
        Item item;
        item.at = QPoint(x, kBaseline);
        item.text = text;
        item.pixelSize = pixelSize;
        item.colour = colour;
        items.append(item);
    };

    // The last lamp ends at 362 + 85 * 7 + 80 = 1037 with eight outputs and at 697 with four. The
    // text starts at 1107 or 767, 70 pixels further in both cases.
    const int outputs = s.ngOutputs ? 8 : 4;
    for (int i = 0; i < 4; ++i)
        lamp(7 + 85 * i, s.inputs[i]);
    for (int i = 0; i < outputs; ++i)
        lamp(362 + 85 * i, s.outputs[i]);
    for (int i = 0; i < 4; ++i)
        label(7 + 85 * i, s.names[i]);
    for (int i = 0; i < 4; ++i)
        label(362 + 85 * i, s.names[4 + i]);
    // Outputs 4 to 7 have no stored name and are numbered N 1 to N 4.
    for (int i = 4; i < outputs; ++i)
        label(362 + 85 * i, QString(" N %1 ").arg(i - 3));

    int x = s.ngOutputs ? 1107 : 767;
    const int g = s.group;
    if (g >= 0 && g < s.groups.size() && s.groups.at(g) != QLatin1String("default")) {
        const QString text = gaLanStr[557][s.language] + s.groups.at(g);
        line(x, text, 45, Qt::red);
        // An estimated width, not a measured one: 10 characters give 11 * 45 * 0.55 + 45, cut to
        // 317 pixels.
        x += int((text.size() + 1) * 45 * 0.55 + 45);
    }
    if (s.password) {
        if (s.loginLevel == 0)
            line(x, gaLanStr[156][s.language], 35, Qt::red);
        else
            line(x, gaLanStr[308][s.language], 35, Qt::green);
        x += 150 + 20 * s.language;
    }
    // The cycle time is divided by ten for display: 123 is shown as 12.3, and 57 is padded to four
    // characters.
    line(x,
         gaLanStr[110][s.language]
             .arg(s.now.toString("yyyy-MM-dd hh.mm.ss"))
             .arg(s.cycleTime / 10.0, 4, 'f', 1),
         35, Qt::green);
    return items;
}

QVector<TextFit::Painted> IOStatusWidget::Texts(const QVector<Item>& items, int width)
{
    QVector<TextFit::Painted> texts;
    for (int i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.kind == Item::Lamp)
            continue;
        const QFont font = toolkitFont(item.pixelSize);
        if (item.rect.isValid()) {
            texts.append(TextFit::fit(item.text, item.rect, font, Qt::AlignCenter, item.colour));
            continue;
        }
        // A line may run up to the start of the next one, the last up to the widget's edge. This
        // relies on Layout adding the lines from left to right.
        int end = width;
        for (int k = i + 1; k < items.size(); ++k)
            if (items[k].kind == Item::Text && !items[k].rect.isValid()) {
                end = items[k].at.x();
                break;
            }
        // Kept clear of the next one.
        texts.append(TextFit::fitLine(item.text, item.at, end - item.at.x(), font, item.colour));
    }
    return texts;
}

IOStatusWidget::State IOStatusWidget::shown() const
{
    State state = Current();
    // Layout measures lamps and names from the bottom, so it needs the real height, which Current
    // doesn't fill in.
    state.height = height();
    return state;
}

QVector<TextFit::Painted> IOStatusWidget::paintedTexts() const
{
    return Texts(Layout(shown()), width());
}

QVector<QRect> IOStatusWidget::paintedPictures() const
{
    QVector<QRect> lamps;
    for (const Item& item : Layout(shown()))
        if (item.kind == Item::Lamp)
            lamps.append(item.rect);
    return lamps;
}

void IOStatusWidget::paintEvent(QPaintEvent*)
{
    // Laid out once for both loops, so lamps and texts come from the same snapshot.
    const QVector<Item> items = Layout(shown());
    QPainter painter(this);
    for (const Item& item : items) {
        // A lamp without a loaded picture is skipped; its name is still drawn.
        const QPixmap* picture = item.kind == Item::Lamp ? gpPixmapOUT[item.state] : nullptr;
        if (picture && !picture->isNull())
            painter.drawPixmap(item.rect, *picture);
    }
    for (const TextFit::Painted& t : Texts(items, width()))
        TextFit::draw(painter, t);
}

void IOStatusWidget::mousePressEvent(QMouseEvent* event)
{
    // A press logs the operator out; it goes no further.
    if (gpWin)
        gpWin->loginLevel = 0;
    // Repaints so that the login text, shown when passwords are in use, turns red without waiting
    // for another repaint.
    update();
    event->accept();
}
