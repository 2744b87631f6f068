/*
 * Presents the packages found on the update server in columns and lets the user fetch one. The
 * constructor first crawls the server, then turns the results into columns; the titles, button
 * groups, current pages and page counts are parallel lists sharing the column index. Paging hides
 * the current page's buttons, changes the page number and shows the new ones. A package button
 * leads through startDownload(), which asks, runs the download on a worker thread and reports the
 * result.
 */
#include "settings/versiondownloaddialog.h"

#include "app/globals.h"
#include "settings/v_selectbox.h"
#include "widgets/ccomp_dialogframe.h"
#include "widgets/colorbutton.h"
#include "widgets/toolkitfont.h"
#include "widgets/warnbox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <QTransform>

#include <cmath>

VersionDownloadDialog::VersionDownloadDialog(QWidget* parent)
    : QDialog(parent), library(VersionLibrary::configuredHost(), QDir::currentPath())
{
    // Everything below is built from the crawl's results, and openFromVersionEntry() reads
    // library.reachable as soon as the constructor returns.
    library.crawl();

    const bool wide = gShowW >= 1025;
    const QSize size = wide ? QSize(1280, 960) : QSize(700, 500);
    const QPoint origin(gShowW / 2 - size.width() / 2, gShowH / 2 - size.height() / 2);
    // A dialog is a window of its own: the main window's coordinates become screen positions.
    setGeometry(QRect(parent ? parent->mapToGlobal(origin) : origin, size));
    const int W = width();
    const int H = height();

    exitButton = new ColorButton(QStringLiteral("退出"), this, 3);
    exitButton->setGeometry(W - 155, 5, 150, 50);
    connect(exitButton, &QPushButton::clicked, this, &VersionDownloadDialog::acceptDialog);

    // One column per folder of the server, holding the packages found below that folder under
    // its own title (none: an empty column); packages outside every folder follow in untitled
    // columns of their own.
    QList<QStringList> columns;
    // Columns are added in the order of dirNames, so info.folder can be used directly as a column
    // index below.
    for (const QString& name : qAsConst(library.dirNames)) {
        columnTitles << name;
        columns << QStringList();
        update();
    }
    for (const stu_packageInfos& info : qAsConst(library.packageInfos)) {
        if (info.folder >= 0 && info.folder < library.dirNames.size()) {
            // Several listings may belong to one folder; their names are joined in its column.
            columns[info.folder] += info.names;
        } else {
            columnTitles << QString();
            columns << info.names;
        }
    }

    for (int g = 0; g < columns.size(); ++g) {
        auto* group = new QButtonGroup(this);
        const QStringList& names = columns.at(g);
        for (int i = 0; i < names.size(); ++i) {
            auto* button = new ColorButton(names.at(i), this, 3);
            // The id is the package's position in its column; show() and vhide() compute a page's
            // buttons from it.
            group->addButton(button, i);
            // Hidden explicitly, as child widgets would otherwise all appear together with the
            // dialog. show(g) below brings back the first page.
            button->hide();
            const QString name = names.at(i);
            connect(button, &QPushButton::clicked, this, [this, name] { startDownload(name); });
        }
        // Divided as double so that a started page counts: 15 names make 3 pages, none make 0.
        pageCount << int(std::ceil(names.size() / double(kPerPage)));
        currentPage << 0;
        packageGroups << group;
        // Comes after the three appends, because show() reads this column's group and current
        // page.
        show(g);
    }

    lastPageGroup = new QButtonGroup(this);
    nextPageGroup = new QButtonGroup(this);
    for (int i = 0; i < columns.size(); ++i) {
        auto* last = new ColorButton(QStringLiteral("上一页"), this, 3);
        // The two paging buttons lie evenly about the column's centre: in a width of 1280 their
        // centres are 106 and 320, the centre of the first column is 213.
        last->setGeometry(W / 12 + i * (W / 3) - 50, H - 100, 100, 50);
        last->setStyleSheet(QStringLiteral("background:transprent;"));
        lastPageGroup->addButton(last, i);
        auto* next = new ColorButton(QStringLiteral("下一页"), this, 3);
        next->setGeometry(W / 4 + i * (W / 3) - 50, H - 100, 100, 50);
        next->setStyleSheet(QStringLiteral("background:transprent;"));
        nextPageGroup->addButton(next, i);
    }
    // The id passed on is the column index given in addButton().
    connect(lastPageGroup, &QButtonGroup::idClicked, this, &VersionDownloadDialog::slotToLastPage);
    connect(nextPageGroup, &QButtonGroup::idClicked, this, &VersionDownloadDialog::slotToNextPage);

    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    CComp_DialogFrame::setDefaultWgt(this, QString());
}

