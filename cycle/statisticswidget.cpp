/*
 * Shows a list of days beside one tab per camera and asks for the record of the chosen day by
 * signal; slotUpdateRecord redraws the visible tab, and checkUpdate does so after new counts, but
 * only while today is selected. The list and the tabs stay in the GUI thread, while an export runs
 * in a worker thread. exportIdle admits one export at a time, and the statistics timer is stopped
 * for as long as it runs.
 */
#include "cycle/statisticswidget.h"

#include "app/globals.h"
#include "app/usbdisk.h"
#include "app/wizardpara.h"
#include "cycle/camereatabwidget.h"
#include "cycle/exportresultworker.h"
#include "cycle/resstatisticsdatabase.h"
#include "cycle/resstatisticsparam.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/warnbox.h"

#include <QDir>
#include <QGridLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QThread>

StatisticsWidget* StatisticsWidget::instance = nullptr;

namespace {

void showMessage(int textId)
{
    WarnBox box(nullptr);
    box.setText(gaLanStr[textId][gLan]);
    box.exec();
}

// The statistics timer as the parameters want it.
void restoreStatisticsTimer()
{
    // Without parameters the timer is switched off.
    if (gpResStatisticsParam)
        gpResStatisticsParam->setTimer(gpWPara && gpWPara->useStatistics != 0);
}

} // namespace

