/*
 * Builds a column of buttons over the right edge of the main window and decides when it can be
 * seen. Clicks go to the main window, its machine or the statistics page. A logo tap, a camera
 * press and the timer change the shared flag expanded, or show the widget, and ShowHide then
 * applies the state. Every show event sets expanded again, so the bar can't appear folded.
 */
#include "shell/indexbutton.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/cammerviewhooks.h"
#include "shell/ravuzurovi.h"
#include "shell/screenpages.h"
#include "widgets/colorbutton.h"
#include "widgets/numberinput.h"

#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

IndexButton::IndexButton(RaVuZurovi* parent) : QWidget(parent), window(parent)
{
    expanded = false;

    const QString logoFile =
        QFile::exists("./images/logo2.png") ? QStringLiteral("./images/logo2.png") : QStringLiteral("./images/logo2.bmp");
    logoHeight = 96;
    logoButton = new QPushButton(this);
    logoButton->setFixedSize(kWidth, logoHeight);
    logoButton->setIconSize(logoButton->size());
    const QPixmap logo(logoFile);
    if (!logo.isNull())
        logoButton->setIcon(logo.scaled(logoButton->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    logoButton->setStyleSheet("QPushButton {    border: none;    outline: none;    background: transparent;}");
    connect(logoButton, &QPushButton::clicked, this, [this] {
        // The logo can be tapped only while the bar is visible, so this normally folds it:
        // ShowHide(1) then hides the whole widget, logo included.
        expanded = !expanded;
        ShowHide(1);
    });

    // The text buttons call the main window's slots by name; start/stop and the snapshots ask
    // the machine.
    RaVuZurovi* const target = parent ? parent : gpWin;
    // A null slot marks a button that is connected separately below. Captions are taken in the
    // language in force at construction.
    const struct {
        ColorButton** button;
        int text;
        const char* slot;
    } buttons[] = {
        {&returnButton, 126, SLOT(SlotReturn())},
        {&startStopButton, 127, nullptr},
        {&systemParaButton, 215, SLOT(SlotSystemPara())},
        {&reTrainButton, 129, SLOT(SlotReTrain())},
        {&adjustAreaButton, 130, SLOT(SlotAdjustArea())},
        {&statisticsButton, 541, nullptr},
        {&helpButton, 111, SLOT(SlotHelp())},
        {&moldSnapshotButton, 132, nullptr},
        {&productSnapshotButton, 131, nullptr},
    };
    for (const auto& b : buttons) {
        ColorButton* button = new ColorButton(gaLanStr[b.text][gLan], this, 4);
        button->setFixedSize(kWidth, kButtonHeight);
        if (b.slot && target)
            connect(button, SIGNAL(clicked()), target, b.slot);
        *b.button = button;
    }
    if (target) {
        MachineFace* machine = &target->machine();
        connect(startStopButton, &QPushButton::clicked, this, [machine] { machine->startStop(); });
        connect(moldSnapshotButton, &QPushButton::clicked, this, [machine] { machine->manualCheck(1); });
        connect(productSnapshotButton, &QPushButton::clicked, this, [machine] { machine->manualCheck(0); });
    }
    // The window is looked up at the click, so a gpWin set after construction still works.
    connect(statisticsButton, &QPushButton::clicked, this, [this] {
        if (RaVuZurovi* w = window ? window : gpWin)
            ScreenPages::show(*w, ScreenPages::Statistics, "statistics");
    });

    // The timer repeats, which is why its slot has to stop it.
    autoHideTimer = new QTimer(this);
    connect(autoHideTimer, SIGNAL(timeout()), this, SLOT(SlotShowHideTimeout()));

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    // This order, not that of the table above, is the order on screen. Hidden buttons take no
    // room, and the stretch keeps the others at the top.
    for (QWidget* w : {static_cast<QWidget*>(logoButton), static_cast<QWidget*>(returnButton),
                       static_cast<QWidget*>(startStopButton), static_cast<QWidget*>(systemParaButton),
                       static_cast<QWidget*>(reTrainButton), static_cast<QWidget*>(adjustAreaButton),
                       static_cast<QWidget*>(statisticsButton), static_cast<QWidget*>(helpButton),
                       static_cast<QWidget*>(moldSnapshotButton), static_cast<QWidget*>(productSnapshotButton)})
        layout->addWidget(w);
    layout->addStretch();

    setGeometry(gShowW - kWidth, 0, kWidth, gShowH);

    // Presses on the camera views reach the side bar through the views' hook.
    QPointer<IndexButton> self(this);
    // The hook can outlive this widget; the guarded pointer turns null on deletion and later
    // presses are then ignored.
    CammerViewHooks::sideBarPress = [self](ResultState resultState) {
        if (self)
            self->cameraViewPressed(resultState);
    };

    Reset();
}

IndexButton::~IndexButton() = default;

// In mode 1, setVisible(true) on a hidden bar runs showEvent, which calls this again. The inner
// call finds the bar already shown and ends there.
void IndexButton::ShowHide(int mode)
{
    bool v = true;
    if (mode == 0) {
        hide();
    } else if (mode == 1) {
        setVisible(expanded);
        v = expanded;
    }
    for (ColorButton* b : {reTrainButton, startStopButton, adjustAreaButton, systemParaButton, returnButton, helpButton})
        b->setVisible(v);
    const bool snapshots = gpWPara && gpWPara->showSnapshot != 0;
    // With showSnapshot 1 and prodDetectOn 0 only the mold button shows. Without parameters
    // snapshots is false, so gpWPara isn't read here.
    productSnapshotButton->setVisible(snapshots && gpWPara->prodDetectOn != 0);
    moldSnapshotButton->setVisible(snapshots);
    statisticsButton->setVisible(gpWPara && gpWPara->useStatistics != 0);
}

// Leaves expanded as it is, so a hidden bar may still have it true; showEvent sets it anyway.
void IndexButton::Reset()
{
    ShowHide(0);
}

void IndexButton::checkShowHide()
{
    if (expanded)
        return;
    expanded = true;
    ShowHide(1);
}

void IndexButton::cameraViewPressed(ResultState resultState)
{
    // Restarted before the checks, so a press during an alarm also puts off the hiding.
    autoHideTimer->start(kAutoHideMs);
    if (resultState != ResultState::None && resultState != ResultState::OkShown)
        return;  // an NG alarm or the area setting holds the screen
    if (isVisible()) {
        checkShowHide();
        return;
    }
    RaVuZurovi* w = window ? window : gpWin;
    if (w && ScreenPages::visible(*w, ScreenPages::Settings))
        return;
    setVisible(true);  // showEvent expands it
    if (gpNumPad)
        gpNumPad->HideUpdate();
}

void IndexButton::SlotShowHideTimeout()
{
    expanded = false;
    ShowHide(1);
    autoHideTimer->stop();
}

void IndexButton::paintEvent(QPaintEvent*)
{
    // Only the buttons paint.
}

void IndexButton::showEvent(QShowEvent* event)
{
    // Must come before ShowHide(1), which would otherwise hide the bar again while it is being
    // shown.
    expanded = true;
    ShowHide(1);
    QWidget::showEvent(event);
}
