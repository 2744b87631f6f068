/*
 * Paints the caption, value box, track and knob itself, while the buttons, the keypad field and
 * the drag all change the value through setValue, which clamps it to the range. resizeEvent
 * derives the track's sizes from the width, paintEvent turns the value into the knob's place and
 * stores it, and mousePressEvent tests against that stored place. The fixed pixel positions are
 * shared by layout, painting and hit tests, so they must change together.
 */
#include "widgets/slider.h"

#include "app/globals.h"
#include "widgets/colorbutton.h"
#include "widgets/edit.h"
#include "widgets/numberinput.h"
#include "widgets/toolkitfont.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int kTrackX = 295;

void drawSkin(QPainter& painter, const QRect& target, const QPixmap* pixmap)
{
    if (pixmap && !pixmap->isNull())
        painter.drawPixmap(target, *pixmap);
}

} // namespace

Slider::Slider(int minimum, int maximum, int pageStep, int value, QWidget* parent, const QString& name)
    : QAbstractSlider(parent)
{
    setOrientation(Qt::Horizontal);
    setObjectName(name);
    // The range goes in before the value because setValue clamps to the range then in force: under
    // the default maximum of 99, a value of 150 would end as 99.
    setMinimum(minimum);
    setMaximum(maximum);
    setPageStep(pageStep);
    setValue(value);

    plus = new ColorButton(tr("+ 1"), this, 3);
    plus->setFixedSize(70, 41);
    plus->SetRepeat();
    connect(plus, &QPushButton::clicked, this, &Slider::Add);

    minus = new ColorButton(tr("- 1"), this, 3);
    minus->setFixedSize(70, 41);
    minus->SetRepeat();
    connect(minus, &QPushButton::clicked, this, &Slider::Sub);

    field = new Edit(0x9, this, 1);
    // Zero wide, so no click lands on it; mouseReleaseEvent hands it events instead, and its text
    // comes back through SetText.
    field->setGeometry(0, 0, 0, 60);
    connect(field, &QLineEdit::textChanged, this, &Slider::SetText);
}

void Slider::Reset(int minimum, int maximum, int pageStep, int value, const QString& name)
{
    setObjectName(name);
    setMinimum(minimum);
    setMaximum(maximum);
    setPageStep(pageStep);
    setValue(value);
    pressX = -1;
    pressY = -1;
    update();
}

void Slider::Add()
{
    setValue(value() + 1);
}

void Slider::Sub()
{
    setValue(value() - 1);
}

void Slider::SetText(const QString& text)
{
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok, 10);
    if (ok) {
        // Compared before the cast to int, so 5000000000 gives the maximum and not a wrapped
        // number.
        setValue(v > qulonglong(maximum()) ? maximum() : int(v));
        return;
    }
    // Digits too many for any integer: far above the range, so the maximum.
    static const QRegularExpression digits(QStringLiteral("^\\s*\\+?\\d+\\s*$"));
    // Other text, the empty one included, gives 0, which setValue raises to the minimum: 10 for a
    // range of 10 to 200.
    setValue(digits.match(text).hasMatch() ? maximum() : 0);
}

void Slider::resizeEvent(QResizeEvent* e)
{
    const int w = width();
    const int h = height();
    // At a width of 800 the track is 430 wide, offset 12 and travelWidth 408, so at the maximum
    // the 10 wide knob ends at 295 + 12 + 408 + 10 = 725, the track's own end.
    track = w - 370;
    offset = int(0.03 * track);
    travelWidth = int(track * 0.95);
    const int y = (h - 28) / 2 - 6;
    plus->move(w - 70, y);
    minus->move(220, y);
    QAbstractSlider::resizeEvent(e);
}

QVector<TextFit::Painted> Slider::paintedTexts() const
{
    const int h = height();
    return {TextFit::fit(objectName(), QRect(0, 0, 120, h), toolkitFont(30), Qt::AlignLeft | Qt::AlignVCenter),
            TextFit::fit(QString::number(value()), QRect(135, 3, 80, h - 6), toolkitFont(30), Qt::AlignCenter)};
}

void Slider::paintEvent(QPaintEvent*)
{
    const int h = height();
    QPainter painter(this);
    painter.setPen(Qt::green);
    const QVector<TextFit::Painted> texts = paintedTexts();

    TextFit::draw(painter, texts[0]);

    drawSkin(painter, QRect(135, 3, 80, h - 6), gpPixmapEdit);
    TextFit::draw(painter, texts[1]);

    drawSkin(painter, QRect(kTrackX, 3, track, h - 6), gpPixmapSliderd);

    int fill = 0;
    // Equal ends would divide by zero; the knob then stays at the left. For 0 to 200, value 50 and
    // a travel of 408, fill is 102.
    if (maximum() != minimum()) {
        const float fraction = float(value() - minimum()) / float(maximum() - minimum());
        fill = int(fraction * float(travelWidth));
    }
    drawSkin(painter, QRect(kTrackX + offset, 11, fill, h - 22), gpPixmapSlideru);

    knobX = kTrackX + offset + fill;
    knobY = 3;
    knobW = 10;
    knobH = h - 6;
    drawSkin(painter, QRect(knobX, knobY, knobW, knobH), gpPixmapSlidert);
}

void Slider::mousePressEvent(QMouseEvent* e)
{
    const int px = qRound(e->localPos().x());
    if (px >= knobX - 20 && px <= knobX + knobW + 19) {
        pressX = px;
        pressY = qRound(e->localPos().y());
    } else {
        pressX = -1;
        pressY = -1;
    }
}

void Slider::mouseMoveEvent(QMouseEvent* e)
{
    if (pressX <= 0 || travelWidth <= 0)
        return;
    const int px = qRound(e->localPos().x());
    const float moved = float(px - pressX) / float(travelWidth);
    const int step = int(float(maximum() - minimum()) * moved);
    // pressX stays where it was, so small moves add up: with 0 to 100 over 408 pixels, 3 pixels
    // give no step and 5 give one.
    if (step == 0)
        return;
    setValue(int(qBound<qint64>(minimum(), qint64(value()) + step, maximum())));
    pressX = px;
    pressY = qRound(e->localPos().y());
}

void Slider::mouseReleaseEvent(QMouseEvent* e)
{
    pressX = -1;
    pressY = -1;
    const int px = qRound(e->localPos().x());
    // Only the place of the release counts, not where the press began.
    if (px >= 135 && px <= 214) {
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(field, &focusIn);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(0, 0), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(field, &release);
        // An opened keypad starts a fresh entry from the minimum, also when the field was
        // already empty and so reported no change.
        if (gpNumPad && gpNumPad->isVisible() && field->text().isEmpty())
            SetText(field->text());
    }
}
