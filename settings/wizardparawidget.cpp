// The settings window: construction from the field table, filling from the edit copy, page
// selection with its login guards, and painting.

#include "settings/wizardparawidget.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "settings/iowidget.h"
#include "settings/settingsfields.h"
#include "settings/settingshost.h"
#include "widgets/checkbox.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/edit.h"
#include "widgets/editbox.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/textfit.h"
#include "widgets/toolkitfont.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QSqlTableModel>
#include <QTableView>
#include <QTimer>

using namespace SettingsFields;

namespace {

constexpr int kWidth = 1800;
constexpr int kHeight = 950;
constexpr int kMiddle = kWidth / 2;
// The record list and table start at 50 and are 795 high, so they end exactly here; the bar's
// buttons, 90 high, end at 935, inside the height of 950.
constexpr int kBarY = 845;
const char* const kFamily = "wqy-microhei";

// Where the widgets of a page column start and how far apart their rows are.
struct ColumnPlace {
    int x;
    int y;
    int step;
    int width;
};

// Gives the start and row distance for check boxes; buildFields adds step times the row counter.
// The third row of the camera page lies at 140 + 54 * 2 = 248. Any column other than Right starts
// at 930.
ColumnPlace checkColumn(Page page, Column column)
{
    const int x = column == Right ? 1400 : 930;
    const int width = column == Right ? 380 : 460;
    switch (page) {
    case SystemPage:
        return {x, 115, 60, 620};
    case CameraPage:
        return {x, 140, 54, width};
    case IOPage:
        return {x, 60, 60, width};
    default:
        return {x, 185, 55, width};
    }
}

// Rows of the full-width value boxes of the system and camera pages (under their headings).
int boxRow(Page page, int k)
{
    // The two larger steps, 175 to 290 and 290 to 405, leave room for the headings painted at 235
    // and 350. The index stops at 4, so the system page has places for five boxes; other pages run
    // on evenly: 140, 200, 260.
    static const int system[] = {115, 175, 290, 405, 465};
    return page == SystemPage ? system[qMin(k, 4)] : 140 + 60 * k;
}

void hideKeypads()
{
    if (gpNumPad)
        gpNumPad->HideUpdate();
    if (gpNumCharPad)
        gpNumCharPad->HideUpdate();
}

} // namespace

