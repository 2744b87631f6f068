/*
 * Keeps 41 keys in one array: ids 0 to 36 type characters, the last four control the keyboard. A
 * typed character is read from the key's own text, so setPage changes what is typed just by
 * writing new texts on the three letter rows. The page in force is not stored; the caps and page
 * slots work it out by comparing a key's text with the language table. Each showing starts on the
 * lower-case page.
 */
#include "widgets/numcharinput.h"

#include "app/globals.h"
#include "widgets/colorbutton.h"
#include "widgets/edit.h"

#include <QButtonGroup>
#include <QPainter>
#include <QPaintEvent>

NumCharInput* gpNumCharPad = nullptr;

namespace {

constexpr int kWidth = 785;

// Character rows: first key id, stored row text, x of the first key, y. Only the first
// characters of a row text become keys (11, 10, 9 and 7); the final space never does.
struct Row {
    int firstId;
    int count;
    int x;
    int y;
};
// Ids run on without gaps: 11 + 10 = 21, 21 + 9 = 30, 30 + 7 = 37, where the control keys begin. A
// changed count shifts whatever follows.
const Row kRows[4] = {{0, 11, 10, 10}, {11, 10, 42, 80}, {21, 9, 62, 150}, {30, 7, 106, 220}};

const char* const kLower[4] = {"1234567890_ ", "qwertyuiop ", "asdfghjkl ", "zxcvbnm "};
// No digit row here, so index 0 is the first letter row, while in kLower that is index 1.
const char* const kUpper[3] = {"QWERTYUIOP ", "ASDFGHJKL ", "ZXCVBNM "};
const char* const kPunct[3] = {"-=[]\\;',./ ", "@#$%^?*() ", "`~!{}:\" "};

QString text(int id)
{
    return gaLanStr[id][gLan];
}

} // namespace

NumCharInput::NumCharInput(QWidget* parent) : QWidget(parent, Qt::CustomizeWindowHint)
{
    setGeometry(0, 0, kWidth, 295);
    setFocusPolicy(Qt::NoFocus);

    // All keys come first, since pageKey() and its like just index this array.
    for (ColorButton*& key : keys) {
        key = new ColorButton(QString(), this, 3);
        key->setFocusPolicy(Qt::NoFocus);
    }

    keyGroup = new QButtonGroup(this);
    for (int r = 0; r < 4; ++r) {
        const Row& row = kRows[r];
        const QString stored = QString::fromLatin1(kLower[r]);
        for (int k = 0; k < row.count; ++k) {
            ColorButton* key = keys[row.firstId + k];
            key->setGeometry(row.x + 70 * k, row.y, 65, 65);
            key->setText(stored.mid(k, 1));
            keyGroup->addButton(key, row.firstId + k);
        }
    }
    connect(keyGroup, &QButtonGroup::idClicked, this, &NumCharInput::setContent);

    pageKey()->setGeometry(kWidth - 90, 150, 80, 65);
    pageKey()->setText(text(441));
    connect(pageKey(), &QPushButton::clicked, this, &NumCharInput::SlotChgChar_Punc);

    capsKey()->setGeometry(10, 220, 80, 65);
    capsKey()->setText(text(158));
    connect(capsKey(), &QPushButton::clicked, this, &NumCharInput::SlotCap);

    backspaceKey()->setGeometry(kWidth - 180, 220, 80, 65);
    backspaceKey()->setText(text(157));
    connect(backspaceKey(), &QPushButton::clicked, this, &NumCharInput::eraseContent);

    confirmKey()->setGeometry(kWidth - 90, 220, 80, 65);
    confirmKey()->setText(text(121));
    connect(confirmKey(), &QPushButton::clicked, this, &NumCharInput::HideUpdate);
}

NumCharInput::~NumCharInput()
{
    // Deleting an older keyboard must leave the pointer to a newer one alone.
    if (gpNumCharPad == this)
        gpNumCharPad = nullptr;
}

ColorButton* NumCharInput::charKey(int id) const
{
    return id >= 0 && id < 37 ? keys[id] : nullptr;
}

void NumCharInput::setContent(int id)
{
    Edit* edit = currentTouchEdit();
    if (!edit || id < 0 || id >= 37)
        return;
    edit->setText(edit->text() + keys[id]->text().left(1));
    edit->setCursorPosition(edit->text().length());
}

void NumCharInput::eraseContent()
{
    Edit* edit = currentTouchEdit();
    if (!edit)
        return;
    QString t = edit->text();
    // Takes the last character wherever the cursor stands, and does nothing on an empty text.
    t.chop(1);
    edit->setText(t);
    edit->setCursorPosition(qMax(0, edit->text().length() - 1));
}

void NumCharInput::HideUpdate()
{
    if (!isVisible())
        return;
    hide();
    if (QWidget* parent = parentWidget())
        parent->update();
}

void NumCharInput::SlotCap()
{
    // On the punctuation page the caps key also reads 158, so a press there goes to upper case.
    setPage(capsKey()->text() == text(158) ? UpperCase : LowerCase);
}

void NumCharInput::SlotChgChar_Punc()
{
    setPage(pageKey()->text() == text(441) ? Punctuation : LowerCase);
}

void NumCharInput::setPage(Page page)
{
    const char* const* rows = page == LowerCase ? kLower + 1 : page == UpperCase ? kUpper : kPunct;
    for (int r = 1; r < 4; ++r) {
        const Row& row = kRows[r];
        const QString stored = QString::fromLatin1(rows[r - 1]);
        for (int k = 0; k < row.count; ++k) {
            keys[row.firstId + k]->setText(stored.mid(k, 1));
            keys[row.firstId + k]->update();
        }
    }
    // These texts are the state the two slots read back, so both must be written at every change
    // of page.
    capsKey()->setText(text(page == UpperCase ? 159 : 158));
    pageKey()->setText(text(page == Punctuation ? 442 : 441));
}

void NumCharInput::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    painter.fillRect(e->rect(), QColor(255, 251, 240, 200));
    painter.setPen(QPen(QColor(QStringLiteral("#191532")), 1));
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

void NumCharInput::showEvent(QShowEvent* e)
{
    // Prepares the slot call below: with 442 on the page key it takes the lower-case branch,
    // provided 441 and 442 differ in this language.
    pageKey()->setText(text(442));
    capsKey()->setText(text(158));
    SlotChgChar_Punc();
    // Every key in the language in force: the keypad may have been made before the parameters
    // named the language.
    backspaceKey()->setText(text(157));
    confirmKey()->setText(text(121));
    // Last, so that setCaption gets each key's final text.
    for (ColorButton* key : keys)
        key->setCaption(key->text());
    QWidget::showEvent(e);
}
