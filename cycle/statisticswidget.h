#ifndef STATISTICSWIDGET_H
#define STATISTICSWIDGET_H

#include <QString>
#include <QWidget>

class CamereaTabWidget;
class ExportResultWorker;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QThread;

// The statistics viewer, a 1920 x 1080 page over the main window (one, StatisticsWidget::instance,
// a child of the main window): the day list (today, then the stored days newest first), camera tabs (all
// cameras, then each camera) each with detection-point tabs, the export and the Return button.
// It shows the record that the statistics model holds (gpResStatisticsParam).
class StatisticsWidget : public QWidget
{
    Q_OBJECT
public:
    explicit StatisticsWidget(QWidget* parent);
    ~StatisticsWidget() override;

    static StatisticsWidget* instance;

    // Rebuilds the day list, selects today and shows it.
    void updateList();
    // Refreshes the visible page when today (row 0) is selected.
    void checkUpdate();

    ExportResultWorker* worker = nullptr;
    bool exportIdle = true;
    QTabWidget* tabs = nullptr;
    CamereaTabWidget* cameraTabs[9] = {};
    QListWidget* dateList = nullptr;

signals:
    void sigUpdateRecord(int row, QString path);
    void sigExportData();

public slots:
    void slotUpdateRecord(bool ok);
    void SlotConfirm();
    void UpdateRecord(QListWidgetItem* item);
    void SlotExportData();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    QString storedFolder() const;

    QThread* exportThread = nullptr;
};

#endif // STATISTICSWIDGET_H
