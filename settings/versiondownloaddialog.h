#ifndef VERSIONDOWNLOADDIALOG_H
#define VERSIONDOWNLOADDIALOG_H

#include "widgets/textfit.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include "settings/versionlibrary.h"

class QAbstractButton;
class QButtonGroup;
class ColorButton;

// The version library: the packages the update server offers, one column per folder of the
// server (three columns fit), seven package buttons to a page with "上一页" and "下一页" below
// each column. A package button asks, downloads the package while "下载中..." stays up, and says
// whether it is stored for the update at the next boot. The dialog installs and restarts nothing.
//
// Building the dialog crawls the server's listings (VersionLibrary, in a local event loop); the
// download and the archive of the application directory run on a thread of their own while the
// GUI thread waits in a local event loop, so the moulding cycle keeps running.
class VersionDownloadDialog : public QDialog, public PaintedTexts
{
    Q_OBJECT
public:
    // The texts it paints, as painted.
    QVector<TextFit::Painted> paintedTexts() const override;
    explicit VersionDownloadDialog(QWidget* parent);
    ~VersionDownloadDialog() override;

    // The version entry of the system settings page ("version Library"): disables `versionButton`,
    // builds a dialog over `window` into `holder` and runs it; when the update server did not
    // answer, the shared message box says "网络异常无法访问" instead. The button comes back when
    // the dialog or the message box is closed.
    static void openFromVersionEntry(QWidget* window, VersionDownloadDialog*& holder, QAbstractButton* versionButton);

    using QDialog::show;
    // Shows / hides the buttons of a group's current page.
    void show(int group);
    void vhide(int group);
    // Enables or disables the exit button and every package button (paging stays possible).
    void setEnable(bool enable);
    // Downloads and stores a package off the GUI thread; true when it is stored.
    bool downloadPackage(QString name);

    // The crawl's results: reachable, currentUrl, dirNames, packageInfos.
    VersionLibrary library;

    // Column g: its title (the folder's name, empty for packages outside every folder), the
    // button group of its packages (empty for a folder without any) and its paging pair g.
    QStringList columnTitles;
    QList<QButtonGroup*> packageGroups;
    QList<int> currentPage;
    QList<int> pageCount;
    QButtonGroup* lastPageGroup = nullptr;
    QButtonGroup* nextPageGroup = nullptr;
    ColorButton* exitButton = nullptr;

    static const int kPerPage = 7;

public slots:
    void slotToLastPage(int group);
    void slotToNextPage(int group);
    virtual void acceptDialog();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The download handler of a package button.
    void startDownload(const QString& name);
};

#endif // VERSIONDOWNLOADDIALOG_H
