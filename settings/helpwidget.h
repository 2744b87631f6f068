#ifndef HELPWIDGET_H
#define HELPWIDGET_H

#include <QString>
#include <QWidget>

class ColorButton;
class QPixmap;

// Full-screen viewer of the operating instructions: one PNG picture per page from "./help/"
// (simplified Chinese) or "./help-en/" (every other language), at most 50 in name order, loaded
// once. The current page is gHelpC, shared with the ROI editor and kept while hidden. Four
// buttons in the top-left corner page back and forth (wrapping round), jump to the alarm page
// (the seventh picture) and close the viewer.
class HelpWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWidget(QWidget* parent);
    ~HelpWidget() override;

    // The picture folder of a language column.
    static QString helpFolder(int language);

    static constexpr int kMaxPages = 50;
    static constexpr int kAlarmPage = 6;

    QPixmap* pages[kMaxPages] = {};
    int pageCount = 0;
    ColorButton* lastButton = nullptr;
    ColorButton* nextButton = nullptr;
    ColorButton* alarmButton = nullptr;
    ColorButton* returnButton = nullptr;

public slots:
    void SlotReturn();
    void SlotNext();
    void SlotLast();
    void SlotAlarm();

protected:
    void paintEvent(QPaintEvent* event) override;
};

#endif // HELPWIDGET_H
