#include "MainFrame.h"

#include "AnsiCodePage.h"
#include "Artwork.h"
#include "FirePanelDlg.h"
#include "DeviceEvents.h"
#include "DuvaneRoad.h"
#include "EventTexts.h"
#include "GramonTexts.h"
#include "HostError.h"
#include "LabelInk.h"
#include "LinkFactory.h"
#include "ModemDial.h"
#include "MonitorCommands.h"
#include "MonitorPrompts.h"
#include "PanelEmulationDlg.h"
#include "PanelRoad.h"
#include "Resources.h"
#include "PlanView.h"
#include "SafetyKeysDlg.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "EventWait.h"

#include <algorithm>

namespace gramon {

namespace {

Q_LOGGING_CATEGORY(lcLink, "varnel.monitor.link", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

constexpr int kDisplayLabels[] = {IDC_DISPLAY_LINE1, IDC_DISPLAY_LINE2, IDC_DISPLAY_LINE3, IDC_DISPLAY_LINE4};
constexpr int kPaneIds[6] = {ID_SEPARATOR, ID_INDICATOR_LINK, ID_INDICATOR_PLAN,
                             ID_INDICATOR_LEVEL, ID_INDICATOR_DATE, ID_INDICATOR_TIME};

QToolButton *barButton(QWidget *parent, int id, int icon, int tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::number(id));
    b->setIcon(monitorIcon(icon));
    b->setIconSize(QSize(32, 32));
    b->setToolTip(text(tip));
    b->setAutoRaise(false);
    return b;
}

QLabel *displayLabel(QWidget *parent, int id)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::number(id));
    l->setAutoFillBackground(true);
    l->setFrameStyle(QFrame::NoFrame);
    l->setIndent(6);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, CMainFrame::kNormalBackground);
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 40);
    return l;
}

QLabel *indicator(QWidget *parent, int id, int textId)
{
    auto *l = new QLabel(text(textId), parent);
    l->setObjectName(QString::number(id));
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMargin(2);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(192, 192, 192));
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    // A letter's room on each side, so that the text keeps off the frame.
    varnel::holdInkInFrame(l, l->fontMetrics().horizontalAdvance(QLatin1Char('x')));
    return l;
}

} // namespace

const QColor CMainFrame::kErrorBackground(255, 255, 0);
const QColor CMainFrame::kNormalBackground(255, 255, 255);

