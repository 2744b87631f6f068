#include "widgets/warnbox.h"

#include "app/devicehelpers.h"
#include "app/main.h"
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
    const PanelState& panel = PanelState::current();
    if (panel.lcdOff) {
        LCDOnOff(1);
        if (gpWPara && gpWPara->screenOffTime > 0 && panel.screenOffTimer)
            panel.screenOffTimer->start(gpWPara->screenOffTime * 1000);
    }
    QDialog::showEvent(e);
}

void WarnBox::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
}
