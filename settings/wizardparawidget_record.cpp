// Operation-record page of the settings window: the days on the left (today first, then the
// stored days of ./RECORD, newest first), the chosen day's entries on the right, latest first.
// The table reads its rows as it is scrolled, so a long day opens at once; nothing is written.

#include "settings/wizardparawidget.h"

#include "app/globals.h"
#include "settings/settingsfields.h"
#include "settings/settingshost.h"
#include "widgets/choosebox.h"

#include <QDate>
#include <QDialog>
#include <QFontMetrics>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QSqlTableModel>
#include <QStyle>
#include <QTableView>

#include <algorithm>

void WizardParaWidget::SlotToRecord()
{
    if (currentPage == SettingsFields::RecordPage)
        return;
    recordList->clear();
    recordList->addItem(QDate::currentDate().toString("yyyy-MM-dd"));
    const QStringList days = window->recordFolder.entryList(QStringList() << "*.db",
                                                             QDir::Dirs | QDir::Files | QDir::Drives, QDir::Name);
    for (auto it = days.crbegin(); it != days.crend(); ++it) {
        QString day = *it;
        if (day.endsWith(QLatin1String(".db"), Qt::CaseSensitive))
            day.chop(3);
        recordList->addItem(day);
    }
    recordList->setCurrentRow(0);
    UpdateRecord(recordList->item(0));
    currentPage = SettingsFields::RecordPage;
    DoChangePage();
}

void WizardParaWidget::UpdateRecord(QListWidgetItem*)
{
    // The model of the day shown before goes.
    if (recordModel) {
        recordTable->setModel(nullptr);
        delete recordModel;
        recordModel = nullptr;
    }
    const int row = recordList->currentRow();
    if (row < 0)
        return;
    if (row == 0) {
        // Today: the window's own connection, opened again when a flush closed it (never on
        // a missing file, which would leave an empty one behind).
        QSqlDatabase& db = window->dbRecord;
        if (!db.isOpen() && QFile::exists(db.databaseName()) && !db.open())
            qWarning("record page: %s cannot be opened", qUtf8Printable(db.databaseName()));
        recordModel = new QSqlTableModel(this, db);
    } else {
        // A stored day, read only: a file that went missing meanwhile is not created again.
        dbList.close();
        dbList.setDatabaseName(QString("%1//%2.db").arg(window->recordFolder.absolutePath(),
                                                         recordList->item(row)->text()));
        dbList.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!QFile::exists(dbList.databaseName()) || !dbList.open())
            return;
        recordModel = new QSqlTableModel(this, dbList);
    }
    // The day's RECORD table, newest entry first.
    recordModel->setEditStrategy(QSqlTableModel::OnManualSubmit);
    recordModel->setTable("RECORD");
    recordModel->setSort(0, Qt::DescendingOrder);
    recordModel->select();
    // The column headings.
    const int headers[3] = {288, 289, 290};
    for (int k = 0; k < 3; ++k)
        recordModel->setHeaderData(k, Qt::Horizontal, gaLanStr[headers[k]][gLan], Qt::EditRole);
    // The table shows the model.
    recordTable->setModel(recordModel);
    recordTable->verticalHeader()->hide();
    // The user column takes its heading and every login level in the language whole; the entries'
    // column gives up what it needs more.
    const int user = userColumnWidth();
    recordTable->setColumnWidth(0, 120);
    recordTable->setColumnWidth(1, user);
    recordTable->setColumnWidth(2, 1330 - (user - 125));
}

int WizardParaWidget::userColumnWidth() const
{
    const QFontMetrics heading(recordTable->horizontalHeader()->font());
    const QFontMetrics cells(recordTable->font());
    // The room a cell's text has less than its column: the item's margins on either side.
    const int margins = 2 * (recordTable->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, recordTable) + 1);
    const int headingMargins = 2 * recordTable->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, recordTable);
    int width = heading.horizontalAdvance(gaLanStr[289][gLan]) + headingMargins + 4;
    for (int level : {154, 155, 156})
        width = std::max(width, cells.horizontalAdvance(gaLanStr[level][gLan]) + margins + 4);
    return std::max(width, 125);
}

void WizardParaWidget::showWholeEntry(int row)
{
    const int oneLine = recordTable->verticalHeader()->defaultSectionSize();
    if (recordTable->rowHeight(row) > oneLine)
        recordTable->setRowHeight(row, oneLine);
    else
        recordTable->resizeRowToContents(row);
}

void WizardParaWidget::SlotClearRecord()
{
    if (!window->CheckRoot() || !gpChooseBox)
        return;
    gpChooseBox->setText(gaLanStr[297][gLan]);
    if (gpChooseBox->exec() != QDialog::Accepted)
        return;
    // The login may have run out while the question was open.
    if (!window->CheckRoot())
        return;
    window->ClearRecord();
    window->InsertRecord(gaLanStr[298][gLan]);
}