CMainFrame::CMainFrame(CGramonApp &app, MonitorPrompts &prompts, MonitorTimings timings, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      app_(app), prompts_(prompts), timings_(timings), events_(app.programFolder()),
      project_(app.programFolder(), *this)
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowIcon(monitorIcon(IDR_MAINFRAME));
    setDocumentTitle(QString());
    events_.setStatus(this);

    watchdog_ = new QTimer(this);
    watchdog_->setObjectName(QStringLiteral("10"));
    rotation_ = new QTimer(this);
    rotation_->setObjectName(QStringLiteral("5"));
    flash_ = new QTimer(this);
    flash_->setObjectName(QStringLiteral("100"));
    clock_ = new QTimer(this);
    clock_->setObjectName(QStringLiteral("4096"));
    connect(watchdog_, &QTimer::timeout, this, &CMainFrame::watchdogTick);
    connect(rotation_, &QTimer::timeout, this, [this] {
        if (hooks_.rotationTick && !ended_)
            hooks_.rotationTick();
    });
    connect(flash_, &QTimer::timeout, this, [this] { QApplication::alert(this); });
    connect(clock_, &QTimer::timeout, this, &CMainFrame::updateClock);
    // A log taken away while no event comes is told all the same, before the next event.
    connect(clock_, &QTimer::timeout, this, [this] {
        if (!ended_)
            events_.watch();
    });
    logRetry_ = new QTimer(this);
    logRetry_->setObjectName(QStringLiteral("eventLogRetry"));
    connect(logRetry_, &QTimer::timeout, this, [this] {
        if (!ended_)
            events_.retry();
    });

    // The port is chosen once, by the setting read at start; 0 names none.
    try {
        link_ = varnel::makeLink({false, app_.settings().ComPort, QString(), 0});
        connect(link_.get(), &varnel::Link::readyRead, this, &CMainFrame::onReadyRead);
        connect(link_.get(), &varnel::Link::stateChanged, this, &CMainFrame::onLinkStateChanged);
    } catch (const varnel::HostError &e) {
        qCWarning(lcLink) << "no port:" << e.description();
    }

    // The dialog bar over the plan view's area, which stays empty until a project is shown.
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildDialogBar();
    column->addWidget(dialogBar_);
    buildEventLogWarning();
    column->addWidget(logWarning_);
    view_ = new QWidget(central);
    view_->setObjectName(QStringLiteral("view"));
    view_->setAutoFillBackground(true);
    column->addWidget(view_, 1);
    setCentralWidget(central);
    buildStatusBar();
    commands_ = new CMonitorCommands(*this, prompts_);
    hooks_.openFirePanel = [this](bool restricted) {
        CFirePanelDlg view(panelKeys_, events_, restricted, timings_.firePanelIdle, this);
        view.exec();
    };
    hooks_.openPanelEmulation = [this](bool restricted) {
        CPanelEmulationDlg emulation(panelKeys_, events_, restricted, this);
        emulation.exec();
    };

    devices_ = new DeviceEvents(*this, std::make_unique<EffectSoundPlayer>());
    display_ = new EventDisplay(*this);
    hooks_.resetDeviceStates = [this] { devices_->ResetDeviceStates(); };
    hooks_.silenceSounds = [this] { devices_->PlayEventSound(0); };
    hooks_.clearEventLines = [this] { display_->ClearEventLines(); };
    hooks_.rotationTick = [this] { display_->RotationTick(); };
    hooks_.spinStep = [this](int step) { display_->SpinStep(step); };
    hooks_.applyDeviceEvent = [this](int panel, int loop, int address, int state, int value) {
        ApplyDeviceEvent(panel, loop, address, state, value);
    };
    hooks_.resetEventCounters = [this] { display_->setRotationIndex(0); };

    // The road of the protocol name; with any other name the bytes only reach the receiver.
    switch (app_.road()) {
    case ProtocolRoad::Varnel: installVarnelRoad(*this); break;
    case ProtocolRoad::Duvane: installDuvaneRoad(*this); break;
    default: break;
    }
}

void CMainFrame::ApplyDeviceEvent(int panel, int loop, int address, int state, int value)
{
    devices_->ApplyDeviceEvent(panel, loop, address, state, value);
}

void CMainFrame::setViewWidget(QWidget *view)
{
    auto *column = static_cast<QVBoxLayout *>(centralWidget()->layout());
    delete column->replaceWidget(view_, view);  // the old view's layout item is ours to delete
    delete view_;
    view_ = view;
    column->setStretchFactor(view_, 1);
    if (auto *plans = qobject_cast<CGramonView *>(view))
        devices_->setView(plans);
}

CMainFrame::~CMainFrame()
{
    // The plan view takes its hooks off the frame as it goes: it goes while the frame is whole.
    delete view_;
    view_ = nullptr;
    qApp->removeEventFilter(this);
    events_.setStatus(nullptr);
    if (link_) {
        link_->disconnect(this);  // its close on the way out is no news to a window going away
        link_.reset();
    }
}

