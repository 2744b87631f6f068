// The ROI editor panel: its controls, the image sources, camera and detection-point choice,
// the pages, opening and leaving, browsing the recent NG images and the stored pictures.

#include "settings/drawroiwidget.h"

#include "app/globals.h"
#include "app/wizardpara.h"
#include "camera/cammerviewhooks.h"
#include "camera/cammerviewpaint.h"
#include "camera/cammerwidget.h"
#include "camera/roiedittool.h"
#include "channel/camerachannel.h"
#include "cycle/controlport.h"
#include "settings/roieditorrules.h"
#include "settings/settingshost.h"
#include "vision/cammersingleton.h"
#include "vision/miscfunc.h"
#include "widgets/choosebox.h"
#include "widgets/colorbutton.h"
#include "widgets/combobox.h"
#include "widgets/numberinput.h"
#include "widgets/numcharinput.h"
#include "widgets/textfit.h"
#include "widgets/warnbox.h"

#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>
#include <cstring>

bool DrawROIWidget::sameParamNoticePending = true;

namespace {

QString text(int id)
{
    return gaLanStr[id][gLan];
}

const char* const kComboQss =
    "QComboBox{color:white;background-color:#322f2f;border:none;border-radius:8px;padding-left:12px;}"
    "QComboBox::drop-down{width:40px;border:none;}"
    "QComboBox QAbstractItemView{color:white;background-color:#322f2f;"
    "selection-background-color:#ff9900;outline:0px;}";

} // namespace

