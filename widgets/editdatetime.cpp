/*
 * Shows a date and a time editor and sets the machine's clocks from them through CommandRunner.
 * The editors are filled only by ShowDateTime, so it must run before setSysDateTime; otherwise the
 * clocks would get the editors' defaults.
 */
#include "widgets/editdatetime.h"

#include "app/commandrunner.h"
#include "widgets/toolkitfont.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QTimeEdit>

namespace {

// %1 is the arrow size in pixels and %2 the widget class. QString::arg fills the lowest marker
// first, so the size has to be passed before the class name.
const char* const kArrowQss =
    "%2::up-button{subcontrol-origin:border;subcontrol-position:right;image: url(./images/right.png);width: "
    "%1px;height: %1px;}%2::down-button {subcontrol-origin:border;subcontrol-position:left;image: "
    "url(./images/left.png);width: %1px;height: %1px;}";

} // namespace

EditDateTime::EditDateTime(const QString& titleText, QWidget* parent)
    : QWidget(parent), value(QDateTime::currentDateTime())
{
    setFixedHeight(80);

    title = new QLabel(titleText, this);
    title->setFont(toolkitFont(30));
    QPalette pal = title->palette();
    pal.setColor(QPalette::All, QPalette::WindowText, Qt::yellow);
    title->setPalette(pal);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    dateEdit = new QDateEdit(this);
    dateEdit->setFont(toolkitFont(30));
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateEdit->setFixedSize(330, 60);
    dateEdit->setAlignment(Qt::AlignCenter);
    dateEdit->setStyleSheet(QString::fromLatin1(kArrowQss).arg(60).arg(QStringLiteral("QDateEdit")));

    timeEdit = new QTimeEdit(this);
    timeEdit->setFont(toolkitFont(30));
    timeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    timeEdit->setFixedSize(330, 60);
    timeEdit->setAlignment(Qt::AlignCenter);
    timeEdit->setStyleSheet(QString::fromLatin1(kArrowQss).arg(60).arg(QStringLiteral("QTimeEdit")));

    auto* grid = new QGridLayout(this);
    grid->addWidget(title, 0, 0);
    grid->addWidget(dateEdit, 0, 1);
    grid->addWidget(timeEdit, 0, 2);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

EditDateTime::~EditDateTime() = default;

void EditDateTime::ShowDateTime()
{
    // One reading serves both editors; two readings around midnight could pair the old date with
    // the new time.
    const QDateTime now = QDateTime::currentDateTime();
    dateEdit->setDate(now.date());
    timeEdit->setTime(now.time());
}

void EditDateTime::setSysDateTime()
{
    // Takes the entered time, not the clock's; dateTime() returns it from here on.
    value = QDateTime(dateEdit->date(), timeEdit->time());
    // Without an AM/PM marker, hh counts 0 to 23, so an afternoon time reads like 13:07:09.
    const QString text = value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The text contains a space but stays one argument, as the command is passed as a list.
    CommandRunner::run({QStringLiteral("date"), QStringLiteral("-s"), text}, 3000);
    // Copies the system clock to the hardware clock, so it has to follow the date command.
    CommandRunner::run({QStringLiteral("hwclock"), QStringLiteral("--systohc")}, 3000);
}
