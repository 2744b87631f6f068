/*
 * Shows a red message over a confirm button and blocks in exec until the dialog ends. setText
 * stores the next message, showEvent makes it the painted one, and paintEvent fits and draws it.
 * An exec on a box already visible runs a second box, so messages stack up instead of replacing
 * each other.
 */
#include "widgets/warnbox.h"

#include "app/devicehelpers.h"
#include "app/globals.h"
#include "app/panelstate.h"
#include "app/wizardpara.h"
#include "widgets/boxgeometry.h"
#include "widgets/colorbutton.h"
#include "widgets/toolkitfont.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

WarnBox* gpWarnBox = nullptr;

WarnBox::WarnBox(QWidget* parent) : QDialog(parent, Qt::CustomizeWindowHint)
{
    setGeometry(centredBoxRect(750, 370));

    confirm = new ColorButton(gaLanStr[captionId][gLan], this, 3);
    confirm->setFixedSize(220, 100);
    connect(confirm, &QPushButton::clicked, this, &WarnBox::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(20);
    layout->addWidget(confirm, 0, Qt::AlignHCenter);
    layout->addStretch(3);
    layout->activate(); // the button has its place from the start: the message stays clear of it
}

WarnBox::~WarnBox() = default;

void WarnBox::warnUser(const QString& text)
{
    WarnBox box(nullptr);
    box.setText(text);
    box.exec();
}

void WarnBox::setText(const QString& text)
{
    nextMessage = text;
    if (!isVisible()) {
        message = text;
        update();
    }
}

int WarnBox::exec()
{
    if (isVisible()) {
        // This box is still hidden, so its setText takes effect at once and its exec goes straight
        // to QDialog::exec.
        WarnBox second(parentWidget());
        second.captionId = captionId;
        second.setText(nextMessage);
        return second.exec();
    }
    return QDialog::exec();
}

TextFit::Painted WarnBox::paintedMessage(const QString& text) const
{
    // Centred on the upper two thirds of the box, inside the frame and above the button.
    const QRect band(0, 5, width(), 2 * height() / 3);
    // At height 370 the band covers rows 5 to 250, so centre is 127.
    const int centre = band.center().y();
    // The smaller of the room above and below the centre, so the rectangle stays symmetric about
    // that row.
    const int half = qMin(centre - kBoxMargin, confirm->geometry().top() - kBoxMargin - centre);
    return TextFit::fit(text, QRect(kBoxMargin, centre - half, width() - 2 * kBoxMargin, 2 * half + 1), toolkitFont(40),
                        Qt::AlignCenter);
}

void WarnBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBoxBackground(painter, this);
    painter.setPen(Qt::red);
    TextFit::draw(painter, paintedMessage(message));
    paintBoxFrame(painter, this);
}

void WarnBox::showEvent(QShowEvent* e)
{
    // Picks up a text that setText only stored because the box was visible then.
    message = nextMessage;
    confirm->setCaption(gaLanStr[captionId][gLan]);
    setGeometry(centredBoxRect(750, 370));
    bringBoxUp(this);
    const PanelState& panel = PanelState::current();
    if (panel.lcdOff) {
        LCDOnOff(1);
        // Seconds become milliseconds for the timer; a screenOffTime of 0 leaves it untouched.
        if (gpWPara && gpWPara->screenOffTime > 0 && panel.screenOffTimer)
            panel.screenOffTimer->start(gpWPara->screenOffTime * 1000);
    }
    QDialog::showEvent(e);
}

void WarnBox::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
}
