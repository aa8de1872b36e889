/*
 * Shows a project's plan in a scroll area: CGramonDoc reads the plan picture, PlanCanvas paints
 * it, and one CDeviceButton per device of the plan sits on the canvas. CGramonView opens the
 * start-up or chosen project and loads plan 0, and it changes plans by destroying every device
 * button and building those of the next plan. The project tables work as cursors, because a Find
 * call moves the current record. Code that looks up another plan therefore moves back to the shown
 * one afterwards. Button presses open information dialogs or change plan, and the blink tick
 * flashes indicators and the icons of devices in alarm or fault.
 */
#include "PlanView.h"

#include "DeviceInfoDlg.h"
#include "Dib.h"
#include "GeneralConfigDlg.h"
#include "GramonTexts.h"
#include "IconCache.h"
#include "Lookups.h"
#include "MainFrame.h"
#include "MonitorCommands.h"
#include "PlanPicture.h"
#include "ProgramFolder.h"
#include "ProgramTexts.h"
#include "Resources.h"
#include "RtfViewerDlg.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

namespace gramon {

namespace {

// Paints the picture of the plan on display at its origin, 1:1; the device buttons are its
// children, so they scroll with it.
class PlanCanvas : public QWidget {
public:
    PlanCanvas(const CGramonDoc &doc, QWidget *parent) : QWidget(parent), doc_(doc)
    {
        setObjectName(QStringLiteral("canvas"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (doc_.picture().isNull())
            return;
        QPainter p(this);
        p.drawImage(QPoint(0, 0), doc_.picture());
    }

private:
    // The view's document, held by reference, so it must outlive the canvas.
    const CGramonDoc &doc_;
};

// A name read from a project file opens a file only when it is one plain name.
QString plainFile(const QString &folder, const QString &name)
{
    // Any name that is not plain, and the . and .. entries, yield an empty string, which callers
    // treat as no file. A project field therefore cannot name a file elsewhere.
    if (!varnel::isPlainName(name) || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return folder + name;
}

} // namespace

QString CGramonDoc::OnOpenDocument(const QString &planFile)
{
    // The old picture is dropped first, so a failed open leaves the document without one. An empty
    // return means success; anything else is the message to show.
    picture_ = QImage();
    const QString path = planPicturePath(planFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A failed open is told apart: an OpenError on a file that exists is reported as denied
        // access, and on a missing one as not found.
        switch (file.error()) {
        case QFileDevice::OpenError:
            return QFileInfo::exists(path) ? text(kStrDocAccessDenied).arg(path) : text(kStrDocNotFound).arg(path);
        case QFileDevice::PermissionsError:
            return text(kStrDocAccessDenied).arg(path);
        default:
            return text(kStrFailedToOpenDoc);
        }
    }
    const qint64 length = file.size();
    // A plan picture is at most the cap in 32-bit pixels plus its headers.
    if (length > qint64(varnel::kMaxPictureSide) * varnel::kMaxPictureSide * 4 + (1 << 16))
        return text(kStrDrawingTooBig);
    const QByteArray bytes = file.readAll();
    // A short read, such as a file that shrank after its size was taken, counts as a failed open.
    if (bytes.size() != length)
        return text(kStrFailedToOpenDoc);
    const PlanPictureRead read = decodePlanPicture(bytes);
    if (read.errorText != 0)
        return text(read.errorText);
    picture_ = read.image;
    size_ = picture_.size();
    pathName_ = path;
    return QString();
}

CDeviceButton::CDeviceButton(qint32 device, qint32 openedPlan, QWidget *parent)
    : QPushButton(parent), device_(device), openedPlan_(openedPlan)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    varnel::markAsDeviceButton(this);
}

// A right press emits rightPressed and is kept from QPushButton, so it neither presses the button
// nor leads to clicked. Every other press keeps the normal behaviour.
void CDeviceButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        emit rightPressed(this);
        event->accept();  // not passed on
        return;
    }
    QPushButton::mousePressEvent(event);
}

// Sets the canvas to the document's size, the blink timer to 800 ms, and three replaceable hooks
// for message boxes, the project file chooser and dialogs. The Home and Up buttons are found in
// the frame by their command ids as object names, and a missing one is skipped. The frame's
// removeDeviceButtons hook points at this view until the destructor clears it.
CGramonView::CGramonView(CMainFrame &frame, QWidget *parent)
    : QScrollArea(parent), frame_(frame), project_(frame.project()), canvas_(new PlanCanvas(doc_, this)),
      blink_(new QTimer(this))
{
    setObjectName(QStringLiteral("CGramonView"));
    setWidget(canvas_);
    setWidgetResizable(false);
    canvas_->resize(doc_.size());
    blink_->setObjectName(QString::number(kBlinkTimer));
    blink_->setInterval(800);
    connect(blink_, &QTimer::timeout, this, &CGramonView::OnBlinkTick);
    messages_ = [this](QMessageBox::Icon icon, const QString &message) {
        QMessageBox box(icon, text(kStrAppTitle), message, QMessageBox::Ok, this);
        box.exec();
    };
    chooseFile_ = [this] {
        return QFileDialog::getOpenFileName(this, QString(), project_.ProjectsFolder(), QStringLiteral("*.prj"));
    };
    runDialog_ = [](QDialog &dialog) { dialog.exec(); };

    if (auto *home = frame_.findChild<QAbstractButton *>(QString::number(IDC_HOME))) {
        connect(home, &QAbstractButton::clicked, this, &CGramonView::OnHome);
        home->setStatusTip(varnel::splitCommandPrompt(text(kStrHomePrompt)).status);
    }
    if (auto *up = frame_.findChild<QAbstractButton *>(QString::number(IDC_UP))) {
        connect(up, &QAbstractButton::clicked, this, &CGramonView::OnUp);
        up->setStatusTip(varnel::splitCommandPrompt(text(kStrUpPrompt)).status);
    }
    frame_.hooks().removeDeviceButtons = [this] { varnel::DestroyDeviceButtons(this); };
    frame_.commands().attachView(*this);
    updateCommands();
}

CGramonView::~CGramonView()
{
    frame_.hooks().removeDeviceButtons = nullptr;
}

void CGramonView::showMessage(QMessageBox::Icon icon, const QString &message)
{
    // While inFrame_ is set, messages go to the status bar instead of a modal box.
    if (inFrame_) {
        frame_.statusBar()->showMessage(message);
        return;
    }
    messages_(icon, message);
}

void CGramonView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // After the window is up, from the event loop: the start-up project's messages are modal
    // boxes, and a modal loop run while Qt is still showing the window's children kills it.
    if (firstActivation_)
        QMetaObject::invokeMethod(this, &CGramonView::OnInitialUpdate, Qt::QueuedConnection);
}

