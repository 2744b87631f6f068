/*
 * Builds one address from four line edits and reports the joined text whenever one of them
 * changes. Key presses pass through eventFilter first, which turns a full stop into a step to the
 * next field.
 */
#include "widgets/ipaddressedite.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

IPAddressEdite::IPAddressEdite(QWidget* parent) : QWidget(parent)
{
    auto* validator = new QIntValidator(0, 255, this);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setMargin(0);
    for (int i = 0; i < 4; ++i) {
        fields[i] = new QLineEdit(this);
        fields[i]->setAlignment(Qt::AlignCenter);
        fields[i]->setValidator(validator);
        fields[i]->setMaxLength(3);
        fields[i]->installEventFilter(this);
        // The signal carries the whole address, so getAddress reads all four pointers: a text set
        // inside this loop would reach fields not yet made.
        connect(fields[i], &QLineEdit::textChanged, this, [this] { emit sigChangeStr(getAddress()); });
        if (i > 0) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            dot->setFixedWidth(20);
            dot->setStyleSheet(QStringLiteral("color:white;font-size:38px;"));
            layout->addWidget(dot);
        }
        layout->addWidget(fields[i]);
    }
    installEventFilter(this);
}

QString IPAddressEdite::getAddress() const
{
    QStringList parts;
    bool allEmpty = true;
    for (QLineEdit* f : fields) {
        parts << f->text();
        allEmpty = allEmpty && f->text().isEmpty();
    }
    return allEmpty ? QStringLiteral("0.0.0.0") : parts.join(QLatin1Char('.'));
}

void IPAddressEdite::setAddress(QString address)
{
    const QStringList parts = address.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Without exactly four non-empty parts each field becomes 0, so 10.0.0 ends as 0.0.0.0.
    for (int i = 0; i < 4; ++i)
        fields[i]->setText(parts.size() == 4 ? parts[i] : QStringLiteral("0"));
}

void IPAddressEdite::setReadOnly(bool readOnly)
{
    for (QLineEdit* f : fields)
        f->setReadOnly(readOnly);
}

bool IPAddressEdite::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Period) {
        // The Tab goes to this widget, whose default key handling moves the focus on; the filter
        // lets it pass.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(this, &tab);
    }
    return QWidget::eventFilter(watched, event);
}
