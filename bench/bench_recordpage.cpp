// The operation-record page on a day of 10,000 entries, as the settings window reads it in the
// GUI thread: opening the day (the table model sorted by time, latest first, and its first rows)
// and one page step further down (the next rows the table asks for), against reading the whole
// day at once. Each is time the cycle waits.

#include "testsupport.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTime>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 10000;

// A RECORD.db of one busy day.
class RecordDay
{
public:
    RecordDay()
    {
        db = QSqlDatabase::addDatabase("QSQLITE", "bench-record");
        db.setDatabaseName(dir.file("RECORD.db"));
        db.open();
        QSqlQuery q(db);
        q.exec("CREATE TABLE RECORD(recordtime TEXT, recordpassword TEXT, remarks TEXT)");
        db.transaction();
        q.prepare("INSERT INTO RECORD VALUES(?, ?, ?)");
        for (int i = 0; i < kRows; ++i) {
            q.addBindValue(QTime(0, 0).addSecs(i * 8).toString("hh.mm.ss"));
            q.addBindValue(QStringLiteral("operator"));
            q.addBindValue(QString("Modify the system parameters, The time delay for detection Prodis changed from "
                                   "%1 to %2")
                               .arg(i)
                               .arg(i + 5));
            q.exec();
        }
        db.commit();
    }
    ~RecordDay()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("bench-record");
    }

    // The page's model of the day, selected.
    QSqlTableModel* open()
    {
        auto* model = new QSqlTableModel(nullptr, db);
        model->setEditStrategy(QSqlTableModel::OnManualSubmit);
        model->setTable("RECORD");
        model->setSort(0, Qt::DescendingOrder);
        model->select();
        return model;
    }

    ScratchDir dir;
    QSqlDatabase db;
};

RecordDay& day()
{
    static RecordDay d;
    return d;
}

void BM_RecordPageOpen(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlTableModel* model = day().open();
        benchmark::DoNotOptimize(model->rowCount());
        delete model;
    }
}
BENCHMARK(BM_RecordPageOpen)->Unit(benchmark::kMillisecond);

void BM_RecordPageStep(benchmark::State& state)
{
    QSqlTableModel* model = day().open();
    for (auto _ : state) {
        if (!model->canFetchMore()) {
            state.PauseTiming();
            delete model;
            model = day().open();
            state.ResumeTiming();
        }
        model->fetchMore();
        benchmark::DoNotOptimize(model->rowCount());
    }
    delete model;
}
BENCHMARK(BM_RecordPageStep)->Unit(benchmark::kMillisecond);

void BM_RecordDayWhole(benchmark::State& state)
{
    for (auto _ : state) {
        QSqlTableModel* model = day().open();
        while (model->canFetchMore())
            model->fetchMore();
        benchmark::DoNotOptimize(model->rowCount());
        delete model;
    }
}
BENCHMARK(BM_RecordDayWhole)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
