/*
 * Implements the icon buttons laid over the plan view's viewport and the write of a device's
 * place. Conversion between viewport and plan pixels adds or subtracts the scroll bar values, and
 * the 12-pixel half icon, because a device's X, Y is the icon's centre. With the select tool, a
 * left press starts a drag that writes the place on every move and restores the start on a drop
 * past the project area. The second press of a double-click goes to QToolButton instead, so its
 * release emits clicked and opens the properties.
 */
#include "DeviceButton.h"

#include "DrawDoc.h"
#include "DrawView.h"
#include "EditorContext.h"
#include "GraphicProject.h"
#include "IconCache.h"
#include "Lookups.h"
#include "PlanIcons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionToolButton>

#include <algorithm>
#include <limits>

namespace ledrix {

namespace {

// Shared by all buttons and never lowered, so object names from 1000 up stay distinct while the
// program runs.
int buttonCounter = 0;

// Clamps to the qint16 range of the device row, e.g. 40000 becomes 32767.
qint16 toColumn(int value)
{
    return qint16(std::clamp(value, int(std::numeric_limits<qint16>::min()), int(std::numeric_limits<qint16>::max())));
}

} // namespace

CDeviceButton::CDeviceButton(DeviceButtonHost &host, qint32 deviceId, qint32 subPlanId, QWidget *parent)
    : QToolButton(parent), host_(host), deviceId_(deviceId), subPlanId_(subPlanId)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(kDeviceIconSize, kDeviceIconSize));
    setFixedSize(kDeviceIconSize, kDeviceIconSize);
    connect(this, &QToolButton::clicked, this, &CDeviceButton::onClicked);
}

bool CDeviceButton::selectToolCurrent() const
{
    return EditorContext::current().s_currentTool == ToolSelect;
}

QPoint CDeviceButton::scrollPosition() const
{
    return QPoint(host_.view.horizontalScrollBar()->value(), host_.view.verticalScrollBar()->value());
}

void CDeviceButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Whatever the tool: a navigation object opens the plan it contains. The plan
        // change removes this button, once control is back in the event loop.
        varnel::DispositivosActivos *devices = host_.project.dispositivos();
        if (devices && varnel::FindDevice(*devices, deviceId_) && devices->Tipo == varnel::kNavigationObject
            && host_.changePlan)
            host_.changePlan(subPlanId_);
        return;
    }
    if (event->button() != Qt::LeftButton || !selectToolCurrent()) {
        QToolButton::mousePressEvent(event);
        return;
    }
    varnel::DispositivosActivos *devices = host_.project.dispositivos();
    if (!devices || !varnel::FindDevice(*devices, deviceId_))
        return;
    // The stored centre, not the button's place, is kept so that a refused drop can restore it.
    savedPosition_ = QPoint(devices->X, devices->Y);
    grabPoint_ = event->position().toPoint();
    dragging_ = true;
    clickPending_ = false;
}

void CDeviceButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    const QPoint old = pos();
    // grabPoint_ stays the press point inside the button, so the button moves by the cursor's
    // offset from it: grab (5,5) and cursor (9,7) move it by (4,2).
    const QPoint topLeft = old + (event->position().toPoint() - grabPoint_);
    // Without movement there is no repaint and no row write.
    if (topLeft == old)
        return;
    move(topLeft);
    // The place the button left, with the pixel row and column before it.
    host_.view.viewport()->update(QRect(old - QPoint(1, 1), QSize(kDeviceIconSize + 1, kDeviceIconSize + 1)));
    SetDevicePosition(host_, deviceId_, topLeft.x() + scrollPosition().x(), topLeft.y() + scrollPosition().y());
}

