#ifndef TEXTFITCHECK_H
#define TEXTFITCHECK_H

// Whether the texts a screen shows fit where they are shown. A standard widget is measured with
// its own font against the room its style gives the text (a label's contents, a button's or check
// box's text area, a combo box's edit field for every item, an item view's cells and header
// sections, a line edit's placeholder); a widget that paints texts of its own tells what it
// paints (PaintedTexts) and each text is measured in its rectangle, clear of the pictures it
// paints (a button with an icon paints it). A text is over its widget when it needs more room
// than it has, when it is shown smaller than the readable size, or when it is broken into lines
// where a reader of its language would not break it (TextFit::mayBreak; a break the text table's
// own text makes is the author's).

#include "screenpress.h"

#include "app/globals.h"
#include "widgets/textfit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QVector>
#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace textfitcheck {

// One text over its widget.
struct Offence {
    QString page;
    QString widget;
    QString text;
    int id = -1; // text id, -1 when the text is none of the table's
    QSize needed;
    QSize room;
    int pixelSize = 0;
};

// The text id whose cell in language is text (placeholders %1.. standing for anything); -1 when
// none is.
inline int textId(const QString& text, int language)
{
    auto plain = [](QString s) { return s.remove(QLatin1Char('\r')).simplified(); };
    const QString wanted = plain(text);
    if (wanted.isEmpty())
        return -1;
    for (int id = 0; id < 2048; ++id)
        if (!gaLanStr[id][language].isEmpty() && plain(gaLanStr[id][language]) == wanted)
            return id;
    // A text of Chinese or Japanese broken into lines where the cell has no blank.
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    const QString bare = QString(wanted).remove(blanks);
    for (int id = 0; id < 2048; ++id)
        if (!gaLanStr[id][language].isEmpty() && QString(gaLanStr[id][language]).remove(blanks) == bare)
            return id;
    // Else the cell with placeholders that matches with the most of its own text.
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    int best = -1;
    int bestLiteral = 2; // a cell of placeholders alone ("%1") would name every text
    for (int id = 0; id < 2048; ++id) {
        const QString cell = plain(gaLanStr[id][language]);
        const int literal = QString(cell).remove(placeholder).simplified().size();
        if (!cell.contains(placeholder) || literal <= bestLiteral)
            continue;
        const QStringList parts = cell.split(placeholder);
        QString pattern;
        for (int i = 0; i < parts.size(); ++i)
            pattern += (i ? QStringLiteral(".*") : QString()) + QRegularExpression::escape(parts[i]);
        if (QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(wanted).hasMatch()) {
            best = id;
            bestLiteral = literal;
        }
    }
    return best;
}

inline int pixelSizeOf(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}