DrawROIWidget::DrawROIWidget(SettingsHost* host, QWidget* parent) : QWidget(parent), window(host)
{
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("DrawROIWidget{background-color:#1e232b;}"));

    // The drop-downs start at one size in every language; each is made as small as its longest
    // entry needs once it has its entries.
    QFont comboFont(QStringLiteral("wqy-microhei"));
    comboFont.setPixelSize(kComboPixelSize);
    auto combo = [&] {
        ComboBox* box = new ComboBox(this);
        box->setFixedSize(kWidth, kControlHeight);
        box->setFont(comboFont);
        box->setItemHeight(kControlHeight);
        box->setStyleSheet(QLatin1String(kComboQss));
        box->setItemWidth(kWidth);
        return box;
    };

    sourceBox = combo();
    for (int id : {223, 224, 60, 207, 208})
        sourceBox->addItem(text(id), sourceBox->count());

    cameraBox = combo();
    for (int c = 0; c < numCamera; ++c)
        cameraBox->addItem(text(43).arg(c + 1), c);
    if (numCamera > 1)
        cameraBox->addItem(text(44), numCamera);

    detectBox = combo();
    const int type = gpWPara ? gpWPara->machineType : 0;
    if (type == 0) {
        for (int d = 0; d < 2; ++d)
            detectBox->addItem(text(46).arg(text(263 + d)), d);
    } else if (type == 1 || type == 2) {
        for (int d = 0; d < 4; ++d)
            detectBox->addItem(text(46).arg(text(372 + d)), d);
    }
    for (ComboBox* box : {sourceBox, cameraBox, detectBox})
        TextFit::fitComboBox(box, kCaptionMargin);

    const struct {
        ColorButton** button;
        int text;
        void (DrawROIWidget::*slot)();
    } buttons[] = {
        {&showHideButton, 41, &DrawROIWidget::SlotShowHide},
        {&endSetButton, 42, &DrawROIWidget::SlotReturn},
        {&changeOpButton, 52, &DrawROIWidget::SlotChangeOp},
        {&drawRectButton, 49, &DrawROIWidget::SlotDrawRect},
        {&drawCircleButton, 51, &DrawROIWidget::SlotDrawCircle},
        {&drawPolygonButton, 53, &DrawROIWidget::SlotDrawPloygn},
        {&drawHandButton, 104, &DrawROIWidget::SlotDrawHand},
        {&copyButton, 9, &DrawROIWidget::SlotCopyArea},
        {&deleteRoiButton, 55, &DrawROIWidget::SlotDeleteROI},
        {&deleteAllRoiButton, 57, &DrawROIWidget::SlotDeleteAllROI},
        {&noCheckButton, 47, &DrawROIWidget::SlotNoCheckCur},
        {&reCheckButton, 61, &DrawROIWidget::SlotReCheckPressed},
        {&helpButton, 111, &DrawROIWidget::SlotHelp},
        {&autoChangeButton, 212, &DrawROIWidget::SlotAutoChange},
        {&tempLastButton, 59, &DrawROIWidget::SlotTempLast},
        {&tempNextButton, 62, &DrawROIWidget::SlotTempNext},
        {&tempDeleteButton, 63, &DrawROIWidget::SlotTempDeleteCur},
        {&showIgnoreButton, 64, &DrawROIWidget::SlotShowHideAlarmPoint},
        {&ignoreAlarmButton, 54, &DrawROIWidget::SlotIgnoreAlarmPoint},
        {&deleteIgnoreButton, 56, &DrawROIWidget::SlotDeleteIgnorePoint},
        {&addTempButton, 48, &DrawROIWidget::SlotAddTemp},
    };
    for (const auto& b : buttons) {
        ColorButton* button = new ColorButton(text(b.text), this, 4);
        button->setFixedSize(kWidth, kControlHeight);
        button->setCaptionMargin(kCaptionMargin);
        connect(button, &QPushButton::clicked, this, b.slot);
        *b.button = button;
    }

    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (QWidget* w : std::initializer_list<QWidget*>{
             showHideButton, sourceBox, cameraBox, detectBox, endSetButton, changeOpButton, drawRectButton,
             drawCircleButton, drawPolygonButton, drawHandButton, copyButton, deleteRoiButton, deleteAllRoiButton,
             noCheckButton, reCheckButton, helpButton, autoChangeButton, tempLastButton, tempNextButton,
             tempDeleteButton, showIgnoreButton, ignoreAlarmButton, deleteIgnoreButton, addTempButton})
        layout->addWidget(w);

    connect(sourceBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DrawROIWidget::SlotChangeSource);
    connect(cameraBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DrawROIWidget::SlotChangeCamera);
    connect(detectBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DrawROIWidget::SlotChangeDetect);

    panelLeft = false;
    refreshEditCopies = false;
    std::fill(std::begin(retrainPending), std::end(retrainPending), false);

    // The camera views reach the editor through these while it exists.
    RoiEditTool::editorStartPolygon = [this] { startDrawPloygn(); };
    RoiEditTool::editorDrawPolygon = [this] { SlotDrawPloygn(); };
    RoiEditTool::editorDrawRect = [this] { SlotDrawRect(); };
    RoiEditTool::editorDrawCircle = [this] { SlotDrawCircle(); };
    RoiEditTool::editorDrawHand = [this] { SlotDrawHand(); };
    CammerViewHooks::editorCameraSelect = [this](int camera) { cameraBox->setCurrentIndex(camera); };
    CammerViewHooks::editorPictures = [this](CammerPaintState& st) {
        st.alarmPicCount = pictureCount;
        st.alarmPicIndex = pictureIndex;
        st.alarmPicCamera = pictureCamera;
        st.alarmPicImage = picture;
        st.alarmPicName = pictureName;
    };
    CammerViewHooks::editorCover = [this](const QWidget* v) {
        if (!isVisible() || !v)
            return 0;
        const QRect viewArea(v->mapToGlobal(QPoint(0, 0)), v->size());
        const QRect over = QRect(mapToGlobal(QPoint(0, 0)), size()).intersected(viewArea);
        return !over.isEmpty() && over.left() == viewArea.left() ? over.width() : 0;
    };
    move(gShowW - kWidth, 0);
}

DrawROIWidget::~DrawROIWidget()
{
    RoiEditTool::editorStartPolygon = nullptr;
    RoiEditTool::editorDrawPolygon = nullptr;
    RoiEditTool::editorDrawRect = nullptr;
    RoiEditTool::editorDrawCircle = nullptr;
    RoiEditTool::editorDrawHand = nullptr;
    CammerViewHooks::editorCameraSelect = nullptr;
    CammerViewHooks::editorPictures = nullptr;
    CammerViewHooks::editorCover = nullptr;
}

// ---------------------------------------------------------------- helpers

CammerWidget* DrawROIWidget::view(int camera) const
{
    return (window && camera >= 0 && camera < numCamera && camera < 8) ? window->cameraViews[camera] : nullptr;
}

CammerWidget* DrawROIWidget::currentView() const
{
    return window ? view(window->cycleState().currentCamera) : nullptr;
}

bool DrawROIWidget::currentIsCamera() const
{
    return currentView() != nullptr;
}

