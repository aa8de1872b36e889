#pragma once
// The device buttons of the plan: one icon button per device of the current plan, laid over
// the view's drawing. With the select tool a button is dragged to a new place, which is stored
// in the device row at every move, and a double-click opens the device's properties; a right
// press on a navigation object opens its sub-plan, whatever the tool.
#include <QToolButton>
#include <functional>

namespace varnel {
class DispositivosActivos;
class GraphicProject;
class IconCache;
class Simbolos;
} // namespace varnel

namespace ledrix {

class CDrawDoc;
class CDrawView;

// Device icons are 24 x 24 pixels, centred on the device's X, Y.
inline constexpr int kDeviceIconSize = 24;
inline constexpr int kDeviceIconHalf = kDeviceIconSize / 2;
// Control ids of the buttons: this + a counter that only rises while the program runs.
inline constexpr int kFirstDeviceButtonId = 1000;

// What the buttons act on; one per editor, outliving its buttons.
struct DeviceButtonHost {
    varnel::GraphicProject &project;
    CDrawDoc &document;
    CDrawView &view;
    // Switches to a plan (a right press on a navigation object).
    std::function<void(qint32 planId)> changePlan;
    // Opens a device's properties (a double-click with the select tool).
    std::function<void(qint32 deviceId)> editDeviceProperties;
};

class CDeviceButton : public QToolButton {
    Q_OBJECT
public:
    CDeviceButton(DeviceButtonHost &host, qint32 deviceId, qint32 subPlanId, QWidget *parent);

    qint32 deviceId() const { return deviceId_; }
    qint32 subPlanId() const { return subPlanId_; }
    bool dragging() const { return dragging_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool selectToolCurrent() const;
    QPoint scrollPosition() const;
    void onClicked();

    DeviceButtonHost &host_;
    qint32 deviceId_;
    qint32 subPlanId_;
    QPoint savedPosition_;  // the device's X, Y when the drag began
    QPoint grabPoint_;      // where in the button the drag began
    bool dragging_ = false;
    // The second press of a double-click went to the button's own handling: its release
    // completes a click.
    bool clickPending_ = false;
};

// The button of the current device row, with the normal icon of `symbol` (the device's
// symbol row; none, or an icon that does not load, gives the placeholder).
CDeviceButton *CreateDeviceButton(DeviceButtonHost &host, varnel::IconCache &icons, const varnel::Simbolos *symbol,
                                  const varnel::DispositivosActivos &device);
// Stores the place of a button whose top-left corner lies at (left, top) in plan pixels:
// X := left + 12, Y := top + 12; marks the document modified. False when the device has no
// row or the write failed.
bool SetDevicePosition(DeviceButtonHost &host, qint32 deviceId, int left, int top);

} // namespace ledrix