void CMainFrame::buildDialogBar()
{
    dialogBar_ = new QFrame(this);
    dialogBar_->setObjectName(QString::number(IDD_DIALOGBAR));
    dialogBar_->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    QWidget *bar = dialogBar_;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);

    auto *buttons = new QGridLayout;
    buttons->setSpacing(2);
    auto *home = barButton(bar, IDC_HOME, IDI_HOME, kStrHomeTip);
    auto *up = barButton(bar, IDC_UP, IDI_UP, kStrUpTip);
    auto *panel = barButton(bar, IDC_FIRE_PANEL, IDI_FIRE_PANEL, kStrFirePanelTip);
    auto *about = barButton(bar, ID_APP_ABOUT, IDI_ABOUT, kStrAboutTip);
    connect(about, &QToolButton::clicked, this, [this] {
        if (auto *a = findChild<QAction *>(QString::number(ID_APP_ABOUT)))
            a->trigger();
    });
    buttons->addWidget(home, 0, 0);
    buttons->addWidget(up, 0, 1);
    buttons->addWidget(panel, 1, 0);
    buttons->addWidget(about, 1, 1);
    row->addLayout(buttons);

    auto *display = new QFrame(bar);
    display->setObjectName(QStringLiteral("display"));
    display->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    display->setAutoFillBackground(true);
    QPalette dp = display->palette();
    dp.setColor(QPalette::Window, kNormalBackground);
    display->setPalette(dp);
    auto *lines = new QVBoxLayout(display);
    lines->setContentsMargins(2, 2, 2, 2);
    lines->setSpacing(0);
    for (int id : kDisplayLabels)
        lines->addWidget(displayLabel(display, id));
    row->addWidget(display, 1);

    auto *spin = new QWidget(bar);
    spin->setObjectName(QString::number(IDC_SPIN));
    auto *spinColumn = new QVBoxLayout(spin);
    spinColumn->setContentsMargins(0, 0, 0, 0);
    spinColumn->setSpacing(0);
    for (int step : {+1, -1}) {
        auto *arrow = new QToolButton(spin);
        arrow->setObjectName(step > 0 ? QStringLiteral("up") : QStringLiteral("down"));
        arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        connect(arrow, &QToolButton::clicked, this, [this, step] {
            if (hooks_.spinStep)
                hooks_.spinStep(step);
        });
        spinColumn->addWidget(arrow);
    }
    row->addWidget(spin);

    auto *modeBox = new QGroupBox(text(kStrModeGroup), bar);
    modeBox->setObjectName(QStringLiteral("mode"));
    auto *modeColumn = new QVBoxLayout(modeBox);
    auto *automatic = new QRadioButton(text(kStrAutomatic), modeBox);
    automatic->setObjectName(QString::number(IDC_AUTOMATIC));
    auto *manual = new QRadioButton(text(kStrManual), modeBox);
    manual->setObjectName(QString::number(IDC_MANUAL));
    mode_ = new QButtonGroup(this);
    mode_->addButton(automatic, IDC_AUTOMATIC);
    mode_->addButton(manual, IDC_MANUAL);
    automatic->setChecked(true);
    modeColumn->addWidget(automatic);
    modeColumn->addWidget(manual);
    row->addWidget(modeBox);

    auto *indicators = new QGridLayout;
    indicators->setSpacing(3);
    QLabel *lamps[] = {indicator(bar, IDC_INDICATOR_ALARM, kStrIndicatorAlarm),
                       indicator(bar, IDC_INDICATOR_MULTIPLE, kStrIndicatorMultiple),
                       indicator(bar, IDC_INDICATOR_FAULT, kStrIndicatorFault),
                       indicator(bar, IDC_INDICATOR_DISABLED, kStrIndicatorDisabled)};
    int lampWidth = 0;
    for (QLabel *l : lamps)
        lampWidth = std::max({lampWidth, l->sizeHint().width(), l->minimumWidth()});
    for (int i = 0; i < 4; ++i) {
        lamps[i]->setMinimumWidth(lampWidth);
        indicators->addWidget(lamps[i], i / 2, i % 2);
    }
    // Two labels of the bar with no text of their own.
    for (int id : {IDC_LABEL_1033, IDC_LABEL_1037}) {
        auto *l = new QLabel(bar);
        l->setObjectName(QString::number(id));
        indicators->addWidget(l, 2, id == IDC_LABEL_1033 ? 0 : 1);
    }
    row->addLayout(indicators);

    auto *toggle = new QAction(this);  // shows and hides the bar
    toggle->setObjectName(QStringLiteral("ID_VIEW_DIALOGBAR"));
    toggle->setCheckable(true);
    toggle->setChecked(true);
    connect(toggle, &QAction::toggled, dialogBar_, &QWidget::setVisible);
    addAction(toggle);
}