bool DrawROIWidget::continuation() const
{
    return gpWPara && gpWPara->continueArea != 0;
}

bool DrawROIWidget::ask(const QString& question) const
{
    if (!gpChooseBox) {
        qInfo("%s: no confirmation box, answered no", qUtf8Printable(question));
        return false;
    }
    gpChooseBox->setText(question);
    return gpChooseBox->exec() == 1;
}

void DrawROIWidget::warn(const QString& message) const
{
    qInfo("%s", qUtf8Printable(message));
    if (gpWarnBox) {
        gpWarnBox->setText(message);
        gpWarnBox->exec();
    }
}

void DrawROIWidget::repaintCurrent()
{
    if (CammerWidget* v = currentView())
        v->update();
}

// Every view's editing model and masks become copies of the active ones.
void DrawROIWidget::copyEditModels()
{
    for (int c = 0; c < numCamera; ++c) {
        CammerWidget* v = view(c);
        if (!v || !v->channel().activeModel || !v->channel().editModel)
            continue;
        *v->channel().editModel = *v->channel().activeModel;
        v->BackMask();
    }
}

// The view shows template slot of point detect (the grey or hue plane too for colour cameras).
void DrawROIWidget::showTemplate(CammerWidget* v, int detect, int slot)
{
    if (!v || detect < 0 || detect >= gDNum || detect >= 8 || slot < 0
        || slot >= int(v->channel().templates[detect].size()) || !v->displaySource)
        return;
    const CameraChannel& ch = v->channel();
    const unsigned char* tmpl = ch.templates[detect][slot];
    std::memcpy(v->displaySource, tmpl, size_t(ch.frameBytes));
    GetTempTIme(ch.cameraNo, detect, slot);
    if (gisColor && ch.grayBuffer) {
        int* rgba = reinterpret_cast<int*>(const_cast<unsigned char*>(tmpl));
        if (gisGrayHue)
            RGBA2Gray(ch.grayBuffer, rgba, ch.imageWidth, ch.imageHeight);
        else
            RGBA2Hue(ch.grayBuffer, rgba, ch.imageWidth, ch.imageHeight);
    }
    v->update();
}

// ---------------------------------------------------------------- opening and leaving

void DrawROIWidget::Reset(bool viewTemplates, int alarm)
{
    SettingsHost& w = *window;
    panelLeft = false;
    templatePage = 0;
    // An alarm that comes while regions are being edited keeps the edits: they are committed (or
    // refused) with the next commit instead of being overwritten here. So does an alarm that
    // opens the editor again while its save question is up (the alarm it was open for ended
    // meanwhile and closed it): the answer to that question settles the edits.
    if (!isVisible() && !saveQuestionUp) {
        refreshEditCopies = true;
        copyEditModels();
    }

    editedDetect = w.cycleState().currentDetect;
    if (w.cycleState().resultState != ResultState::NgAlarmStop && gpWPara)
        editedDetect = RoiEditorRules::OpeningPoint(*gpWPara, w.cycleState().currentDetect, gDNum);
    {
        // The editor moves itself to the point and the source: the operator leaves no alarm
        // picture by it, so an alarm's output stays on. What the move asks (a notice, the login)
        // is asked as ever.
        const QScopedValueRollback<bool> moving(programMove, true);
        const QScopedValueRollback<int> opening(openingAlarm, alarm);
        detectBox->setCurrentIndex(editedDetect);
        // An alarm that ended while a box of the move was up (the safety door, the automatic
        // clearing) is not opened on: the screen stays as its end left it. A later alarm has an
        // opening of its own.
        if (!openingGoesOn()) {
            qInfo("ROI editor: alarm %d ended while its opening asked the operator; not opened on it", alarm);
            return;
        }

        const int wanted = w.cycleState().resultState == ResultState::NgAlarmStop ? 1 : 0;
        if (sourceBox->currentIndex() == wanted)
            SlotChangeSource(wanted);
        else
            sourceBox->setCurrentIndex(wanted);
    }
    if (viewTemplates)
        SlotChangeOp();
    show();
    raise();
}

bool DrawROIWidget::openingGoesOn() const
{
    return openingAlarm == 0 || window->cycleState().alarmStanding(openingAlarm);
}

