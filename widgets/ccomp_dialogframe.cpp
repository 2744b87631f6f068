/*
 * Builds a frameless dialog from a fixed title bar over an empty body, and supplies static helpers
 * that write style sheets onto widgets handed to them. The constructor lays out title, stretch and
 * OK button in that order, and later title-bar additions rely on OK staying the last item. A press
 * on OK goes through the virtual acceptDialog(), while an added cancel button goes straight to
 * reject(). The helpers keep no state, and each puts the caller's extra text after its own rules.
 */
#include "widgets/ccomp_dialogframe.h"

#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

CComp_DialogFrame::CComp_DialogFrame(const QString& titleText, QWidget* parent) : QDialog(parent)
{
    qInfo() << "open dialog:" << titleText;

    auto* titleBar = new QWidget(this);
    titleBar->setFixedHeight(60);
    // Without a selector the sheet reaches the children too, so the title label takes its colours
    // and font from here.
    titleBar->setStyleSheet(QStringLiteral("color:white;background-color:rgb(80,80,80);font-size:32px"));
    titleBarLayout = new QHBoxLayout(titleBar);
    titleBarLayout->setContentsMargins(8, 0, 8, 0);

    title = new QLabel(titleText, titleBar);
    title->setFixedHeight(60);

    ok = new QPushButton(QStringLiteral("确定"), titleBar);
    ok->setFixedSize(100, 50);
    ok->setStyleSheet(QStringLiteral("outline:0px;border:none;font-size:32px;color:white;background-color:#8BC34A;"));
    // Reacts to the press, not the release. The slot is virtual, so an override in a derived
    // dialog runs instead and decides whether to call accept().
    connect(ok, &QPushButton::pressed, this, &CComp_DialogFrame::acceptDialog);

    titleBarLayout->addWidget(title);
    titleBarLayout->addStretch();
    titleBarLayout->addWidget(ok);

    content = new QWidget(this);

    auto* outer = new QVBoxLayout(this);
    outer->setMargin(0);
    outer->setSpacing(5);
    outer->setContentsMargins(0, 0, 0, 5);
    outer->addWidget(titleBar);
    outer->addWidget(content);

    setMinimumSize(1000, 800);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
}

void CComp_DialogFrame::acceptDialog()
{
    accept();
}

void CComp_DialogFrame::setTitleText(QString text)
{
    title->setText(text);
    title->repaint();
}

void CComp_DialogFrame::addTitleWgt(QWidget* widget)
{
    // With only title, stretch and OK the count is 3, so the widget goes in at index 2 and OK
    // moves to 3. A second call inserts at 3, so later widgets stand to the right of earlier ones.
    // The layout makes the title bar the widget's parent.
    titleBarLayout->insertWidget(titleBarLayout->count() - 1, widget);
}

QPushButton* CComp_DialogFrame::addCancelButton(const QString& text)
{
    auto* cancel = new QPushButton(text, this);
    cancel->setFixedSize(100, 50);
    cancel->setStyleSheet(
        QStringLiteral("outline:0px;border:none;font-size:32px;color:white;background-color:#E91E63;"));
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
    addTitleWgt(cancel);
    return cancel;
}

void CComp_DialogFrame::setStylePushButton(QPushButton* button, const QString& color, int fontSize,
                                           const QString& extra)
{
    // arg() fills the lowest-numbered marker first: the colour replaces %1, then the size %2,
    // whatever their order in the text. "#00BCD4" and 32 give background-color:#00BCD4 and
    // font-size:32px. extra is joined on afterwards, so a percent sign in it is left alone and its
    // rules win over equally specific ones here.
    button->setStyleSheet(QStringLiteral("QPushButton{outline:0px;border:none;font-size:%2px;color:white;"
                                         "background-color:%1;}QPushButton:pressed{color:#ffffff;background:#f1c232;}")
                              .arg(color)
                              .arg(fontSize) +
                          extra);
}