VersionDownloadDialog::~VersionDownloadDialog() = default;

void VersionDownloadDialog::openFromVersionEntry(QWidget* window, VersionDownloadDialog*& holder,
                                                 QAbstractButton* versionButton)
{
    // Disabled before the dialog is built: the crawl's event loop still delivers clicks, and
    // another one would enter this function again.
    if (versionButton)
        versionButton->setEnabled(false);
    // The holder is the caller's own pointer. A dialog left in it is deleted here, and it is set
    // to null at the end so that it does not dangle.
    delete holder;
    holder = new VersionDownloadDialog(window);
    if (holder->library.reachable) {
        holder->exec();
    } else if (gpWarnBox) {
        gpWarnBox->setText(QStringLiteral("网络异常无法访问"));
        gpWarnBox->exec();
    } else {
        qWarning("update server not reachable (网络异常无法访问)");
    }
    // However the dialog or the message box was closed, the entry can be pressed again.
    delete holder;
    holder = nullptr;
    if (versionButton)
        versionButton->setEnabled(true);
}

void VersionDownloadDialog::show(int group)
{
    if (group < 0 || group >= packageGroups.size())
        return;
    const int W = width();
    // Page 1, for example, starts at id 7 and ends at id 13.
    const int first = currentPage.at(group) * kPerPage;
    for (int k = 0; k < kPerPage; ++k) {
        QAbstractButton* button = packageGroups.at(group)->button(first + k);
        // The ids have no gaps, so the first missing one is the end of a partly filled last page.
        if (!button)
            break;
        button->setGeometry(W / 6 + group * (W / 3) - 100, 180 + 80 * k, 200, 50);
        button->show();
    }
}

void VersionDownloadDialog::vhide(int group)
{
    if (group < 0 || group >= packageGroups.size())
        return;
    // Works on the current page, so it has to be called before currentPage changes; otherwise the
    // old buttons would stay visible.
    const int first = currentPage.at(group) * kPerPage;
    for (int k = 0; k < kPerPage; ++k) {
        QAbstractButton* button = packageGroups.at(group)->button(first + k);
        if (!button)
            break;
        button->hide();
    }
}

void VersionDownloadDialog::slotToLastPage(int group)
{
    if (group < 0 || group >= packageGroups.size())
        return;
    // On the first page the number stays at 0 and the same buttons are shown again.
    vhide(group);
    if (currentPage[group] != 0)
        --currentPage[group];
    show(group);
}

void VersionDownloadDialog::slotToNextPage(int group)
{
    if (group < 0 || group >= packageGroups.size())
        return;
    vhide(group);
    // With 3 pages this stops at page 2; an empty column has 0 pages and stays at 0.
    if (currentPage[group] + 1 < pageCount[group])
        ++currentPage[group];
    show(group);
}

void VersionDownloadDialog::setEnable(bool enable)
{
    exitButton->setEnabled(enable);
    // The groups also hold the buttons of hidden pages, so paging during a download does not bring
    // up one that can be pressed.
    for (QButtonGroup* group : qAsConst(packageGroups))
        for (QAbstractButton* button : group->buttons())
            button->setEnabled(enable);
}