void DrawROIWidget::Restart()
{
    SettingsHost& w = *window;
    w.machine().areaSetting(false);
    for (int c = 0; c < numCamera; ++c)
        if (CammerWidget* v = view(c))
            v->DeselectROI();
    w.showSideBar();
    // The template source hid the status panel; the main screen has it again.
    w.setStatusPanelVisible(true);
    hide();
    // Each view shows its camera's own picture again, not a template or stored picture the editor
    // put there (under the external trigger no frame comes to replace it before the next opening).
    for (int c = 0; c < numCamera; ++c) {
        if (CammerWidget* v = view(c)) {
            v->ShowHideROIPara();
            v->showCameraPicture(false);
        }
    }
}

void DrawROIWidget::SlotReturn()
{
    const Command command(*this);
    SettingsHost& w = *window;
    if (gpNumPad)
        gpNumPad->HideUpdate();
    if (gpNumCharPad)
        gpNumCharPad->HideUpdate();
    drawTool = DrawTool::None;
    for (int c = 0; c < numCamera; ++c) {
        if (CammerWidget* v = view(c)) {
            v->channel().templateShown = 0;
            v->DeselectROI();
            v->ShowHideROIPara();
            v->HotCameraUpdateROI();
        }
    }
    // Regions the parameter database refused keep the editor open with the edits, as the
    // settings window stays open with its own. The status panel comes back once the question is
    // answered: while it is up, the template's legend at the bottom of the view stays in sight.
    if (commitEdits() == Commit::Refused) {
        w.setStatusPanelVisible(gSource != 0);
        return;
    }
    w.setStatusPanelVisible(true);
    if (w.cycleState().resultState == ResultState::NgAlarmStop) {
        setSource(1);
        return;
    }
    panelLeft = false;
    copyPending = false;
    gSource = -1;
    Restart();
    if (gFromTrain) {
        gFromTrain = 0;
        w.machine().resumeAfterEditor();
    }
}

void DrawROIWidget::setSource(int index)
{
    sourceBox->setCurrentIndex(index);
}

// ---------------------------------------------------------------- the three choices

void DrawROIWidget::SlotChangeSource(int source)
{
    if (source < 0 || source > 4)
        return;
    SettingsHost& w = *window;

    // The template during an NG alarm needs a login; refused, nothing changes.
    if (source == 0 && w.cycleState().resultState == ResultState::NgAlarmStop && w.CheckPassword() == 0) {
        const QSignalBlocker blocker(sourceBox);
        sourceBox->setCurrentIndex(gSource >= 0 && gSource <= 4 ? gSource : 1);
        return;
    }
    if (!openingGoesOn())
        return;

    // The source is taken; the operator's leaving the alarm's live picture drops the alarm
    // output (the editor's own move does not); the views forget their selection.
    panelLeft = false;
    gSource = source;
    copyPending = false;
    if (source != 1 && !programMove)
        w.machine().alarmPictureLeft();
    for (int c = 0; c < numCamera; ++c) {
        if (CammerWidget* v = view(c)) {
            v->channel().templateShown = 0;
            v->DeselectROI();
            v->ShowHideROIPara();
        }
    }

    // Only the live source shows the grid.
    const bool cameraAllowed = source == 1 ? (w.cycleState().currentCamera >= 0 && w.cycleState().currentCamera <= numCamera) : currentIsCamera();
    if (!cameraAllowed) {
        w.machine().showCamera(0);
        w.ChangeCammer();
    }
    {
        const QSignalBlocker blocker(cameraBox);
        cameraBox->setCurrentIndex(w.cycleState().currentCamera);
    }

    // The status panel and the browse captions of the source.
    w.setStatusPanelVisible(source != 0);
    tempLastButton->setText(text(59));
    tempNextButton->setText(text(62));

    // What the source shows.
    switch (source) {
    case 0:
        drawRectButton->setText(text(49));
        drawCircleButton->setText(text(51));
        drawPolygonButton->setText(text(53));
        drawHandButton->setText(text(104));
        tempLastButton->setText(text(559));
        tempNextButton->setText(text(560));
        // The tool is put down before the buttons take its state, so none stays disabled.
        drawTool = DrawTool::None;
        setCheckable();
        if (refreshEditCopies) {
            refreshEditCopies = false;
            copyEditModels();
        }
        showTemplate(currentView(), editedDetect, 0);
        break;
    case 1: {
        // Each view shows its camera's own picture: during an NG alarm with "Suppress image refresh
        // after alarm" the alarm's evaluated picture, else the newest frame, never the template or
        // stored picture the editor showed before.
        bool hold = false;
        const bool alarm = w.cycleState().resultState == ResultState::NgAlarmStop && gpWPara;
        if (alarm) {
            const WizardPara& p = *gpWPara;
            hold = p.holdAlarmImage != 0 && p.okNgPulse == 0
                && ((p.ngEjectorPulse == 0 && w.cycleState().currentDetect == 0) || (p.ngMoldClose == 0 && w.cycleState().currentDetect == 1));
            showIgnoreButton->setText(text(64));
        }
        for (int c = 0; c < numCamera; ++c) {
            CammerWidget* v = view(c);
            if (!v)
                continue;
            if (alarm)
                v->blinkState = 0;
            v->showCameraPicture(hold);
        }
        break;
    }
    case 2:
        if (CammerWidget* v = currentView()) {
            CameraChannel& ch = v->channel();
            const int d = editedDetect;
            ch.recentNgShown = 0;
            if (d >= 0 && d < 8 && ch.recentNg[d][0] && v->displaySource)
                std::memcpy(v->displaySource, ch.recentNg[d][0], size_t(ch.frameBytes));
            v->update();
        }
        break;
    default:
        pictureIndex = 0;
        pictureOk = source == 3 ? 1 : 0;
        LoadPic();
        repaintCurrent();
        break;
    }

    // The controls of the source.
    SlotChangePage();
}

