/*
 * Shows one picture of a numbered set below a strip of buttons. The constructor loads the set for
 * the language current at that moment; the slots then only move the global index gHelpC and ask
 * for a repaint, and paintEvent draws the page the index selects.
 */
#include "settings/helpwidget.h"

#include "app/globals.h"
#include "widgets/colorbutton.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>

HelpWidget::HelpWidget(QWidget* parent) : QWidget(parent)
{
    setGeometry(0, 0, gShowW, gShowH);
    const struct {
        ColorButton** button;
        int x;
        int text;
        const char* slot;
    } buttons[] = {
        {&lastButton, 10, 339, SLOT(SlotLast())},
        {&nextButton, 165, 340, SLOT(SlotNext())},
        {&alarmButton, 320, 146, SLOT(SlotAlarm())},
        {&returnButton, 475, 58, SLOT(SlotReturn())},
    };
    for (const auto& b : buttons) {
        *b.button = new ColorButton(gaLanStr[b.text][gLan], this, 3);
        (*b.button)->setGeometry(b.x, 5, 150, 60);
        connect(*b.button, SIGNAL(clicked()), this, b.slot);
    }

    const QString folder = helpFolder(gLan);
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : files) {
        if (pageCount == kMaxPages)
            break;
        // A picture that fails to load still takes its place as a null pixmap, so the pages after
        // it keep their numbers.
        pages[pageCount++] = new QPixmap(folder + name);
    }
    qInfo("help pages: %d from %s", pageCount, qUtf8Printable(folder));
}

HelpWidget::~HelpWidget()
{
    // The pixmaps have no Qt parent and are owned here; unused entries are null, which delete
    // accepts.
    for (QPixmap*& page : pages) {
        delete page;
        page = nullptr;
    }
}

QString HelpWidget::helpFolder(int language)
{
    return language == 0 ? QStringLiteral("./help/") : QStringLiteral("./help-en/");
}

void HelpWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The index may lie outside the loaded pages, such as 6 with five pictures; then only the
    // strip is painted.
    if (gHelpC >= 0 && gHelpC < pageCount && !pages[gHelpC]->isNull())
        painter.drawPixmap(0, 0, *pages[gHelpC]);
    // Painted after the page so that it lies over the picture; the last button ends at 475 + 150 =
    // 625, within the 630.
    painter.fillRect(0, 0, 630, 70, Qt::gray);
}

void HelpWidget::SlotNext()
{
    if (pageCount <= 0)
        return;
    gHelpC = (gHelpC + 1) % pageCount;
    update();
}

void HelpWidget::SlotLast()
{
    if (pageCount <= 0)
        return;
    gHelpC -= 1;
    if (gHelpC < 0)
        gHelpC = pageCount - 1;
    update();
}

void HelpWidget::SlotAlarm()
{
    gHelpC = kAlarmPage;
    update();
}

void HelpWidget::SlotReturn()
{
    hide();
}