QFont WizardParaWidget::QFont_Pix(const QString& family, int pixelSize)
{
    toolkitFont(pixelSize); // the toolkit's family name is known from here on
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

// The build steps come first because the closing DoChangePage hides the fields, the advanced
// widgets and the record page without null checks. ParaGroupUpdateList likewise needs groupList
// built and groupDir set.
WizardParaWidget::WizardParaWidget(SettingsHost* host, QWidget* parent) : QWidget(parent), window(host)
{
    // In the middle of the screen.
    setGeometry(gShowW / 2 - kWidth / 2, gShowH / 2 - kHeight / 2, kWidth, kHeight);
    // The font of the choice lists.
    comboFont = QFont_Pix(kFamily, 25);
    // The fields, the advanced blocks and the record page.
    buildFields();
    buildAdvancedBlocks();
    buildRecordPage();
    // The page bar and Confirm.
    const char* const barSlots[kPageBarButtons] = {SLOT(SlotToCommon()), SLOT(SlotToCamera()), SLOT(SlotToNetwork()),
                                                   SLOT(SlotToIO()),     SLOT(SlotToAdvance()), SLOT(accept())};
    for (int k = 0; k < kPageBarButtons; ++k) {
        pageBar[k] = new ColorButton(gaLanStr[kPageBarTexts[k]][gLan], this, 3);
        // Buttons 210 wide stand 300 apart: the sixth starts at 45 + 300 * 5 = 1545 and ends at
        // 1755.
        pageBar[k]->setGeometry(45 + 300 * k, kBarY, 210, 90);
        connect(pageBar[k], SIGNAL(clicked()), this, barSlots[k]);
    }
    autoExposeTimer = new QTimer(this);
    connect(autoExposeTimer, SIGNAL(timeout()), this, SLOT(SlotAutoExposeTimeTimeout()));
    // The connection of the archived record days.
    dbList = QSqlDatabase::contains("dbList") ? QSqlDatabase::database("dbList", false)
                                              : QSqlDatabase::addDatabase("QSQLITE", "dbList");
    // The I/O check page, hidden until SlotShowIOWidget shows it.
    ioPage = new IOWidget(this);
    // The first page, in the full look.
    currentPage = 0;
    simpleDisplay = 0;
    // The parameter groups' folder and list.
    groupDir = QDir("./paraGroup");
    // A folder that cannot be made is only reported: listing a missing directory yields no
    // entries, so the group list just stays empty.
    if (!groupDir.exists() && !QDir().mkpath(groupDir.path()))
        qWarning("folder %s cannot be created", qUtf8Printable(groupDir.path()));
    ParaGroupUpdateList();
    DoChangePage();
}

WizardParaWidget::~WizardParaWidget() = default;

// Makes one widget per table entry and stores it at the same index in fields. WizardParaInit,
// fieldShown and the lookups rely on that alignment, and WizardParaInit also casts by the entry's
// kind without checking. Positions come from counters advanced in table order, so moving an entry
// in the table can move widgets on the screen.
void WizardParaWidget::buildFields()
{
    const QVector<Field>& t = table();
    fields.resize(t.size());
    int boxes[6] = {};    // full-width boxes placed per page
    int compacts[6] = {}; // compact boxes placed per page
    int rows[6][4] = {};  // widgets placed per page and column
    for (int i = 0; i < t.size(); ++i) {
        const Field& f = t[i];
        const QString label = f.text > 0 ? gaLanStr[f.text][gLan] : QString();
        QWidget* w = nullptr;
        // Checks, combos and buttons of one page and column share this counter, though some fixed
        // places below leave it unchanged.
        int& row = rows[f.page][f.column];
        switch (f.kind) {
        case Box:
        case CompactBox: {
            const QString unit = f.unit > 0 ? gaLanStr[f.unit][gLan] : QString();
            EditBox* b = new EditBox(f.minimum, f.maximum, this, label, unit, f.scale == 1 ? 0 : 2, f.scale);
            if (f.flags & Use0)
                b->setUse0(true);
            if (f.kind == CompactBox) {
                b->setSampleMode();
                // Two compact boxes stand side by side: on the advanced page k = 3 gives x 30 +
                // 450 = 480 and y 330 + 60 = 390.
                const int k = compacts[f.page]++;
                const int y0 = f.page == AdvancedPage ? 330 : 58;
                b->move(30 + 450 * (k % 2), y0 + 60 * (k / 2));
            } else {
                b->move(30, boxRow(f.page, boxes[f.page]++));
            }
            TextFit::fitLabel(b->captionLabel());
            if (f.slot)
                connect(b, SIGNAL(valueChanged(int)), this, f.slot);
            w = b;
            break;
        }
        case Check: {
            CheckBox* c = new CheckBox(this, label);
            const ColumnPlace place = checkColumn(f.page, f.column);
            c->move(place.x, place.y + place.step * row++);
            TextFit::fitButtonText(c, label, place.width, place.step - 2);
            // stateChanged also answers changes made by code, which is why WizardParaInit blocks
            // the signals of this one field while filling it.
            if (f.slot)
                connect(c, f.store == 170 ? SIGNAL(stateChanged(int)) : SIGNAL(clicked()), this, f.slot);
            w = c;
            break;
        }
        case Combo: {
            ComboBox* c = new ComboBox(this);
            c->setFont(comboFont);
            c->setItemHeight(50);
            if (f.store == LanguageStore) {
                // Each language is named by its own column of text 317, and the item's index
                // equals its gLan value, which WizardParaInit selects directly.
                for (int lan = 0; lan < 4; ++lan)
                    c->addItem(gaLanStr[317][lan]);
            } else if (f.flags & PortItems) {
                for (int n = 1; n <= 8; ++n)
                    c->addItem(QString("  COM%1").arg(n));
            } else {
                // The parameter holds the item's index, so the order of the items in the table
                // fixes what a stored value means.
                for (int item : f.items)
                    c->addItem(gaLanStr[item][gLan]);
            }
            if (f.page == IOPage && f.column == Left) {
                // Beside its painted label.
                c->setGeometry(480, 300 + 60 * row++, 300, 50);
            } else if (f.page == IOPage) {
                // The counter is taken less one here: a combo that follows one check box has row 1
                // and lands at 140, the next one at 210.
                c->setGeometry(1400, 140 + 70 * (row++ - 1), 330, 55);
            } else {
                c->setGeometry(1560, 195, 210, 60);
            }
            // Connected after the items are in: adding the first item moves the index from -1 to
            // 0, and the slot would otherwise run while later fields are still null.
            if (f.slot)
                connect(c, SIGNAL(currentIndexChanged(int)), this, f.slot);
            w = c;
            break;
        }
        case Button: {
            ColorButton* b = new ColorButton(label, this, 3);
            if (f.page == CameraPage) {
                b->setGeometry(930 + 172 * row++, 58, 160, 58);
            } else if (f.page == SystemPage) {
                b->setGeometry(1560, f.text == 172 ? 115 : 275, 210, 60);
            } else {
                const int k = row++;
                // Four buttons to a row: k = 5 gives x 30 + 215 = 245 and y 700 + 72 = 772.
                b->setGeometry(30 + 215 * (k % 4), 700 + 72 * (k / 4), 200, 64);
            }
            // The slot is not tested here as it is for the other kinds, so a button's table entry
            // must name one. The ClickedBool flag must match the slot's signature, since a
            // string-based connect is checked only at run time.
            connect(b, (f.flags & ClickedBool) ? SIGNAL(clicked(bool)) : SIGNAL(clicked()), this, f.slot);
            w = b;
            break;
        }
        }
        fields[i] = w;
    }

    // The machine types that share one parameter set name the check box after the moulds.
    if (gpWPara && (gpWPara->machineType == 1 || gpWPara->machineType == 2)) {
        // Only the caption on the screen changes; lookups go on finding this box under text 177.
        if (CheckBox* same = check(177)) {
            TextFit::fitButtonText(same, gaLanStr[514][gLan], same->width(), same->height());
        }
    }
}

void WizardParaWidget::buildAdvancedBlocks()
{
    // Parameter groups: name entry and Backup, the group list with Restore and Delete.
    groupNameEdit = new Edit(Edit::CharPad | Edit::InParent, this, 0);
    groupNameEdit->setGeometry(30, 130, 300, 60);
    groupNameEdit->setFont(comboFont);
    groupList = new ComboBox(this);
    groupList->setFont(comboFont);
    groupList->setItemHeight(60);
    groupList->setGeometry(30, 215, 300, 60);
    connect(groupList, SIGNAL(currentIndexChanged(int)), this, SLOT(SlotParaGroupChange(int)));
    const struct {
        int text;
        int x;
        int y;
        const char* slot;
    } groupButtons[] = {{182, 350, 130, SLOT(SlotParaGroupBackup())},
                        {183, 350, 215, SLOT(SlotParaGroupRestore())},
                        {184, 530, 215, SLOT(SlotParaGroupDelete())}};
    // These widgets have no table entry, so fieldShown never sees them; DoChangePage shows and
    // hides them through this list. A widget added to the block but not to the list would stay out
    // of the page switching.
    advancedExtras << groupNameEdit << groupList;
    for (const auto& g : groupButtons) {
        ColorButton* b = new ColorButton(gaLanStr[g.text][gLan], this, 3);
        b->setGeometry(g.x, g.y, 160, 60);
        connect(b, SIGNAL(clicked()), this, g.slot);
        advancedExtras << b;
    }

    // Password row: "New", "Confirm" and Change PWD.
    const int entryWidth = gLan == 3 ? 195 : 250;
    // Both layouts put the change button at the same place: 1130 + 2 * 195 + 110 and 1020 + 2 *
    // 250 + 110 are both 1630. The gap of 100 between the entries holds the second painted label.
    const int x0 = gLan == 3 ? 1130 : 1020;
    newPasswordEdit = new Edit(Edit::NumPad | Edit::InParent, this, 0);
    confirmPasswordEdit = new Edit(Edit::NumPad | Edit::InParent, this, 0);
    newPasswordEdit->setGeometry(x0, 115, entryWidth, 50);
    confirmPasswordEdit->setGeometry(x0 + entryWidth + 100, 115, entryWidth, 50);
    for (Edit* e : {newPasswordEdit, confirmPasswordEdit}) {
        e->setEchoMode(QLineEdit::Password);
        e->setFont(comboFont);
    }
    ColorButton* change = new ColorButton(gaLanStr[171][gLan], this, 3);
    change->setGeometry(x0 + 2 * entryWidth + 110, 115, 150, 50);
    connect(change, SIGNAL(clicked()), this, SLOT(ChangePwd()));
    advancedExtras << newPasswordEdit << confirmPasswordEdit << change;
}

void WizardParaWidget::buildRecordPage()
{
    recordList = new QListWidget(this);
    recordList->setGeometry(5, 50, 200, 795);
    recordList->setFont(QFont_Pix(kFamily, 25));
    connect(recordList, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(UpdateRecord(QListWidgetItem*)));
    recordTable = new QTableView(this);
    recordTable->setGeometry(205, 50, 1600, 795);
    // The entries are for reading; otherwise a double click could open an editor in a cell.
    recordTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    recordTable->setFont(QFont_Pix(kFamily, 25));
    recordTable->setStyleSheet(
        "QScrollBar:vertical{width:30px;background:transparent;background-color:rgb(246, 248, 248);"
        "margin:2px,2px,2px,2px;padding-top:30px;padding-bottom:30px;}QScrollBar::handle{background:lightgray; "
        "border:2px solid transparent; border-radius:5px;}");
    // An entry longer than its cell ends in "…"; a press on its row shows it whole.
    recordTable->setWordWrap(true);
    connect(recordTable, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            showWholeEntry(index.row());
    });
}