void CMainFrame::buildEventLogWarning()
{
    // A band across the window under the dialog bar: it stays in sight, and nothing waits for
    // the operator to answer it.
    logWarning_ = new QFrame(this);
    logWarning_->setObjectName(QStringLiteral("eventLogWarning"));
    logWarning_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    logWarning_->setAutoFillBackground(true);
    QPalette p = logWarning_->palette();
    p.setColor(QPalette::Window, QColor(176, 0, 0));
    p.setColor(QPalette::WindowText, Qt::white);
    logWarning_->setPalette(p);
    auto *row = new QHBoxLayout(logWarning_);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);
    auto *icon = new QLabel(logWarning_);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    row->addWidget(icon, 0, Qt::AlignTop);
    logWarningText_ = new QLabel(logWarning_);
    logWarningText_->setObjectName(QStringLiteral("eventLogWarningText"));
    logWarningText_->setWordWrap(true);
    logWarningText_->setTextFormat(Qt::PlainText);
    QFont f = logWarningText_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    logWarningText_->setFont(f);
    row->addWidget(logWarningText_, 1);
    logWarning_->hide();
}

void CMainFrame::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    for (int i = 0; i < 6; ++i) {
        auto *pane = new QLabel(bar);
        pane->setObjectName(QString::number(kPaneIds[i]));
        if (i == 0) {
            bar->addWidget(pane, 1);
        } else {
            pane->setFrameStyle(QFrame::NoFrame);
            pane->setMargin(0);
            pane->setIndent(0);
            bar->addPermanentWidget(pane);
        }
        panes_[i] = pane;
    }
    panes_[1]->setText(text(kStrNoCommunication));
    panes_[2]->setText(text(kStrPlanPane));
    panes_[3]->setText(text(kStrLevelPane));
    updateClock();
    clock_->start(timings_.clock);
}

void CMainFrame::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Each pane is exactly as wide as its text in the bar's font.
    const QString date = now.toString(QStringLiteral("dd/MM/yyyy "));
    const QString time = now.toString(QStringLiteral("HH:mm  "));
    for (auto [pane, value] : {std::pair{panes_[4], date}, std::pair{panes_[5], time}}) {
        pane->setText(value);
        pane->setFixedWidth(pane->fontMetrics().horizontalAdvance(value));
        pane->setEnabled(true);
    }
}

QLabel *CMainFrame::label(int id) const
{
    return findChild<QLabel *>(QString::number(id));
}

QLabel *CMainFrame::pane(int index) const
{
    return index >= 0 && index < 6 ? panes_[index] : nullptr;
}

void CMainFrame::setLabelBackground(int id, const QColor &colour)
{
    if (QLabel *l = label(id)) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, colour);
        l->setPalette(p);
    }
}

QColor CMainFrame::labelBackground(int id) const
{
    const QLabel *l = label(id);
    return l ? l->palette().color(QPalette::Window) : QColor();
}

bool CMainFrame::IsAutomaticMode() const
{
    return mode_->checkedId() == IDC_AUTOMATIC;
}

void CMainFrame::setDocumentTitle(const QString &name)
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(name.isEmpty() ? text(kStrUntitled) : name, text(kStrWindowTitle)));
}