void VersionDownloadDialog::acceptDialog()
{
    accept();
}

bool VersionDownloadDialog::downloadPackage(QString name)
{
    bool stored = false;
    // The worker writes to a local variable by reference, which is sound only because this
    // function does not return before the thread has ended.
    QThread* worker = QThread::create([this, name, &stored] { stored = library.downloadPackage(name); });
    QEventLoop loop;
    // The signal comes from the worker and is queued to the loop's thread, so it is not lost when
    // the download ends before exec() is entered.
    connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread really ends, and a QThread must not be deleted
    // while it still runs.
    worker->wait();
    delete worker;
    return stored;
}

void VersionDownloadDialog::startDownload(const QString& name)
{
    // Stays in force through the question, the download and the result, since their event loops go
    // on delivering clicks; a second download cannot be started meanwhile.
    setEnable(false);
    // 375 and 185 are half of the box's wide-screen size, 750 x 370.
    const int x = width() / 2 - 375;
    const int y = height() / 2 - 185;
    auto* ask = new v_SelectBox(x, y, this, 2);
    ask->setText(QStringLiteral("是否开始下载该版本?"));
    const int answer = ask->exec();
    delete ask;
    if (answer == QDialog::Accepted) {
        // Kind 0 has no button and is opened with show(), which returns at once so that the
        // download can start behind it.
        auto* note = new v_SelectBox(x, y, this, 0);
        note->setText(QStringLiteral("下载中..."));
        note->show();
        const bool stored = downloadPackage(name);
        auto* result = new v_SelectBox(x, y, this, 1);
        note->close();
        delete note;
        result->setText(stored ? QStringLiteral("下载成功\n重启后自动更新") : QStringLiteral("下载失败"));
        result->exec();
        delete result;
    }
    setEnable(true);
}

void VersionDownloadDialog::paintEvent(QPaintEvent*)
{
    const int W = width();
    const int H = height();
    QPainter painter(this);
    // A skin that is absent or empty is left out and the rest is still painted.
    if (gpPixmapBG && !gpPixmapBG->isNull())
        painter.drawPixmap(rect(), *gpPixmapBG);
    if (gpPixmapTitle && !gpPixmapTitle->isNull())
        painter.drawPixmap(QRect(0, 0, W, 60), *gpPixmapTitle);
    // The order matters: entry 0 is the dialog's title in cyan, the entries from 1 on are the
    // column titles in yellow.
    const QVector<TextFit::Painted> texts = paintedTexts();
    painter.setPen(QColor(0, 255, 255));
    TextFit::draw(painter, texts[0]);
    if (columnTitles.size() > 1 && gpPixmapLine && !gpPixmapLine->isNull()) {
        // The line image is turned upright to stand between columns; drawing from i = 1 leaves the
        // first column without one at its left.
        const QPixmap line = gpPixmapLine->transformed(QTransform().rotate(90), Qt::SmoothTransformation);
        for (int i = 1; i < columnTitles.size(); ++i)
            painter.drawPixmap(QRect(i * (W / 3), 170, 10, H - 260), line);
    }
    painter.setPen(QColor(255, 255, 0));
    for (int i = 1; i < texts.size(); ++i)
        TextFit::draw(painter, texts[i]);
}

QVector<TextFit::Painted> VersionDownloadDialog::paintedTexts() const
{
    const int W = width();
    QVector<TextFit::Painted> texts{TextFit::fit(QStringLiteral("版本库"), QRect(0, 0, W, 60), toolkitFont(32), Qt::AlignCenter)};
    for (int i = 0; i < columnTitles.size(); ++i)
        texts.append(TextFit::fit(columnTitles.at(i), QRect(W / 6 + i * (W / 3) - 100, 100, 200, 50), toolkitFont(32),
                                  Qt::AlignCenter));
    return texts;
}