// ---- field lookup ----

QWidget* WizardParaWidget::field(int text) const
{
    // The lookup gives a negative index for a text the table does not hold, which becomes null
    // here.
    const int i = findByText(text);
    return i >= 0 ? fields[i] : nullptr;
}

EditBox* WizardParaWidget::box(int text) const
{
    // The cast passes null on and also gives null for a field of another kind, so callers cover
    // both cases with one test.
    return qobject_cast<EditBox*>(field(text));
}

CheckBox* WizardParaWidget::check(int text) const
{
    return qobject_cast<CheckBox*>(field(text));
}

ColorButton* WizardParaWidget::button(int text) const
{
    return qobject_cast<ColorButton*>(field(text));
}

// Searches by storage number, not by caption number as field does. The two must not be mixed:
// box(167) and comboAt(167) name different fields.
ComboBox* WizardParaWidget::comboAt(int store) const
{
    const int i = findByStore(store);
    return i >= 0 ? qobject_cast<ComboBox*>(fields[i]) : nullptr;
}

void WizardParaWidget::ResetReCheck1Text(const QString& text)
{
    if (EditBox* b = box(167)) {
        b->setText(text);
        // The caption is fitted again because the new text may need a different size from the one
        // fitted when the box was built.
        TextFit::fitLabel(b->captionLabel());
    }
}