bool CMainFrame::Create()
{
    if (ended_)
        return false;
    // The log is settled before the port opens: a reply tells the panel that its event is kept,
    // so none goes out while a refusal is on screen, nor before the session's first row.
    if (!OpenEventLog())
        return false;
    const bool inUse = !events_.IsOpen();
    // Nothing runs the event loop between the port's opening, which empties it, and the session's
    // start: whatever the panel sends comes after that row.
    const bool portOpened = OpenSerialPort();
    startSession();
    showNormalTexts();
    if (!portOpened) {
        // The monitor runs without a link; writes to the port do nothing.
        QString message = text(kStrPortError);
        if (portPermissionDenied_)
            message += QStringLiteral("\n\n") + text(kStrPortPermission);
        prompts_.message(message);
    }
    // Panel messages that come while this is on screen are answered: their rows wait behind the
    // session's start.
    if (inUse)
        tellEventLogAtStart();
    // The system ended the monitor while a box was up.
    if (ended_)
        return false;
    if (app_.settings().UseModem != 0)
        dialModem();
    return true;
}

bool CMainFrame::OpenSerialPort()
{
    portPermissionDenied_ = false;
    if (ended_)
        return false;
    const int port = app_.settings().ComPort;
    try {
        if (!link_)
            throw varnel::HostError::runtime(varnel::HostError::InvalidPortNumber,
                                             QStringLiteral("Invalid port number: %1").arg(port));
        link_->close();
        link_->setBaudRate(9600);  // 8 data bits, no parity, 1 stop bit
        link_->open();
        link_->clearBuffers();
    } catch (const varnel::HostError &e) {
        qCWarning(lcLink) << "port" << port << "not opened:" << e.description();
        portPermissionDenied_ = e.number() == varnel::HostError::PermissionDenied;
        // A port that was open stays wanted: the watchdog keeps trying it.
        return false;
    }
    portWanted_ = true;
    return true;
}

bool CMainFrame::OpenEventLog()
{
    if (events_.Open())
        return true;
    const varnel::DatabaseFault fault = events_.openFault();
    if (fault == varnel::DatabaseFault::InUse) {
        // Only held for now: the monitor watches the panel, and its rows wait until the file
        // takes writes again.
        events_.waitForLog(fault, events_.lastError());
        return true;
    }
    tellEventLogAtStart();
    return false;
}

void CMainFrame::tellEventLogAtStart()
{
    QString detail;
    const QString told = eventLogStartMessage(events_.openFailure(), QDir::toNativeSeparators(events_.path()), &detail);
    prompts_.detailedMessage(told, detail);
}

void CMainFrame::startSession()
{
    sessionStarted_ = true;
    events_.LogEvent(kEventInformation, kStrSessionStart, QString(), 0, 0, 0);
    startWatchdog();
    rotation_->start(timings_.rotation);
}

void CMainFrame::startWatchdog()
{
    if (ended_)
        return;
    watchdog_->start(secondBrand() ? timings_.watchdogSecondBrand : timings_.watchdog);
}

void CMainFrame::showNormalTexts()
{
    if (secondBrand()) {
        for (int id : {IDC_DISPLAY_LINE2, IDC_DISPLAY_LINE3})
            label(id)->clear();
        label(IDC_DISPLAY_LINE3)->setText(text(kStrNormalSecondBrand));
        label(IDC_DISPLAY_LINE3)->setAlignment(Qt::AlignCenter);
        return;
    }
    for (int id : kDisplayLabels)
        label(id)->clear();
    label(IDC_DISPLAY_LINE2)->setAlignment(Qt::AlignCenter);
    label(IDC_DISPLAY_LINE2)->setText(text(kStrNormalLine1));
    label(IDC_DISPLAY_LINE3)->setAlignment(Qt::AlignCenter);
    label(IDC_DISPLAY_LINE3)->setText(text(kStrNormalLine2));
}

void CMainFrame::dialModem()
{
    const QString command = app_.settings().MCommand;
    const QString number = app_.settings().NTelf;
    // Settings text must not become other commands on the modem's line.
    if (!varnel::isModemCommand(command) || !varnel::isDialNumber(number)) {
        panes_[1]->setText(text(kStrModemSettingsInvalid));
        return;
    }
    SendText(command + number + QLatin1Char('\r'));
    panes_[1]->setText(text(kStrModemPane));
}