// Runs once, queued from showEvent. The icon size is read from the settings only here, and every
// button of this view takes it.
void CGramonView::OnInitialUpdate()
{
    if (!firstActivation_)
        return;
    firstActivation_ = false;
    iconSize_ = frame_.app().settings().IconSize;
    icons_ = std::make_unique<varnel::IconCache>(project_.ObjectsFolder(), iconSize_);
    applyScrollRange();
    OpenStartupProject();
}

// The scroll area does not resize its widget, so sizing the canvas to the picture sets the scroll
// range.
void CGramonView::applyScrollRange()
{
    canvas_->resize(doc_.size());
}

void CGramonView::updateCommands()
{
    // Home and Up are enabled or disabled together, in both the buttons and the menu actions.
    const bool enabled = OnUpdateNeedsSubPlan();
    for (int id : {IDC_HOME, IDC_UP}) {
        if (auto *b = frame_.findChild<QAbstractButton *>(QString::number(id)))
            b->setEnabled(enabled);
        if (QAction *a = frame_.commands().action(id))  // the menu's View commands
            a->setEnabled(enabled);
    }
}

bool CGramonView::OnUpdateNeedsSubPlan() const
{
    return varnel::OnUpdateNeedsSubPlan(project_.project());
}

void CGramonView::closeOpenProject()
{
    if (project_.projectOpen()) {
        varnel::DestroyDeviceButtons(this);
        project_.CloseProject();
    }
}