// ---- filling ----

void WizardParaWidget::showEvent(QShowEvent* event)
{
    // Every show fills the widgets afresh from the edit copy, so whatever an earlier visit left in
    // them does not last.
    WizardParaInit();
    QWidget::showEvent(event);
}

// Going back to page 0 while hidden means the next show starts there, and a page behind the
// service check has to pass it again.
void WizardParaWidget::hideEvent(QHideEvent* event)
{
    hideKeypads();
    currentPage = 0;
    DoChangePage();
    QWidget::hideEvent(event);
}

void WizardParaWidget::WizardParaInit()
{
    // The grid of all cameras gives way to the first camera.
    if (window->cycleState().currentCamera == numCamera) {
        // A current camera equal to numCamera means the grid: with 4 cameras the real ones are 0
        // to 3 and 4 is the grid. pageCamera is used below as an offset into the parameters, so it
        // has to be a real camera.
        window->machine().showCamera(0);
        window->ChangeCammer();
    }
    // The camera page shows the current camera.
    pageCamera = window->cycleState().currentCamera;
    simpleDisplay = 0;
    // Without an edit copy the widgets keep their contents and the page stays as DoChangePage last
    // set it.
    if (!gpWParaBak)
        return;
    const WizardPara& p = *gpWParaBak;

    // Setting a value box emits valueChanged: the camera boxes send their values once.
    const QVector<Field>& t = table();
    for (int i = 0; i < t.size(); ++i) {
        const Field& f = t[i];
        // Per-camera parameters lie in consecutive places: a field with store 20 on the third
        // camera, pageCamera 2, uses index 22.
        const int index = f.store + ((f.flags & PerCamera) ? pageCamera : 0);
        switch (f.kind) {
        case Box:
        case CompactBox:
            fillBox(static_cast<EditBox*>(fields[i]), index);
            break;
        case Check: {
            CheckBox* c = static_cast<CheckBox*>(fields[i]);
            // Filling is no change of the operator's: automatic shading is set without its
            // setter, which would restart every camera and mark the shading as switched off.
            const QSignalBlocker block(f.store == 170 ? c : nullptr);
            // The raw-frames choice lives in the cycle state and not in the parameters, so it is
            // sorted out before p is read. An Inverted field is clear only at -1: a stored 0 ticks
            // it, while 0 clears a plain one.
            if (f.store == RawFramesStore)
                c->setChecked(window->cycleState().saveRawFrames);
            else if (f.flags & Inverted)
                c->setChecked(p[index] != -1);
            else
                c->setChecked(p[index] != 0);
            break;
        }
        case Combo: {
            ComboBox* c = static_cast<ComboBox*>(fields[i]);
            c->setCurrentIndex(f.store == LanguageStore ? gLan : p[index]);
            // Called directly because setCurrentIndex emits nothing when the index stays the same,
            // and the mould list's visibility must be settled in that case too.
            if (f.store == 167)
                SlotChangeSysFun(c->currentIndex());
            break;
        }
        case Button:
            break;
        }
    }

    // Group block and password row.
    groupNameEdit->clear();
    groupList->setCurrentIndex(0);
    if (CheckBox* password = check(170))
        password->setValue(p.isPswUsed);
    newPasswordEdit->clear();
    confirmPasswordEdit->clear();
    // Cleared a second time because selecting entry 0 above may have copied that group's name in
    // through SlotParaGroupChange.
    groupNameEdit->clear();
    if (gpWPara)
        groupList->setCurrentIndex(gpWPara->paraGroup);
    // The current page shows.
    DoChangePage();
}