void DrawROIWidget::SlotChangeCamera(int index)
{
    if (index < 0)
        return;
    SettingsHost& w = *window;
    if (index >= numCamera)
        index = gSource == 1 ? numCamera : numCamera - 1;
    w.machine().showCamera(std::max(index, 0));
    w.ChangeCammer();
    SlotChangeSource(gSource);
}

void DrawROIWidget::SlotChangeDetect(int index)
{
    CammerWidget* v = currentView();
    if (!v || index < 0 || !(gSource == 0 || (gSource >= 2 && gSource <= 4)) || !gpWPara)
        return;
    const WizardPara& p = *gpWPara;
    copyPending = false;

    if (RoiEditorRules::IsProductPoint(p.machineType, index) && p.prodDetectOn == 0) {
        warn(text(118));
        detectBox->setCurrentIndex(1);
        return;
    }

    // The notice of "Two same parameters", once per program run.
    if (sameParamNoticePending && gSource == 0 && p.sameParam != 0) {
        if (p.machineType == 0 && !RoiEditorRules::IsProductPoint(0, index) && p.detectOn[0] != 0) {
            sameParamNoticePending = false;
            warn(text(119));
        } else if ((p.machineType == 1 || p.machineType == 2) && index > 1) {
            sameParamNoticePending = false;
            warn(text(371));
        }
        if (!openingGoesOn())
            return;
    }

    v->DeselectROI();
    editedDetect = index;
    SlotChangeSource(gSource);
}

// ---------------------------------------------------------------- pages

void DrawROIWidget::SlotChangePage()
{
    SettingsHost& w = *window;
    for (QObject* child : children())
        if (QWidget* control = qobject_cast<QWidget*>(child); control && control != showHideButton)
            control->hide();
    showHideButton->show();

    QList<QWidget*> shown{sourceBox};
    if (numCamera > 1)
        shown << cameraBox;
    switch (gSource) {
    case 0:
        shown << detectBox << endSetButton << changeOpButton;
        if (templatePage == 0) {
            changeOpButton->setText(text(52));
            shown << drawRectButton << drawCircleButton << drawPolygonButton << drawHandButton << copyButton
                  << deleteRoiButton << deleteAllRoiButton;
        } else {
            changeOpButton->setText(text(50));
            shown << tempLastButton << tempNextButton << tempDeleteButton;
            if (w.cycleState().resultState == ResultState::NgAlarmStop)
                shown << autoChangeButton;
        }
        break;
    case 1:
        if (w.cycleState().resultState == ResultState::NgAlarmStop)
            shown << addTempButton << noCheckButton << helpButton << autoChangeButton << reCheckButton;
        else
            shown << endSetButton;
        break;
    case 2:
        shown << detectBox << endSetButton << tempLastButton << tempNextButton << addTempButton;
        break;
    case 3:
    case 4:
        shown << detectBox << endSetButton << tempLastButton << tempNextButton;
        break;
    default:
        break;
    }
    for (QWidget* control : qAsConst(shown))
        control->show();

    if (gSource == 0 && continuation()) {
        drawTool = DrawTool::None;
        setCheckable();
    }
    if (QLayout* l = layout())
        l->activate();
    move(panelLeft ? 0 : gShowW - kWidth, 0);
    update();
    // The views lay their headers out again, clear of the panel where it now stands.
    for (int c = 0; c < numCamera; ++c)
        if (CammerWidget* v = view(c))
            v->update();
}