// An empty settings name opens nothing. Otherwise the open project is closed and the view is
// registered with the project before any check or open.
void CGramonView::OpenStartupProject()
{
    const QString name = frame_.app().settings().InitSheet;
    if (name.isEmpty())
        return;
    closeOpenProject();
    project_.project().SetCurrentDocView(&doc_, this);
    if (!isUsableProjectName(name)) {
        // A name from the settings file never leads outside the projects folder.
        showMessage(QMessageBox::Information, text(kStrProjectNotFound));
        updateCommands();
        return;
    }
    // Looks for name/name.prj in the projects folder and falls back to the upper-case extension
    // only when the lower-case file is missing and the other one exists.
    const QString folder = project_.ProjectsFolder() + QLatin1Char('/') + name + QLatin1Char('/');
    QString path = folder + name + QStringLiteral(".prj");
    if (!QFileInfo::exists(path) && QFileInfo::exists(folder + name + QStringLiteral(".PRJ")))
        path = folder + name + QStringLiteral(".PRJ");
    project_.SetProjectPaths(path);
    // Plan 0 is loaded only when the project opened; either way the scroll range and the commands
    // are refreshed.
    if (project_.OpenProject(path))
        LoadPlan(0);
    applyScrollRange();
    updateCommands();
}

// Works from the current PlanoActivo record, so the plan cursor must already be on the plan to
// show.
void CGramonView::ShowPlan()
{
    varnel::PlanoActivo *planos = project_.project().planos();
    if (!planos)
        return;
    const QString planFile = plainFile(project_.projectFolder(), planos->Fondo);
    // A missing picture file leaves the document as it was and shows nothing. A file that fails to
    // decode shows its error and leaves no picture.
    if (!planFile.isEmpty() && QFileInfo::exists(planFile)) {
        const QString error = doc_.OnOpenDocument(planFile);
        if (!error.isEmpty())
            showMessage(QMessageBox::Information, error);
        else
            doc_.setPathName(planFile);
        canvas_->update();
    }
    doc_.setTitle(project_.projectName());
    frame_.setDocumentTitle(project_.projectName());
    if (QLabel *plan = frame_.pane(2))
        plan->setText(text(kStrPlanLabel) + QLatin1Char(' ') + planos->Denominacion.value());
    if (QLabel *level = frame_.pane(3))
        level->setText(text(kStrLevelLabel) + QLatin1Char(' ') + QString::number(planos->Nivel.value()));
}

// Moves the plan cursor to id, shows that plan, then makes one button for each device whose plan
// is id.
void CGramonView::LoadPlan(qint32 id)
{
    varnel::GraphicProject &p = project_.project();
    if (!p.planos())
        return;
    varnel::FindPlan(*p.planos(), id);
    ShowPlan();
    varnel::DispositivosActivos *devices = p.dispositivos();
    if (devices && devices->recordCount() > 0) {
        const auto byPlan = varnel::DispositivosActivos::byPlan(id);
        // findFirst and findNext move the device cursor. CreateDeviceButton reads the current
        // record, so it must run before the next findNext.
        for (bool found = devices->findFirst(byPlan); found; found = devices->findNext(byPlan)) {
            // A symbol missing from the library gives a button without icon, never the icon of
            // the symbol looked up before.
            const bool symbol = p.simbolos() && varnel::FindSymbol(*p.simbolos(), devices->ID_Simbolo);
            CreateDeviceButton(symbol);
        }
    }
    updateCommands();
}

void CGramonView::ChangePlan(qint32 id)
{
    if (varnel::PlanoActivo *planos = project_.project().planos())
        varnel::FindPlan(*planos, id);
    // Every button of the old plan is removed before the new plan's buttons are made.
    varnel::DestroyDeviceButtons(this);
    LoadPlan(id);
}

// Returns the current symbol record's bitmap for the state. An unknown state, a missing symbol
// table or a missing icon cache give an empty icon.
QIcon CGramonView::symbolIcon(int state)
{
    const varnel::Simbolos *s = project_.project().simbolos();
    if (!s || !icons_)
        return QIcon();
    QString name;
    switch (state) {
    case varnel::kStateNormal: name = s->BitmapNormal; break;
    case varnel::kStateAlarm: name = s->BitmapAlarma; break;
    case varnel::kStateFault: name = s->BitmapAveria; break;
    case varnel::kStateDisabled: name = s->BitmapDesconexion; break;
    default: return QIcon();
    }
    return icons_->icon(name);
}