void CComp_DialogFrame::setStyleLineEdit(QLineEdit* edit, const QString& extra)
{
    edit->setStyleSheet(QStringLiteral("QLineEdit{color:white;font-size:20px;border: 1px solid #959595;height:32px;}"
                                       "QLineEdit:!focus{border: 1px solid #959595;background:transparent;color:white;}"
                                       "QLineEdit:focus{background:white;color:black;}") +
                        extra);
}

void CComp_DialogFrame::setStyleCombobox(QComboBox* box, QStyledItemDelegate* delegate, const QString& extra)
{
    // The box takes ownership of the delegate and deletes the one it had, so each box needs a
    // delegate of its own.
    box->setItemDelegate(delegate);
    box->setStyleSheet(
        QStringLiteral("QComboBox {color:white;font-size:22px;height:40px;border:1px solid #BDBDBD;"
                       "background-color:#607D8B;combobox-popup:0;}"
                       "QComboBox::drop-down{width:40px;height:40px;border-style:none;}"
                       "QComboBox::down-arrow{width:30px;height:30px;image:url(:/img/Resources/RightTriangle.png);}"
                       "QComboBox::down-arrow:open{image: url(:/img/Resources/DownTriangle.png);}"
                       "QComboBox QAbstractItemView::item {outline:0px;color:black;min-height:45px;height:40px;"
                       "background-color:white;}"
                       "QComboBox QAbstractItemView::item:focus {color:white;min-height:50px;height:40px;"
                       "background-color:#607D8B;}") +
        extra);
}

// Replaces the widget's whole sheet. The rules reach its descendants by type, and a child's own
// sheet wins over them. The selected tab's lower border has the pane's colour, which hides the
// seam between them. Images starting with ":/" come from the Qt resources, those with "./" from
// the working directory.
void CComp_DialogFrame::setDefaultWgt(QWidget* widget, const QString& extra)
{
    widget->setStyleSheet(
        QStringLiteral(
            "QDialog{background-color:rgb(110,110,110);outline:0px;border:none;}"
            "QTabWidget::pane{border: 1px solid #BDBDBD;background-color:#616161;}"
            "QTabWidget::tab-bar{alignment:left;top:1px;}"
            "QTabBar::tab{color:white;border: 1px solid #BDBDBD;padding-left: 10px;padding-right: 10px;}"
            "QTabBar::tab:selected{height:50px;width:110px;color:white;font-size:26px;background-color:#616161;"
            "border: 1px solid #BDBDBD;border-bottom: 1px solid #616161;}"
            "QTabBar::tab:!selected{height:40px;width:110px;font-size:22px;top:10px;background-color: rgb(110, "
            "110, 110);}"
            "QPushButton{outline:0px;border:none;font-size:32px;color:white;background-color:#00BCD4;}"
            "QLabel{color:white;font-size:26px;}"
            "QRadioButton,QCheckBox{color:white;font-size:26px;}"
            "QRadioButton::indicator{width:32px;height:32px;}"
            "QCheckBox::indicator{width:32px;height:32px;}"
            "QRadioButton::indicator::unchecked {image: url(:/img/Resources/RadioBox1.png);}"
            "QRadioButton::indicator::checked {image: url(:/img/Resources/RadioBox2.png);}"
            "QCheckBox::indicator::unchecked {image: url(./images/CheckBox1.png);}"
            "QCheckBox::indicator::checked {image: url(./images/CheckBox2.png);}"
            "QListWidget{font-size:22px;color:white;background-color:#616161;alternate-background-color:#757575;"
            "border:1px solid #BDBDBD;}"
            "QScrollArea{background-color:rgb(80,80,80);}"
            "QLineEdit{color:white;font-size:20px;padding:0px 5px 0px 5px;border: 1px solid #959595;height:32px;}"
            "QLineEdit:!focus{border: 1px solid #959595;background:transparent;color:white;}"
            "QLineEdit:focus{background:white;color:black;}") +
        extra);
}