void CDeviceButton::mouseReleaseEvent(QMouseEvent *event)
{
    // A select-tool left release outside a drag and without a pending double-click is dropped, so
    // a single click never emits clicked.
    if (!dragging_) {
        if (clickPending_ || !selectToolCurrent() || event->button() != Qt::LeftButton) {
            clickPending_ = false;
            QToolButton::mouseReleaseEvent(event);
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    dragging_ = false;
    varnel::DispositivosActivos *devices = host_.project.dispositivos();
    if (!devices || !varnel::FindDevice(*devices, deviceId_))
        return;
    const QSize area = EditorContext::current().g_projectSize;
    // A drop inside the area keeps the place already written by the moves.
    if (devices->X <= area.width() && devices->Y <= area.height())
        return;
    // Beyond the right or bottom edge: back where the drag began. The left and top edges
    // are not checked.
    const QPoint old = pos();
    // savedPosition_ is the centre, so subtracting 12 and the scroll gives the top-left: centre
    // (100,80) with scroll (0,20) puts the button at (88,48).
    move(savedPosition_ - QPoint(kDeviceIconHalf, kDeviceIconHalf) - scrollPosition());
    host_.view.viewport()->update(QRect(old - QPoint(1, 1), QSize(kDeviceIconSize + 1, kDeviceIconSize + 1)));
    SetDevicePosition(host_, deviceId_, savedPosition_.x() - kDeviceIconHalf, savedPosition_.y() - kDeviceIconHalf);
}

void CDeviceButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double-click is an ordinary button press: its release clicks.
    if (event->button() == Qt::LeftButton && selectToolCurrent()) {
        dragging_ = false;
        clickPending_ = true;
        QToolButton::mousePressEvent(event);
        return;
    }
    // Other buttons, or other tools, take the double-click as a plain press, so a right
    // double-click opens the navigation plan again.
    mousePressEvent(event);
}

void CDeviceButton::onClicked()
{
    if (selectToolCurrent() && host_.editDeviceProperties)
        host_.editDeviceProperties(deviceId_);
}

// The style is not used, so the type text set at creation never shows.
void CDeviceButton::paintEvent(QPaintEvent *)
{
    // The icon fills the button; a pressed button shows sunken.
    QPainter p(this);
    icon().paint(&p, rect());
    if (isDown()) {
        p.setPen(palette().color(QPalette::Shadow));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

CDeviceButton *CreateDeviceButton(DeviceButtonHost &host, varnel::IconCache &icons, const varnel::Simbolos *symbol,
                                  const varnel::DispositivosActivos &device)
{
    const QPoint scroll(host.view.horizontalScrollBar()->value(), host.view.verticalScrollBar()->value());
    auto *button = new CDeviceButton(host, device.ID_Dispositivo, device.ID_SubPlano, host.view.viewport());
    button->setObjectName(QString::number(kFirstDeviceButtonId + buttonCounter++));
    button->move(device.X - scroll.x() - kDeviceIconHalf, device.Y - scroll.y() - kDeviceIconHalf);
    button->setText(QStringLiteral("%1 ").arg(device.Tipo.value()));
    button->setToolTip(device.Denominacion);
    QIcon icon = symbol ? icons.icon(symbol->BitmapNormal) : QIcon();
    if (icon.isNull())
        icon = missingSymbolIcon(kDeviceIconSize);
    button->setIcon(icon);
    varnel::markAsDeviceButton(button);
    button->show();
    return button;
}

bool SetDevicePosition(DeviceButtonHost &host, qint32 deviceId, int left, int top)
{
    varnel::DispositivosActivos *devices = host.project.dispositivos();
    // A refused update is cancelled, yet the document is still marked modified.
    if (!devices || !varnel::FindDevice(*devices, deviceId) || !devices->edit())
        return false;
    // The centre is stored: a top-left of (88,108) stores X 100 and Y 120.
    devices->X = toColumn(left + kDeviceIconHalf);
    devices->Y = toColumn(top + kDeviceIconHalf);
    const bool stored = devices->update();
    if (!stored)
        devices->cancelUpdate();
    host.document.SetModifiedFlag();
    return stored;
}

} // namespace ledrix