void CMainFrame::SendText(const QByteArray &bytes)
{
    if (!portOpen())
        return;
    try {
        link_->write(bytes);
    } catch (const varnel::HostError &e) {
        qCWarning(lcLink) << "write failed:" << e.description();
        return;
    }
    linkState_.sendMarker = true;
    panes_[1]->setText(text(kStrSendPane));
}

void CMainFrame::SendText(const QString &text)
{
    SendText(varnel::toAnsi(text));
}

void CMainFrame::onReadyRead()
{
    pending_ += link_->readAll();
    pump();
}

void CMainFrame::pump()
{
    // Bytes that arrive while a byte is on the road (a handler that waits, a dialog) queue
    // behind it and go through in order once it is done.
    if (inReceive_)
        return;
    inReceive_ = true;
    qsizetype next = 0;
    for (;;) {
        // A handler that ran the event loop may have seen the monitor end: the rest is never
        // taken, so never answered.
        if (ended_) {
            pending_.clear();
            break;
        }
        if (next >= pending_.size()) {
            pending_.clear();
            next = 0;
            // The port does not announce again what came while its announcement was being
            // handled: what it holds now is taken here.
            if (portOpen() && link_->bytesAvailable() > 0)
                pending_ = link_->readAll();
            if (pending_.isEmpty())
                break;
        }
        receiveByte(quint8(pending_.at(next++)));
    }
    inReceive_ = false;
}

void CMainFrame::receiveByte(quint8 byte)
{
    linkState_.sendMarker = false;
    const DecodedFrame frame = app_.protocol().RXDecoder
                                   ? app_.protocol().RXDecoder(byte, quint8(app_.settings().SoftDir),
                                                               quint8(app_.settings().HardDir))
                                   : DecodedFrame{};
    if (hooks_.receiveRoad && app_.road() != ProtocolRoad::None)
        hooks_.receiveRoad(frame);
    if (!linkState_.sendMarker)
        panes_[1]->setText(text(kStrReceivePane));
    emit byteReceived(byte);
}

bool CMainFrame::portOpen() const
{
    return link_ && link_->isOpen();
}

void CMainFrame::closePort()
{
    if (link_)
        link_->close();
}

void CMainFrame::onLinkStateChanged()
{
    if (!portOpen() && portWanted_)
        qCWarning(lcLink) << "port closed under the monitor; it opens again at the next watchdog tick";
}

void CMainFrame::ResetLink()
{
    if (ended_)
        return;
    closePort();
    watchdog_->stop();
    linkState_.LinkResetCount = 0;
    if (hooks_.clearSecondBrandFlags)
        hooks_.clearSecondBrandFlags();
    OpenSerialPort();  // empties both buffers once open
    startWatchdog();
}

void CMainFrame::watchdogTick()
{
    // A road may have started the timer again on its way out of a wait.
    if (ended_)
        return;
    // A port that an error closed opens again, as a link reset would.
    if (portWanted_ && !portOpen())
        ResetLink();
    if (secondBrand()) {
        if (hooks_.secondBrandTick)
            hooks_.secondBrandTick();
        return;
    }
    if (app_.road() != ProtocolRoad::Varnel)
        return;
    if (linkState_.NoByteSinceTick) {
        showCommunicationError();
        rotation_->stop();
    } else {
        linkHeard();
    }
}

void CMainFrame::showCommunicationError()
{
    if (ended_)
        return;
    if (!linkState_.LinkFailed)
        events_.LogEvent(kEventFault, kStrCommunicationError, QString(), app_.settings().HardDir, 0, 0);
    linkState_.LinkFailed = true;
    label(IDC_DISPLAY_LINE1)->setText(text(kStrCommunicationErrorLabel));
    setLabelBackground(IDC_DISPLAY_LINE1, kErrorBackground);
    linkState_.ErrorLabelCleared = false;
}

