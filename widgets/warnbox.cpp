#include "warnbox.h"

#include "boxgeometry.h"
#include "colorbutton.h"
#include "devicehelpers.h"
#include "main.h"
#include "ravuzurovi.h"
#include "toolkitfont.h"
#include "wizardpara.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

WarnBox* gpWarnBox = nullptr;

WarnBox::WarnBox(QWidget* parent) : QDialog(parent, Qt::CustomizeWindowHint)
{
    setGeometry(centredBoxRect(750, 370));

    confirm = new ColorButton(gaLanStr[121][gLan], this, 3);
    confirm->setFixedSize(220, 100);
    connect(confirm, &QPushButton::clicked, this, &WarnBox::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(20);
    layout->addWidget(confirm, 0, Qt::AlignHCenter);
    layout->addStretch(3);
}

WarnBox::~WarnBox() = default;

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
        WarnBox second(parentWidget());
        second.setText(nextMessage);
        return second.exec();
    }
    return QDialog::exec();
}

void WarnBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintBoxBackground(painter, this);
    painter.setPen(Qt::red);
    painter.setFont(toolkitFont(40));
    painter.drawText(QRect(0, 5, width(), 2 * height() / 3), Qt::AlignCenter, message);
    paintBoxFrame(painter, this);
}

void WarnBox::showEvent(QShowEvent* e)
{
    message = nextMessage;
    setGeometry(centredBoxRect(750, 370));
    bringBoxUp(this);
    if (gpWin && gpWin->lcdOff) {
        LCDOnOff(1);
        if (gpWPara && gpWPara->screenOffTime > 0 && gpWin->lcdTimer)
            gpWin->lcdTimer->start(gpWPara->screenOffTime * 1000);
    }
    QDialog::showEvent(e);
}

void WarnBox::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
}