void DrawROIWidget::SlotChangeOp()
{
    templatePage = 1 - templatePage;
    SlotChangePage();
}

void DrawROIWidget::SlotShowHide()
{
    panelLeft = !panelLeft;
    SlotChangePage();
}

void DrawROIWidget::SlotHelp()
{
    gHelpC = 6;
    if (window)
        window->showPage(SettingsHost::Page::Help, "help");
}

void DrawROIWidget::SlotAutoChange()
{
    SettingsHost& w = *window;
    if (w.cycleState().resultState != ResultState::NgAlarmStop || !(gSource == 0 || gSource == 1) || !currentIsCamera())
        return;
    if (gSource == 1) {
        setSource(0);
        return;
    }
    setSource(1);
    for (int c = 0; c < numCamera; ++c) {
        CammerWidget* v = view(c);
        if (v && !v->channel().cameraOk && v->blinkTimer)
            v->blinkTimer->start(1000);
    }
}

void DrawROIWidget::SlotTimerAutoC() {}

// ---------------------------------------------------------------- browsing

void DrawROIWidget::SlotTempLast()
{
    browse(false);
}

void DrawROIWidget::SlotTempNext()
{
    browse(true);
}

void DrawROIWidget::browse(bool forward)
{
    CammerWidget* v = currentView();
    const int d = editedDetect;
    if (!v)
        return;
    CameraChannel& ch = v->channel();
    if (ch.templateShown < 0 || ch.templateShown >= gTempNum || d < 0 || d >= gDNum || d >= 8)
        return;
    switch (gSource) {
    case 0: {
        const std::vector<int>& used = ch.templateValid[d];
        ch.templateShown = RoiEditorRules::StepToUsed(ch.templateShown, int(used.size()), forward,
                                                      [&used](int slot) { return used[size_t(slot)] == 1; });
        showTemplate(v, d, ch.templateShown);
        break;
    }
    case 2: {
        const int n = std::min(ch.recentNgCount[d], 3);
        ch.recentNgShown = n == 0 ? 0 : RoiEditorRules::Step(ch.recentNgShown, n, forward);
        if (n > 0 && ch.recentNg[d][ch.recentNgShown] && v->displaySource)
            std::memcpy(v->displaySource, ch.recentNg[d][ch.recentNgShown], size_t(ch.frameBytes));
        break;
    }
    case 3:
    case 4:
        if (pictureCount > 0) {
            pictureIndex = RoiEditorRules::Step(pictureIndex, pictureCount, forward);
            LoadPic();
        }
        break;
    default:
        break;
    }
    v->update();
}

void DrawROIWidget::LoadPic()
{
    pictureCamera = cameraBox->currentIndex();
    if (pictureCamera < 0 || pictureCamera >= numCamera || pictureCamera >= 8)
        pictureCamera = 0;
    picturePoint = detectBox->currentIndex();
    if (picturePoint < 0 || picturePoint >= gDNum || picturePoint >= 8)
        picturePoint = 0;
    if (!window)
        return;
    const QDir& folder = window->alarmFolders[pictureCamera][picturePoint][pictureOk ? 1 : 0];
    const QFileInfoList pictures = folder.entryInfoList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Time);
    pictureCount = pictures.size();
    if (pictureCount == 0) {
        pictureIndex = 0;
        pictureName.clear();
        return;
    }
    pictureIndex = std::min(std::max(pictureIndex, 0), pictureCount - 1);
    const QFileInfo& shown = pictures.at(pictureIndex);
    pictureName = shown.completeBaseName();
    picture = QImage(shown.absoluteFilePath());
}

void DrawROIWidget::ChangeDetectNum(int n)
{
    const QSignalBlocker blocker(detectBox);
    detectBox->clear();
    for (int k = 0; k < n && k < 8; ++k)
        detectBox->addItem(text(46).arg(text(477 + k)), 0);
}