// A widget's name in a report: its class and object name, or its text.
inline QString describe(const QWidget* w)
{
    // The class's own name also when it has no meta-object of its own.
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(*w).name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : w->metaObject()->className());
    std::free(demangled);
    if (!w->objectName().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(w->objectName());
    const QRect g = w->geometry();
    return name + QStringLiteral(" at %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

class Checker
{
public:
    explicit Checker(int language) : language(language) {}

    // A text at font needing needed in room; recorded when it is over.
    void measure(const QString& page, const QString& widget, const QString& text, const QFont& font,
                 const QSize& needed, const QSize& room)
    {
        ++measured;
        if (text.trimmed().isEmpty())
            return;
        const int px = pixelSizeOf(font);
        const QString inside = breakInsideAWord(text);
        if (!inside.isEmpty())
            offences.append({page, widget + QStringLiteral(" broken inside a word at ") + inside, text,
                             textId(text, language), needed, room, px});
        if (needed.width() <= room.width() && needed.height() <= room.height() && px >= TextFit::kReadablePx)
            return;
        offences.append({page, widget, text, textId(text, language), needed, room, px});
    }

    // The first line break of a shown text that lies inside a word, as "end|start" of the lines
    // it parts; empty when there is none. Breaks between two Latin letters or digits are not
    // judged (the blank a text is broken at is gone from its lines).
    QString breakInsideAWord(const QString& shown) const
    {
        QString t = shown;
        t.remove(QLatin1Char('\r'));
        const QStringList lines = t.split(QLatin1Char('\n'));
        for (int k = 0; k + 1 < lines.size(); ++k) {
            const QString before = lines[k].trimmed();
            const QString after = lines[k + 1].trimmed();
            if (before.isEmpty() || after.isEmpty())
                continue;
            if (before.back().unicode() < 0x2E80 && after.front().unicode() < 0x2E80)
                continue;
            // The text with this one break taken out, and the break's place in it.
            QStringList parts = lines;
            parts[k] = before + after;
            parts.removeAt(k + 1);
            const QString joined = parts.join(QLatin1Char('\n'));
            const int at = (k > 0 ? QStringList(lines.mid(0, k)).join(QLatin1Char('\n')).size() + 1 : 0) + before.size();
            if (TextFit::mayBreak(joined, at) || ownBreak(before.right(2), after.left(2)))
                continue;
            return before + QLatin1Char('|') + after;
        }
        return QString();
    }

    // True when a text of the table in the language breaks its own line between end and start.
    bool ownBreak(const QString& end, const QString& start) const
    {
        if (ownBreaks.isEmpty()) {
            static const QRegularExpression lineBreak(QStringLiteral("\\s*\\n\\s*"));
            for (int id = 0; id < 2048; ++id) {
                QString cell = gaLanStr[id][language];
                if (!cell.contains(QLatin1Char('\n')))
                    continue;
                cell.remove(QLatin1Char('\r'));
                ownBreaks += cell.replace(lineBreak, QStringLiteral("\n")) + QChar(1);
            }
        }
        return ownBreaks.contains(end + QLatin1Char('\n') + start);
    }

    void measureText(const QString& page, const QString& widget, const QString& text, const QFont& font,
                     const QRect& room, bool wrap)
    {
        measure(page, widget, text, font, TextFit::needed(text, font, room.width(), wrap), room.size());
    }

    // A text painter paints: in its rectangle, not under a child widget of the painter (a button
    // drawn over the text hides it) and not over a picture the painter shows (pictures: where the
    // painter paints them).
    void measurePainted(const QString& page, const QString& widget, const TextFit::Painted& t, const QWidget* painter,
                        const QVector<QRect>& pictures = {})
    {
        measure(page, widget, t.text, t.font, TextFit::needed(t.text, t.font), t.rect.size());
        if (t.text.trimmed().isEmpty())
            return;
        // Where the glyphs go: the laid-out text less the room a font keeps above and below them.
        const QFontMetrics fm(t.font);
        const int spare = (fm.height() - pixelSizeOf(t.font)) / 2;
        const QRect glyphs =
            fm.boundingRect(t.rect, t.flags & ~Qt::TextDontClip, t.text).adjusted(0, spare, 0, -spare).intersected(
                (t.flags & Qt::TextDontClip) ? QRect(-(1 << 20), -(1 << 20), 1 << 21, 1 << 21) : t.rect);
        auto overlap = [&](const QString& what, const QRect& cover) {
            const QRect over = cover.intersected(glyphs);
            offences.append({page, widget + what, t.text, textId(t.text, language), glyphs.size(),
                             QSize(glyphs.width() - over.width(), glyphs.height() - over.height()),
                             pixelSizeOf(t.font)});
        };
        for (const QObject* child : painter->children()) {
            const auto* cw = qobject_cast<const QWidget*>(child);
            if (cw && !cw->isWindow() && cw->isVisible() && cw->geometry().intersects(glyphs))
                overlap(QStringLiteral(" under ") + describe(cw), cw->geometry());
        }
        for (const QRect& picture : pictures)
            if (picture.intersects(glyphs))
                overlap(QStringLiteral(" over the picture at %1,%2 %3x%4")
                            .arg(picture.x())
                            .arg(picture.y())
                            .arg(picture.width())
                            .arg(picture.height()),
                        picture);
    }

    // A button with an icon shows it: a picture of some size inside the button.
    void measureIcon(const QString& page, const QString& widget, const QAbstractButton* button,
                     const QVector<QRect>& pictures)
    {
        if (button->icon().isNull() || button->iconSize().isEmpty())
            return;
        for (const QRect& picture : pictures)
            if (!picture.isEmpty() && button->rect().contains(picture))
                return;
        offences.append({page, widget + QStringLiteral(" shows no icon"), QStringLiteral("(icon)"), -1,
                         button->iconSize(), QSize(0, 0), 0});
    }

    // Every text the widget w shows, itself only (not its children).
    void measureWidget(const QString& page, QWidget* w)
    {
        w->ensurePolished();
        const QString name = describe(w);
        if (const auto* painted = dynamic_cast<const PaintedTexts*>(w)) {
            const QVector<QRect> pictures = painted->paintedPictures();
            for (const TextFit::Painted& t : painted->paintedTexts())
                measurePainted(page, name, t, w, pictures);
            if (const auto* button = qobject_cast<const QAbstractButton*>(w))
                measureIcon(page, name, button, pictures);
            return;
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if ((label->pixmap(Qt::ReturnByValue).isNull() == false) || label->movie() || label->text().isEmpty())
                return;
            const int m = label->margin();
            measureText(page, name, label->text(), label->font(), label->contentsRect().adjusted(m, m, -m, -m),
                        label->wordWrap());
            return;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            QStyle::SubElement area = QStyle::SE_PushButtonContents;
            if (qobject_cast<QCheckBox*>(button))
                area = QStyle::SE_CheckBoxContents;
            else if (qobject_cast<QRadioButton*>(button))
                area = QStyle::SE_RadioButtonContents;
            if (!qobject_cast<QPushButton*>(button) && area == QStyle::SE_PushButtonContents)
                return;
            measureText(page, name, button->text(), button->font(), button->style()->subElementRect(area, &opt, button),
                        false);
            return;
        }
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = combo->isEditable();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i)
                measureText(page, name + QStringLiteral(" item %1").arg(i), combo->itemText(i), combo->font(), field,
                            false);
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            QStyleOptionFrame opt;
            opt.initFrom(edit);
            const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
            measureText(page, name + QStringLiteral(" placeholder"), edit->placeholderText(), edit->font(), room, false);
            return;
        }
        if (auto* header = qobject_cast<QHeaderView*>(w)) {
            QAbstractItemModel* model = header->model();
            if (!model)
                return;
            const int n = header->count();
            for (int s = 0; s < n; ++s) {
                if (header->isSectionHidden(s))
                    continue;
                const QString text = model->headerData(s, header->orientation(), Qt::DisplayRole).toString();
                const QSize room = header->orientation() == Qt::Horizontal
                                       ? QSize(header->sectionSize(s) - 8, header->height())
                                       : QSize(header->width() - 8, header->sectionSize(s));
                measure(page, name + QStringLiteral(" section %1").arg(s), text, header->font(),
                        TextFit::needed(text, header->font(), room.width(), false), room);
            }
            return;
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            measureCells(page, name, view);
            return;
        }
    }

    // The cells of an item view (the first 200 rows): each in its place, as the view draws it. In
    // a view of wholeOnPress, an entry longer than its cell is measured after a press on its row
    // (wrapped in the cell as the press opened it), and a second press folds the row again.
    void measureCells(const QString& page, const QString& name, QAbstractItemView* view)
    {
        QAbstractItemModel* model = view->model();
        if (!model)
            return;
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        for (int r = 0; r < qMin(model->rowCount(), 200); ++r)
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex index = model->index(r, c);
                const QRect cell = view->visualRect(index);
                if (cell.isEmpty())
                    continue;
                const QVariant f = index.data(Qt::FontRole);
                const QFont font = f.isValid() ? f.value<QFont>() : view->font();
                const QString text = index.data(Qt::DisplayRole).toString();
                const QString where = name + QStringLiteral(" cell %1,%2").arg(r).arg(c);
                const QRect room = cell.adjusted(margin, 0, -margin, 0);
                if (!wholeOnPress.contains(view) || TextFit::fits(text, font, room.size())) {
                    measureText(page, where, text, font, room, false);
                    continue;
                }
                pressOnScreen(view->viewport(), cell.center());
                measureText(page, where + QStringLiteral(" after a press"), text, font,
                            view->visualRect(index).adjusted(margin, 0, -margin, 0), true);
                pressOnScreen(view->viewport(), view->visualRect(index).center());
            }
    }

    // Every text shown by w and its visible children.
    void measureTree(const QString& page, QWidget* w)
    {
        if (!w->isVisible())
            return;
        measureWidget(page, w);
        for (QObject* child : w->children())
            if (auto* cw = qobject_cast<QWidget*>(child); cw && !cw->isWindow())
                measureTree(page, cw);
    }

    // The offences as report lines.
    QString report() const
    {
        QStringList lines;
        for (const Offence& o : offences)
            lines << QStringLiteral("  ") + o.page + QStringLiteral(" | ") + o.widget + QStringLiteral(" | text ") +
                         (o.id >= 0 ? QString::number(o.id) : QStringLiteral("-")) + QStringLiteral(" \"") +
                         QString(o.text).replace(QLatin1Char('\n'), QStringLiteral("\\n")).remove(QLatin1Char('\r')) +
                         QStringLiteral("\" | needs %1x%2 at %3 px, has %4x%5")
                             .arg(o.needed.width())
                             .arg(o.needed.height())
                             .arg(o.pixelSize)
                             .arg(o.room.width())
                             .arg(o.room.height());
        return lines.join(QLatin1Char('\n'));
    }

    int language;
    mutable QString ownBreaks; // the table's texts with line breaks of their own, for ownBreak
    int measured = 0;
    QSet<const QAbstractItemView*> wholeOnPress;
    QVector<Offence> offences;
};

} // namespace textfitcheck

#endif // TEXTFITCHECK_H
