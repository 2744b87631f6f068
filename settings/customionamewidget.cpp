/*
 * Builds and runs the page on which terminals get their signal names. The combos are only a
 * working copy: init fills them from the current names, and accept writes them back and returns to
 * the settings window. inputNameIndex and outputNameIndex decide which arrays both of them use,
 * those of the I/O check page or the page's own, so the rest of the code need not know whether
 * that page exists.
 */
#include "settings/customionamewidget.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "settings/iochecktable.h"
#include "settings/iowidget.h"
#include "settings/terminalnames.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/toolkitfont.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace {

QLabel* terminalLabel(QWidget* parent, const QString& text)
{
    QLabel* label = new QLabel(text, parent);
    label->setFixedSize(180, 60);
    label->setFont(toolkitFont(30));
    label->setAlignment(Qt::AlignCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::yellow);
    label->setPalette(pal);
    return label;
}

ComboBox* nameCombo(QWidget* parent, int names, QString (*name)(int))
{
    ComboBox* combo = new ComboBox(parent);
    combo->setFixedSize(180, 60);
    combo->setFont(toolkitFont(30));
    // Items are added in index order, so a combo's row is the signal name's index and can be
    // stored as it is.
    for (int row = 0; row < names; ++row)
        combo->addItem(name(row));
    return combo;
}

int nameRow(int value, int rows)
{
    // An index outside the list falls back to the first name: with 14 rows, 13 stays 13, while 14
    // and -1 become 0.
    return (value >= 0 && value < rows) ? value : 0;
}

} // namespace

CustomIONameWidget::CustomIONameWidget(QWidget* parent) : QWidget(parent)
{
    setWindowFlags(Qt::CustomizeWindowHint);

    grid = new QGridLayout(this);
    grid->setSpacing(10);
    // Keeps the page at the size its layout asks for, the size showEvent centres it by.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    for (int k = 0; k < 8; ++k) {
        inputLabels[k] = terminalLabel(this, InputTerminalName(k));
        inputCombos[k] = nameCombo(this, IOCheckTable::kInputNames, InputSignalName);
        outputLabels[k] = terminalLabel(this, OutputTerminalName(k));
        outputCombos[k] = nameCombo(this, IOCheckTable::kOutputNames, OutputSignalName);
        // Terminal k has column k: input label and combo in rows 0 and 1, output label and combo
        // in rows 2 and 3.
        grid->addWidget(inputLabels[k], 0, k);
        grid->addWidget(inputCombos[k], 1, k);
        grid->addWidget(outputLabels[k], 2, k);
        grid->addWidget(outputCombos[k], 3, k);
    }
    confirm = new ColorButton(gaLanStr[121][gLan], this, 3);
    confirm->setFixedSize(180, 70);
    grid->addWidget(confirm, 4, 7);
    connect(confirm, SIGNAL(clicked()), this, SLOT(accept()));

    // Copied once, here: later changes of the live record do not reach these arrays.
    if (gpWPara) {
        for (int k = 0; k < 8; ++k) {
            ownInputNames[k] = nameRow(gpWPara->inNameIdx[k], IOCheckTable::kInputNames);
            ownOutputNames[k] = nameRow(gpWPara->outNameIdx[k], IOCheckTable::kOutputNames);
        }
    }
    SetIOWidget(IOWidget::Find(parent));
    show();
}

void CustomIONameWidget::SetIOWidget(IOWidget* page)
{
    ioPage = page;
    settingsWindow = page ? page->parentWidget() : nullptr;
}

int* CustomIONameWidget::inputNameIndex()
{
    // Asked for at each use rather than kept, because SetIOWidget can change the page. The pointer
    // leads to the real array, so accept's writes through it change the names themselves.
    return ioPage ? ioPage->table.inputNameIndex : ownInputNames;
}

int* CustomIONameWidget::outputNameIndex()
{
    return ioPage ? ioPage->table.outputNameIndex : ownOutputNames;
}

void CustomIONameWidget::init()
{
    const int* in = inputNameIndex();
    const int* out = outputNameIndex();
    for (int k = 0; k < 8; ++k) {
        inputCombos[k]->setCurrentIndex(nameRow(in[k], IOCheckTable::kInputNames));
        outputCombos[k]->setCurrentIndex(nameRow(out[k], IOCheckTable::kOutputNames));
    }
}

void CustomIONameWidget::accept()
{
    int* in = inputNameIndex();
    int* out = outputNameIndex();
    for (int k = 0; k < 8; ++k) {
        // A combo with nothing selected reports -1, which is stored as 0, the first name.
        in[k] = qMax(0, inputCombos[k]->currentIndex());
        out[k] = qMax(0, outputCombos[k]->currentIndex());
        if (gpWParaBak) {
            gpWParaBak->inNameIdx[k] = in[k];
            gpWParaBak->outNameIdx[k] = out[k];
        }
    }
    if (!gpWParaBak)
        qWarning("terminal-name page: no edit copy of the parameters; the names are not stored");
    hide();
    // Called after the loop, when the new names are already in the page's table.
    if (ioPage)
        ioPage->ResetIOName();
    if (settingsWindow)
        settingsWindow->show();
}

void CustomIONameWidget::showEvent(QShowEvent* event)
{
    if (QWidget* window = parentWidget())
        move((window->width() - width()) / 2, (window->height() - height()) / 2);
    QWidget::showEvent(event);
}

void CustomIONameWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background is stretched to the whole page; without a pixmap nothing is painted here.
    if (gpPixmapBG)
        painter.drawPixmap(rect(), *gpPixmapBG);
}