// Fills one box without letting the fill alter the edit copy. setValue can run slots that write to
// the copy, so the value read beforehand is put back afterwards. filledValues notes what the box
// itself reports after filling, which need not equal the stored number.
void WizardParaWidget::fillBox(EditBox* box, int index)
{
    WizardPara& p = *gpWParaBak;
    const int stored = p[index];
    box->setValue(stored);
    p[index] = stored;
    filledValues[box] = box->value();
}

// ---- pages ----

bool WizardParaWidget::fieldShown(int index) const
{
    const Field& f = table()[index];
    if (f.page != currentPage)
        return false;
    // The rules read the live check boxes and combos, not the parameters, so the widgets must be
    // filled before DoChangePage asks.
    switch (f.show) {
    case Always:
        return true;
    case Factory: {
        const CheckBox* factory = check(254);
        return factory && factory->isChecked();
    }
    case NotAll: {
        const CheckBox* all = check(200);
        // A missing box counts as unticked and the field shows; for Factory above, a missing box
        // hides it.
        return !(all && all->isChecked());
    }
    case MouldSelection: {
        const ComboBox* type = comboAt(167);
        return type && (type->currentIndex() == 1 || type->currentIndex() == 2);
    }
    }
    return false;
}

// Hides everything and then shows what the current page needs, so it must run again after
// currentPage or a box that a show rule reads has changed. While the window itself is hidden, show
// only marks the children to appear with it, which lets the constructor and hideEvent call this
// too.
void WizardParaWidget::DoChangePage()
{
    // Keypads and every field hidden.
    hideKeypads();
    for (QWidget* w : fields)
        w->hide();
    for (QWidget* w : advancedExtras)
        w->hide();
    recordList->hide();
    recordTable->hide();
    // The page bar.
    for (ColorButton* b : pageBar)
        b->show();
    // The fields of the page.
    for (int i = 0; i < fields.size(); ++i)
        if (fieldShown(i))
            fields[i]->show();
    if (currentPage == AdvancedPage)
        for (QWidget* w : advancedExtras)
            w->show();
    if (currentPage == RecordPage) {
        recordList->show();
        recordTable->show();
    }
    // Repainted with the page's headings.
    update();
}

