/*
 * Connects the page's controls to the table. A slot passes the operator's pick to the table, which
 * applies its rules, and refresh then sets the step combo and the rows from the result, so the
 * controls hold no state of their own that has to be merged. Edits stay in the table until accept
 * copies them to the edit record.
 */
#include "settings/iowidget.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "settings/iocheckcombo.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/toolkitfont.h"
#include "widgets/warnbox.h"

#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

namespace {

const int kWidth = 1800;
const int kHeight = 950;

} // namespace

IOWidget::IOWidget(QWidget* parent) : QWidget(parent)
{
    // Centred in the settings window (which has the page's size).
    int left = 0, top = 0;
    // A parent of 1920 x 1080 gives the position (60, 65); a smaller parent gives 0 instead of a
    // negative offset.
    if (parent) {
        left = qMax(0, (parent->width() - kWidth) / 2);
        top = qMax(0, (parent->height() - kHeight) / 2);
    }
    setGeometry(left, top, kWidth, kHeight);

    steps = new ComboBox(this);
    steps->setGeometry(40, 30, 150, 40);
    steps->setFont(toolkitFont(32));
    steps->setItemHeight(40);

    for (int i = 0; i < IOCheckTable::kRows; ++i) {
        rows[i] = new IOCheckComBO(this, QString(), IOCheckTable::kColumns);
        rows[i]->move(30, 100 + 70 * i);
        rows[i]->rowIndex = i;
    }
    // Seven items stand for 2 to 8 steps, so item index + 2 is the step count.
    for (int text = 501; text <= 507; ++text)
        steps->addItem(gaLanStr[text][gLan]);
    TextFit::fitComboBox(steps);
    steps->setCurrentIndex(6);

    confirmBtn = new ColorButton(gaLanStr[121][gLan], this, 3);
    confirmBtn->setGeometry(1550, 855, 200, 75);
    resetBtn = new ColorButton(gaLanStr[497][gLan], this, 3);
    resetBtn->setGeometry(1320, 855, 200, 75);
    connect(confirmBtn, SIGNAL(clicked()), this, SLOT(accept()));
    connect(resetBtn, SIGNAL(clicked()), this, SLOT(reset()));
    // Connected after the first selection above, so that selection does not reach the table.
    connect(steps, SIGNAL(currentIndexChanged(int)), this, SLOT(SlotChangeDetectNum(int)));

    initIOWidget();
}

IOWidget* IOWidget::Find(QWidget* mainWindow)
{
    return mainWindow ? mainWindow->findChild<IOWidget*>() : nullptr;
}

void IOWidget::initIOWidget()
{
    if (gpWPara) {
        table.Load(*gpWPara);
    } else {
        qWarning("I/O check page built without a parameter record: it starts empty");
        // Fresh rows offer no trigger items yet; applying the default 8 steps fills them.
        table.ChangeDetectNum(table.stepCount - 2);
    }
    refresh();
    hide();
}

void IOWidget::refresh()
{
    {
        // Without the blocker, setting the combo would run SlotChangeDetectNum, which rebuilds the
        // table and calls refresh again.
        const QSignalBlocker block(steps);
        steps->setCurrentIndex(table.stepCount - 2);
    }
    // One pick can change triggers or boxes in other rows, so all rows are shown again.
    for (int i = 0; i < IOCheckTable::kRows; ++i) {
        rows[i]->setVisible(table.rows[i].visible);
        rows[i]->Refresh();
    }
}

void IOWidget::SlotChangeDetectNum(int index)
{
    // The table would take -1 as its lowest index and drop to 2 steps.
    if (index < 0)
        return;
    table.ChangeDetectNum(index);
    refresh();
}

void IOWidget::SlotClickCheckBox(int row, int column, int state)
{
    table.ClickBox(row, column, state != 0);
    refresh();
}

void IOWidget::SlotChangeTrigin(int row, int input)
{
    // Changes only the rows below; the input of `row` itself is not written here.
    table.ChangeTrigin(row, input);
    refresh();
}

void IOWidget::ResetOutput()
{
    table.ResetOutput();
    refresh();
}

void IOWidget::ResetIOName()
{
    for (IOCheckComBO* row : rows)
        row->resetName();
}

void IOWidget::reset()
{
    // Leaves the last column without an owner, so accept refuses until one is picked again.
    table.Reset();
    refresh();
}

void IOWidget::accept()
{
    // Checked before anything is written, so a refusal leaves the edit copy as it was and the page
    // open.
    if (!table.LastColumnOwned()) {
        qWarning("I/O check page: the last detection step owns no output; nothing stored");
        if (gpWarnBox) {
            gpWarnBox->setText(gaLanStr[512][gLan]);
            gpWarnBox->exec();
        }
        return;
    }
    if (gpWParaBak)
        table.Store(*gpWParaBak);
    else
        qWarning("I/O check page: no edit copy of the parameters; the table is not stored");
    // DoChangePage is looked up by name at run time; renaming that slot still compiles, but the
    // call then fails.
    hide();
    // The settings window shows its current page again.
    if (QWidget* settings = parentWidget())
        QMetaObject::invokeMethod(settings, "DoChangePage");
}

void IOWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (gpPixmapBG)
        painter.drawPixmap(rect(), *gpPixmapBG);
    painter.setPen(QColor(0, 255, 255));
    for (const TextFit::Painted& t : paintedTexts())
        TextFit::draw(painter, t);
}

QVector<TextFit::Painted> IOWidget::paintedTexts() const
{
    // paintEvent draws this same list, so text and position are set only here; at width 1800 the
    // title box starts at x = 650.
    return {TextFit::fit(gaLanStr[499][gLan], QRect((width() - 500) / 2, 20, 500, 50), toolkitFont(35),
                         Qt::AlignLeft | Qt::AlignVCenter)};
}