// Builds the button for the current device record, centred on its X and Y: with a size of 32 and X
// = 100, it spans 84 to 116. Object names count up from kFirstButtonId and are not reused within
// the view.
void CGramonView::CreateDeviceButton(bool haveSymbol)
{
    varnel::GraphicProject &p = project_.project();
    varnel::DispositivosActivos &d = *p.dispositivos();
    const int size = iconSize_;
    auto *button = new CDeviceButton(d.ID_Dispositivo, d.ID_SubPlano, canvas_);
    button->setObjectName(QString::number(kFirstButtonId + buttonCounter_++));
    button->setGeometry(d.X - size / 2, d.Y - size / 2, size, size);
    button->setText(QStringLiteral("%1 ").arg(d.Tipo.value()));
    if (d.Tipo == varnel::kNavigationObject) {
        // The name of the plan it opens; PlanoActivo goes back to the plan on display.
        QString planName;
        if (varnel::PlanoActivo *planos = p.planos()) {
            const qint32 shown = planos->ID_Plano;
            if (varnel::FindPlan(*planos, d.ID_SubPlano))
                planName = planos->Denominacion;
            varnel::FindPlan(*planos, shown);
        }
        button->setToolTip(text(kStrAccessTo) + planName);
    } else {
        button->setToolTip(d.Denominacion);
    }
    // The type number stays as the label when the symbol is missing or its icon is null.
    if (haveSymbol) {
        const QIcon icon = symbolIcon(d.Estado);
        button->setIcon(icon);
        button->setIconSize(QSize(size, size));
        if (!icon.isNull())
            button->setText(QString());
    }
    // The lambda captures the button, so the slot knows which one was pressed.
    connect(button, &QPushButton::clicked, this, [this, button] { onButtonClicked(button); });
    connect(button, &CDeviceButton::rightPressed, this, &CGramonView::onButtonRightPressed);
    button->show();
}

// The device is found again by its id, because the cursor may have moved since the button was
// made; an unknown id does nothing.
void CGramonView::onButtonClicked(CDeviceButton *button)
{
    varnel::GraphicProject &p = project_.project();
    varnel::DispositivosActivos *devices = p.dispositivos();
    if (!devices || !varnel::FindDevice(*devices, button->device()))
        return;
    const varnel::DispositivosActivos &d = *devices;
    const auto number = [](qint64 v) { return QString::number(v); };
    switch (d.Tipo) {
    case varnel::kNavigationObject:
        // Plans are not changed in automatic mode.
        if (!frame_.IsAutomaticMode()) {
            const qint32 plan = button->openedPlan();
            // The button is deleted by the plan change, from the event loop.
            QTimer::singleShot(0, this, [this, plan] { ChangePlan(plan); });
        }
        return;
    case varnel::kAnalogueDevice: {
        CAnalogDeviceInfoDlg dlg(this);
        dlg.setField(IDC_INFO_TYPE, text(kStrAnalogueDevice));
        dlg.setField(IDC_INFO_DEVICE, d.Denominacion);
        dlg.setField(IDC_INFO_ZONE, d.DenominacionZona);
        dlg.setField(IDC_INFO_POINT, d.DenominacionPunto);
        // The point value is shown only for a device in alarm; otherwise it reads 0.
        dlg.setField(IDC_INFO_POINT_VALUE, d.Estado == varnel::kStateAlarm ? number(d.ValorPunto) : QStringLiteral("0"));
        dlg.setField(IDC_INFO_PANEL, number(d.Central));
        dlg.setField(IDC_INFO_LOOP, number(d.Lazo));
        dlg.setField(IDC_INFO_ADDRESS, number(d.Direccion));
        runDialog_(dlg);
        return;
    }
    case varnel::kAnaloguePanel: {
        CAnalogPanelInfoDlg dlg(this);
        dlg.setField(IDC_INFO_TYPE, text(kStrAnaloguePanel));
        dlg.setField(IDC_INFO_DEVICE, d.Denominacion);
        dlg.setField(IDC_INFO_PANEL, number(d.Central));
        runDialog_(dlg);
        return;
    }
    case varnel::kConventionalDevice: {
        CConvDeviceInfoDlg dlg(this);
        dlg.setField(IDC_INFO_TYPE, text(kStrConventionalDevice));
        dlg.setField(IDC_INFO_DEVICE, d.Denominacion);
        dlg.setField(IDC_INFO_ZONE, d.DenominacionZona);
        dlg.setField(IDC_INFO_POINT, d.DenominacionPunto);
        dlg.setField(IDC_INFO_PANEL, number(d.Central));
        dlg.setField(IDC_INFO_LOOP, number(d.Lazo));
        dlg.setField(IDC_INFO_ADDRESS, number(d.Direccion));
        runDialog_(dlg);
        return;
    }
    case varnel::kInformationObject: {
        // The file named by the device record must be a plain name inside the Information folder.
        // When it is not, or the file is missing, the name replaces %s in a warning.
        const QString folder = project_.ProgramFolder() + QStringLiteral("/Information/");
        const QString fileName = d.FileName;
        const QString path = plainFile(folder, fileName);
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            showMessage(QMessageBox::Warning, text(kStrFileNotFound).replace(QStringLiteral("%s"), fileName));
            return;
        }
        CRtfViewerDlg viewer(folder, fileName, this);
        runDialog_(viewer);
        return;
    }
    default:
        return;
    }
}