StatisticsWidget::StatisticsWidget(QWidget* parent) : QWidget(parent)
{
    exportIdle = true;
    worker = nullptr;
    setFixedSize(1920, 1080);

    tabs = new QTabWidget(this);
    tabs->setFixedSize(1738, 980);
    tabs->setStyleSheet("QTabBar::tab{width: 200px; height: 50px; font-size: 25px;}");
    for (int i = 0; i <= numCamera && i <= 8; ++i) {
        // The tab of all cameras comes first: i = 0 gives index 8, i = 1 gives camera 0, i = 2
        // gives camera 1.
        cameraTabs[i] = new CamereaTabWidget((i + 8) % 9, this);
        cameraTabs[i]->setFixedSize(1738, 980);
        cameraTabs[i]->setStyleSheet("QTabBar::tab{width: 250px; height: 50px; font-size: 25px;}");
        tabs->addTab(cameraTabs[i], i == 0 ? gaLanStr[585][gLan] : gaLanStr[586][gLan].arg(i));
    }

    dateList = new QListWidget(this);
    dateList->setFixedHeight(980);
    // The day shown is always the highlighted one: a tap, a press dragged to another row or a
    // change by the keys all move the current row.
    connect(dateList, SIGNAL(currentItemChanged(QListWidgetItem*,QListWidgetItem*)), this,
            SLOT(UpdateRecord(QListWidgetItem*)));

    auto* returnButton = new ColorButton(gaLanStr[58][gLan], this, 3);
    returnButton->setFixedSize(300, 50);
    connect(returnButton, SIGNAL(clicked()), this, SLOT(SlotConfirm()));
    auto* exportButton = new ColorButton(gaLanStr[326][gLan], this, 3);
    exportButton->setFixedSize(300, 50);
    connect(exportButton, SIGNAL(clicked()), this, SLOT(SlotExportData()));

    auto* grid = new QGridLayout(this);
    grid->addWidget(dateList, 0, 0, 15, 1, Qt::AlignTop);
    grid->addWidget(tabs, 0, 1, 15, 10, Qt::AlignTop);
    grid->addWidget(exportButton, 15, 0, 1, 11, Qt::AlignRight);
    grid->addWidget(returnButton, 15, 1, 1, 11, Qt::AlignCenter);
    grid->setContentsMargins(10, 10, 10, 10);

    // The export worker on its own thread; the statistics timer stops before the worker starts.
    exportThread = new QThread;
    // Created without a parent, since an object with one cannot be moved to another thread.
    worker = new ExportResultWorker;
    worker->moveToThread(exportThread);
    // Slots run in the order they were connected, so this must stay ahead of the connection to
    // work.
    connect(this, &StatisticsWidget::sigExportData, this, [] {
        if (gpResStatisticsParam)
            gpResStatisticsParam->setTimer(false);
    });
    connect(this, &StatisticsWidget::sigExportData, worker, &ExportResultWorker::work);
    // With this as context the handler runs in the GUI thread, where a message box is allowed. The
    // message comes last because it blocks until closed, and saving should go on meanwhile.
    connect(worker, &ExportResultWorker::finish, this, [this](int textId) {
        restoreStatisticsTimer();
        exportIdle = true;
        showMessage(textId);
    });
    exportThread->start(QThread::InheritPriority);

    setStyleSheet("StatisticsWidget{background-color: #FFFFFF;background: #FFFFFF;}"
                  "QListWidget {font-size:22px;}QListWidget::item { height: 50px; }");
    setAttribute(Qt::WA_StyledBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    hide();
}

StatisticsWidget::~StatisticsWidget()
{
    // A running export ends first; the thread is not left running behind a deleted object.
    exportThread->quit();
    exportThread->wait();
    // Deleting the worker from this thread is allowed only once its own thread has ended.
    delete worker;
    delete exportThread;
    if (instance == this)
        instance = nullptr;
}

QString StatisticsWidget::storedFolder() const
{
    return QDir(ResStatisticsDatabase::kStoredFolder).absolutePath();
}

void StatisticsWidget::showEvent(QShowEvent* event)
{
    move(gShowW / 2 - width() / 2, gShowH / 2 - height() / 2);
    // Read again at every show, so days stored while the window was hidden appear.
    updateList();
    QWidget::showEvent(event);
}

void StatisticsWidget::updateList()
{
    {
        // Rebuilt quietly; today is asked for once, below.
        const QSignalBlocker quiet(dateList);
        if (dateList->count() > 0)
            dateList->clear();
        // Row 0 is today by position, and the model relies on that. The stored days follow in
        // falling name order, which puts the newest date on top.
        dateList->addItem(gpResStatisticsParam ? gpResStatisticsParam->getCurDate() : QString());
        const QStringList names = QDir(storedFolder()).entryList({"*.db"}, QDir::Files, QDir::Name);
        for (int i = names.size() - 1; i >= 0; --i)
            dateList->addItem(QString(names[i]).remove(".db"));
        dateList->setCurrentRow(0);
    }
    // The blocked list sent no signal, so the load is requested by hand. A viewer who was on a
    // stored day is brought back to today.
    UpdateRecord(dateList->item(0));
}

void StatisticsWidget::UpdateRecord(QListWidgetItem* item)
{
    if (!item)
        return;
    // The row text is the file name without its ending, so it must not be reformatted for display.
    // Row 0 gets a path as well, which the model ignores.
    const QString path = QString("%1//%2.db").arg(storedFolder(), item->text());
    emit sigUpdateRecord(dateList->row(item), path);
}

void StatisticsWidget::refresh()
{
    // Only the visible tab is redrawn, which keeps the work small when counts arrive often.
    const int i = tabs->currentIndex();
    if (i >= 0 && i <= 8 && cameraTabs[i])
        cameraTabs[i]->updateData();
}

void StatisticsWidget::slotUpdateRecord(bool)
{
    refresh();
}

void StatisticsWidget::checkUpdate()
{
    // New counts do not concern a stored day, so its view is left alone.
    if (dateList->currentRow() == 0)
        refresh();
}

void StatisticsWidget::SlotConfirm()
{
    hide();
}

void StatisticsWidget::SlotExportData()
{
    // Set and cleared in the GUI thread only, so a plain bool is enough.
    if (!exportIdle) {
        showMessage(654);
        return;
    }
    if (!gpChooseBox)
        return;
    gpChooseBox->setText(gaLanStr[324][gLan]);
    // Asks again with another text each time no disk is found, until one is or the dialog is not
    // accepted.
    for (;;) {
        if (gpChooseBox->exec() != QDialog::Accepted)
            return;
        const QString disk = FindAU();
        if (!disk.isEmpty()) {
            exportIdle = false;
            // The worker's fields are written from this thread, which works because exportIdle
            // shows that no export is running and the queued signal starts one only after they are
            // filled.
            worker->usbDisk = disk;
            worker->exporterArguments = QStringList{"--cameras", QString::number(numCamera), "--points",
                                                    QString::number(gDNum), "--language", QString::number(gLan),
                                                    "--machine-type", QString::number(gpWPara ? gpWPara->machineType : 0)};
            emit sigExportData();
            return;
        }
        gpChooseBox->setText(gaLanStr[320][gLan]);
    }
}