void CMainFrame::linkHeard()
{
    if (!linkState_.ErrorLabelCleared) {
        label(IDC_DISPLAY_LINE1)->clear();
        setLabelBackground(IDC_DISPLAY_LINE1, kNormalBackground);
        linkState_.ErrorLabelCleared = true;
    }
    linkState_.LinkFailed = false;
    // A panel that goes silent after talking is reported at the next tick.
    linkState_.NoByteSinceTick = true;
}

void CMainFrame::ResetToNormal()
{
    if (ended_)
        return;
    if (secondBrand())
        closePort();
    watchdog_->stop();
    linkState_.LinkResetCount = 0;
    if (hooks_.clearSecondBrandFlags)
        hooks_.clearSecondBrandFlags();
    if (hooks_.resetEventCounters)
        hooks_.resetEventCounters();
    if (hooks_.clearEventLines)
        hooks_.clearEventLines();
    showNormalTexts();
    if (hooks_.resetDeviceStates)
        hooks_.resetDeviceStates();
    if (secondBrand())
        OpenSerialPort();  // empties both buffers once open
    startWatchdog();
}

void CMainFrame::SilenceSounds()
{
    if (hooks_.silenceSounds)
        hooks_.silenceSounds();
}

void CMainFrame::StartFrameFlash()
{
    raise();
    activateWindow();
    QApplication::alert(this);
    if (!flash_->isActive())
        qApp->installEventFilter(this);
    flash_->start(timings_.flash);
}

void CMainFrame::StopFrameFlash()
{
    flash_->stop();
    qApp->removeEventFilter(this);
}

bool CMainFrame::flashing() const
{
    return flash_->isActive();
}