// Only navigation objects answer a right press. Their dialog names the plan they open, and the
// plan cursor is put back on the shown plan afterwards.
void CGramonView::onButtonRightPressed(CDeviceButton *button)
{
    varnel::GraphicProject &p = project_.project();
    varnel::DispositivosActivos *devices = p.dispositivos();
    if (!devices || !varnel::FindDevice(*devices, button->device()) || devices->Tipo != varnel::kNavigationObject)
        return;
    QString planName;
    if (varnel::PlanoActivo *planos = p.planos()) {
        const qint32 shown = planos->ID_Plano;
        if (varnel::FindPlan(*planos, devices->ID_SubPlano))
            planName = planos->Denominacion;
        varnel::FindPlan(*planos, shown);
    }
    CNavObjectInfoDlg dlg(this);
    dlg.setField(IDC_INFO_TYPE, text(kStrObjectEntry));
    dlg.setField(IDC_INFO_DEVICE, devices->Denominacion);
    dlg.setField(IDC_INFO_PLAN_LEVEL, planName);
    runDialog_(dlg);
}

// Home goes to plan 0, but not in automatic mode or when OnUpdateNeedsSubPlan is false.
void CGramonView::OnHome()
{
    if (frame_.IsAutomaticMode() || !OnUpdateNeedsSubPlan())
        return;
    ChangePlan(0);
}

void CGramonView::OnUp()
{
    if (frame_.IsAutomaticMode() || !OnUpdateNeedsSubPlan())
        return;
    varnel::GraphicProject &p = project_.project();
    ChangePlan(varnel::ParentPlanOf(*p.planos(), *p.dispositivos()));
}

// A cancelled chooser returns an empty path and leaves the open project untouched.
void CGramonView::OnOpenProject()
{
    const QString path = chooseFile_();
    if (path.isEmpty())
        return;
    closeOpenProject();
    project_.project().SetCurrentDocView(&doc_, this);
    project_.SetProjectPaths(path);
    if (project_.OpenProject(path))
        LoadPlan(0);
    updateCommands();
}

void CGramonView::OnCloseProject()
{
    // The buttons go before the project closes.
    varnel::DestroyDeviceButtons(this);
    project_.CloseProject();
    updateCommands();
}

// Each tick flips phase_. Active indicators alternate between their colour and grey, and inactive
// ones are not touched here. Buttons of devices in alarm or fault alternate between their state
// icon and the normal icon.
void CGramonView::OnBlinkTick()
{
    phase_ = !phase_;
    const QColor grey(192, 192, 192);  // the indicators at rest
    const struct {
        bool on;
        int label;
        QColor colour;
    } indicators[] = {
        {state_.alarmActive, IDC_INDICATOR_ALARM, QColor(Qt::red)},
        {state_.multipleAlarm, IDC_INDICATOR_MULTIPLE, QColor(Qt::red)},
        {state_.faultActive, IDC_INDICATOR_FAULT, QColor(Qt::yellow)},
    };
    for (const auto &i : indicators) {
        if (i.on)
            frame_.setLabelBackground(i.label, phase_ ? i.colour : grey);
    }
    varnel::GraphicProject &p = project_.project();
    if (!p.dispositivos() || !p.simbolos())
        return;
    for (QWidget *w : varnel::deviceButtons(this)) {
        auto *button = qobject_cast<CDeviceButton *>(w);
        if (!button || !varnel::FindDevice(*p.dispositivos(), button->device()))
            continue;
        const qint32 state = p.dispositivos()->Estado;
        if (state != varnel::kStateAlarm && state != varnel::kStateFault)
            continue;
        // A device whose symbol is missing loses its icon, so it never keeps one from another
        // symbol.
        if (!varnel::FindSymbol(*p.simbolos(), p.dispositivos()->ID_Simbolo)) {
            button->setIcon(QIcon());
            continue;
        }
        button->setIcon(symbolIcon(phase_ ? state : varnel::kStateNormal));
    }
}

} // namespace gramon