// Pressing the button of the page already open ends before the service check, so nobody is asked
// again. When the check is refused, currentPage is untouched and the old page stays in view.
void WizardParaWidget::selectPage(int page, bool needsService)
{
    if (currentPage == page)
        return;
    if (needsService && !window->CheckRoot())
        return;
    currentPage = page;
    DoChangePage();
}

void WizardParaWidget::SlotToCommon()
{
    selectPage(SystemPage, false);
}

void WizardParaWidget::SlotToCamera()
{
    selectPage(CameraPage, false);
}

void WizardParaWidget::SlotToIO()
{
    selectPage(IOPage, true);
}

void WizardParaWidget::SlotToAdvance()
{
    selectPage(AdvancedPage, true);
}

void WizardParaWidget::SlotChangeSysFun(int index)
{
    // The page test matters during filling, when this runs with another page current: index 1
    // there must not bring up a list that belongs to the I/O page.
    if (ComboBox* mould = comboAt(168))
        mould->setVisible((index == 1 || index == 2) && currentPage == IOPage);
}

void WizardParaWidget::ParaGroupUpdateList()
{
    // Clearing and adding items change the current index; unblocked, SlotParaGroupChange would
    // overwrite the name typed into the edit.
    const QSignalBlocker block(groupList);
    groupList->clear();
    // Entries are sorted by name and "default" is left out, so list positions differ from folder
    // positions: of a, default and m, the last has index 1.
    for (const QString& name : groupDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (name != QLatin1String("default"))
            groupList->addItem(name);
}

void WizardParaWidget::SlotParaGroupChange(int)
{
    // An empty list has an empty current text, so the edit is emptied as well.
    groupNameEdit->setText(groupList->currentText());
}

// ---- painting ----

void WizardParaWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

bool WizardParaWidget::cameraLook() const
{
    // The simple display gives every page but the system page the camera look; on the system page
    // it leaves the headings and title in place.
    return currentPage == CameraPage || (simpleDisplay && currentPage != SystemPage);
}

// Gathers the texts without drawing them, so that paintEvent and other callers get the same fitted
// result. It reads the live check boxes and entry positions, so the list holds only for the
// present state of the widgets.
QVector<TextFit::Painted> WizardParaWidget::paintedTexts() const
{
    const int W = width();
    const QColor cyan(0, 255, 255);
    QVector<TextFit::Painted> texts;
    auto add = [&](const QString& text, QRect rect, int px, QColor colour) {
        texts.append(TextFit::fit(text, rect, QFont_Pix(kFamily, px), Qt::AlignLeft | Qt::AlignVCenter, colour));
    };
    // As wide as the half of the window, so that long headings are not cut.
    auto heading = [&](int text, int x, int y) { add(gaLanStr[text][gLan], QRect(x, y, kMiddle - 60, 50), 30, cyan); };
    auto yellow = [&](int text, int x, int y, int px) { add(gaLanStr[text][gLan], QRect(x, y, 440, 50), px, Qt::yellow); };

    // Headings of the page.
    int title = pageTitle(currentPage);
    if (cameraLook()) {
        title = pageTitle(CameraPage);
        // pageCamera counts from 0, the operator from 1.
        add(gaLanStr[221][gLan].arg(pageCamera + 1), QRect(30, 60, 300, 50), 30, cyan);
        add(gaLanStr[214][gLan], QRect(485, 60, 300, 50), 25, Qt::green);
        // The simple display shows the picture behind and nothing more.
        if (simpleDisplay)
            return texts;
    } else if (currentPage == SystemPage) {
        heading(219, 30, 60);
        heading(222, 30, 235);
        // This heading comes and goes with the fields whose rule is NotAll; paintLines makes the
        // same test for the line beneath it.
        const CheckBox* all = check(200);
        if (!(all && all->isChecked()))
            heading(333, 30, 350);
        heading(228, W / 2 + 30, 60);
    } else if (currentPage == IOPage) {
        // The labels start at 300 and step by 60 to match the left-hand combos placed in
        // buildFields; the third row of both is at 420.
        yellow(203, 30, 300, 28);
        yellow(334, 30, 360, 28);
        const CheckBox* factory = check(254);
        if (factory && factory->isChecked()) {
            const int labels[] = {273, 274, 275, 281};
            for (int k = 0; k < 4; ++k)
                yellow(labels[k], 30, 420 + 60 * k, 28);
        }
    } else if (currentPage == AdvancedPage) {
        add(gaLanStr[261][gLan], QRect(30, 60, 300, 50), 30, cyan);
        heading(225, W / 2 + 30, 60);
        // Each label ends where its entry begins.
        const int second = gLan == 3 ? 420 : 350;
        const Edit* entries[2] = {newPasswordEdit, confirmPasswordEdit};
        for (int k = 0; k < 2; ++k) {
            // With W = 1800 and gLan other than 3, the labels start at 930 and 1280 and the
            // entries at 1020 and 1370, so each label is 86 wide.
            const int x = W / 2 + 30 + k * second;
            add(gaLanStr[k == 0 ? 226 : 227][gLan], QRect(x, 117, entries[k]->x() - x - 4, 50), 25, Qt::yellow);
        }
    }

    // Title bar with the page title and the version.
    if (title > 0)
        texts.append(TextFit::fit(gaLanStr[title][gLan], QRect(0, 0, W, 50), QFont_Pix(kFamily, 30), Qt::AlignCenter, cyan));
    add(QStringLiteral("V") + QString::fromLatin1(kMouldmonVersion), QRect(W - 235, 0, 235, 50), 32, Qt::yellow);
    return texts;
}

void WizardParaWidget::paintLines(QPainter& p) const
{
    if (!gpPixmapLine)
        return;
    const int W = width();
    // Takes both edges instead of a width: from 30 to 900 the picture is stretched to 870 by 5.
    auto line = [&](int left, int y, int right) { p.drawPixmap(QRect(left, y, right - left, 5), *gpPixmapLine); };
    if (cameraLook()) {
        line(30, 123, kMiddle);
    } else if (currentPage == SystemPage) {
        // Under each heading, across its half of the window.
        line(30, 110, kMiddle);
        line(30, 285, kMiddle);
        const CheckBox* all = check(200);
        if (!(all && all->isChecked()))
            line(30, 400, kMiddle);
        line(kMiddle + 30, 110, W);
    } else if (currentPage == AdvancedPage) {
        line(30, 110, kMiddle);
        line(30, 310, kMiddle);
        // The password entries end at 115 + 50 = 165, so this line runs just below them.
        line(W / 2 + 30, 172, W);
    }
}

void WizardParaWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = width();
    // The background, unless in the simple look.
    if (!simpleDisplay && gpPixmapBG)
        p.drawPixmap(rect(), *gpPixmapBG);
    // Drawn after the background, which would otherwise cover the lines.
    paintLines(p);
    // The simple display shows the picture behind and nothing more: no title bar.
    const bool titleBar = !(simpleDisplay && cameraLook());
    if (titleBar && gpPixmapTitle)
        p.drawPixmap(QRect(0, 0, W, 50), *gpPixmapTitle);
    // The texts come last so that the title and version lie on top of the title bar's picture.
    for (const TextFit::Painted& t : paintedTexts())
        TextFit::draw(p, t);
}