bool CMainFrame::eventFilter(QObject *watched, QEvent *event)
{
    // A press of the left or right button in a dialog, message box or menu of the monitor, or
    // on the plan view and its device buttons, stops the flashing.
    if (event->type() == QEvent::MouseButtonPress && flash_->isActive()) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if ((press->button() == Qt::LeftButton || press->button() == Qt::RightButton) && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            QWidget *window = widget->window();
            const bool inDialog = window != this && (qobject_cast<QDialog *>(window) || qobject_cast<QMenu *>(window));
            const bool onView = view_ && (widget == view_ || view_->isAncestorOf(widget));
            if (inDialog || onView)
                StopFrameFlash();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The window stays maximised: a restore or a minimise from the window manager is undone.
    if (event->type() == QEvent::WindowStateChange && isVisible() && !closed_ &&
        !(windowState() & Qt::WindowMaximized))
        QTimer::singleShot(0, this, [this] {
            if (!closed_)
                setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        });
}

bool CMainFrame::waitForOutput()
{
    for (;;) {
        if (varnel::EventWait(timings_.closeWait).until([this] {
                return !portOpen() || link_->bytesToWrite() == 0;
            }))
            return !ended_;
        if (ended_)
            return false;
        switch (prompts_.abortRetryIgnore(text(kStrSendFailure))) {
        case MonitorPrompts::Answer::Abort: return false;
        case MonitorPrompts::Answer::Retry: break;
        case MonitorPrompts::Answer::Ignore: return true;
        }
    }
}

void CMainFrame::closeEvent(QCloseEvent *event)
{
    if (closed_) {
        event->accept();
        return;
    }
    event->ignore();
    if (closing_ || ended_)
        return;
    closing_ = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{closing_};

    CSafetyKeysDlg keys(app_, timings_.keypadTimeout, timings_.incorrectKey, this);
    const int answer = keys.exec();
    // The system may have ended the monitor while the keypad was up.
    if (ended_ || (answer != IDPASSWORD1 && answer != IDPASSWORD2))
        return;
    // Waiting first keeps the log open for a monitor that stays (Abort).
    if (portOpen() && !waitForOutput())
        return;
    endSession(Ending::Operator);
    if (closed_)
        event->accept();
}

void CMainFrame::stopTakingPanelMessages()
{
    portWanted_ = false;
    closePort();
    pending_.clear();
    watchdog_->stop();
    rotation_->stop();
    logRetry_->stop();
}

void CMainFrame::endSession(Ending how)
{
    if (ended_)
        return;
    ended_ = true;
    // The port closes first: a message answered after the last save would have no place for its row.
    stopTakingPanelMessages();
    QString told;
    if (sessionStarted_) {
        if (hooks_.removeDeviceButtons)
            hooks_.removeDeviceButtons();
        project_.CloseProject();
        events_.LogEvent(kEventInformation, kStrSessionEnd, QString(), 0, 0, 0);
        // The last try for the rows that wait: a new row only joins them.
        if (!events_.retry())
            told = saveUnwrittenEvents();
        events_.Close();
        // The band's promise to write the rows later no longer holds: the message tells where they went.
        logWarning_->hide();
    }
    StopFrameFlash();
    if (!told.isEmpty()) {
        if (how == Ending::Operator)
            prompts_.message(told);
        else
            toErrorOutput(told);
    }
    closed_ = true;
}

void CMainFrame::showDisplayText(int labelId, int textId)
{
    if (QLabel *l = label(labelId))
        l->setText(text(textId));
}

void CMainFrame::clearDisplayText(int labelId)
{
    if (QLabel *l = label(labelId))
        l->clear();
}

void CMainFrame::showMessage(int textId)
{
    prompts_.message(text(textId));
}

void CMainFrame::eventLogFailed()
{
    const QString log = QDir::toNativeSeparators(events_.path());
    const int waiting = int(events_.waitingRows().size());
    QString message = eventLogBandText(events_.fault(), log, waiting);
    if (events_.droppedRows() > 0)
        message += QLatin1Char(' ') + text(kStrEventLogDropped).arg(events_.droppedRows());
    logWarningText_->setText(message);
    logWarning_->setToolTip(text(kStrEventNotLogged).arg(events_.lastError()));
    logWarning_->show();
    if (!logRetry_->isActive() && !ended_)
        logRetry_->start(timings_.logRetry);
}

void CMainFrame::eventLogRecovered()
{
    logRetry_->stop();
    logWarning_->hide();
    logWarningText_->clear();
}

QString CMainFrame::saveUnwrittenEvents()
{
    const QString log = QDir::toNativeSeparators(events_.path());
    const std::deque<EventRow> &waiting = events_.waitingRows();
    // The ending's own row is the last to wait (unless a list full of alarms left no room for
    // it): it is named apart, so that the count is that of the events that waited for the log.
    const bool endWaits = !waiting.empty() && waiting.back().kind == kEventInformation &&
                          waiting.back().description == text(kStrSessionEnd) && waiting.back().details.isEmpty();
    const QString events = QString::number(qsizetype(waiting.size()) - (endWaits ? 1 : 0));
    // The log's fault as the band named it.
    const QString fault = eventLogEndText(events_.fault(), log) + QLatin1Char(' ');
    // Saving forgets the count of the events dropped before.
    const QString dropped = events_.droppedRows() > 0
                                ? QStringLiteral("\n\n") + text(kStrEventLogDropped).arg(events_.droppedRows())
                                : QString();
    QString file;
    QString error;
    if (events_.saveWaitingRows(file, error))
        return fault + text(endWaits ? kStrUnwrittenSavedWithEnd : kStrUnwrittenSaved)
                           .arg(events, QDir::toNativeSeparators(file)) +
               dropped;
    return fault + text(endWaits ? kStrUnwrittenLostWithEnd : kStrUnwrittenLost)
                       .arg(events, QDir::toNativeSeparators(file), error) +
           dropped;
}

} // namespace gramon
