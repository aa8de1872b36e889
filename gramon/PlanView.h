#pragma once
// The monitor's plan display: the document holding the picture of the plan on display, the
// scrolling view that paints it and holds one button per device of the plan, and the plan
// changes, navigation and project commands the view receives.
#include <QDialog>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <functional>
#include <memory>

class QTimer;

namespace varnel {
class IconCache;
}

namespace gramon {

class CMainFrame;
class MonitorProject;

inline constexpr int IDR_OPEN_PROJECT = 32773;
inline constexpr int IDR_CLOSE_PROJECT = 32774;
inline constexpr int kBlinkTimer = 1;
inline constexpr int kFirstButtonId = 1000;

class CGramonDoc : public QObject {
    Q_OBJECT
public:
    explicit CGramonDoc(QObject *parent = nullptr) : QObject(parent) {}

    // Reads the picture of `planFile` (its ".prd"). Empty on success, else the message to show;
    // the document then holds no picture.
    QString OnOpenDocument(const QString &planFile);
    // The document has nothing of its own to save.
    bool OnSaveDocument() { return true; }
    bool isModified() const { return false; }

    const QImage &picture() const { return picture_; }
    QSize size() const { return size_; }
    const QString &pathName() const { return pathName_; }
    void setPathName(const QString &path) { pathName_ = path; }
    const QString &title() const { return title_; }
    void setTitle(const QString &title) { title_ = title; }

private:
    QImage picture_;
    QSize size_{1, 1};
    QString pathName_;
    QString title_;
};

// Which looping event sound was started last.
enum class SoundPlaying { None, FirstAlarm, MultipleAlarm, Fault, Disablement };

// The state the device events keep; the blinking and the navigation read it.
struct DeviceAlarmState {
    bool alarmActive = false;
    bool multipleAlarm = false;
    bool faultActive = false;
    SoundPlaying soundPlaying = SoundPlaying::None;
};

class CDeviceButton : public QPushButton {
    Q_OBJECT
public:
    CDeviceButton(qint32 device, qint32 openedPlan, QWidget *parent);
    qint32 device() const { return device_; }
    qint32 openedPlan() const { return openedPlan_; }

signals:
    void rightPressed(CDeviceButton *button);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    qint32 device_;
    qint32 openedPlan_;
};

class CGramonView : public QScrollArea {
    Q_OBJECT
public:
    CGramonView(CMainFrame &frame, QWidget *parent = nullptr);
    ~CGramonView() override;

    CGramonDoc &document() { return doc_; }
    DeviceAlarmState &alarmState() { return state_; }

    // Message boxes; tests record them instead.
    using MessageSink = std::function<void(QMessageBox::Icon, const QString &)>;
    void setMessageSink(MessageSink sink) { messages_ = std::move(sink); }
    // The file dialog of Open project; returns "" for cancel.
    using FileChooser = std::function<QString()>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // Modal dialogs opened by the buttons; tests look at them before they close.
    using DialogRunner = std::function<void(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }

    // The first showing: the icon size, the scroll range and the start-up project.
    void OnInitialUpdate();
    void OpenStartupProject();

    // While a panel frame is handled, picture errors go to the status bar, not to message boxes.
    void setInFrameHandling(bool on) { inFrame_ = on; }

    void ShowPlan();
    void LoadPlan(qint32 id);
    void ChangePlan(qint32 id);
    void OnHome();
    void OnUp();
    void OnOpenProject();
    void OnCloseProject();
    bool OnUpdateNeedsSubPlan() const;
    // One tick of the blink timer (view timer 1).
    void OnBlinkTick();
    QTimer *blinkTimer() const { return blink_; }
    bool blinkPhase() const { return phase_; }

    QWidget *canvas() const { return canvas_; }
    varnel::IconCache *iconCache() const { return icons_.get(); }
    // The number the next device button gets.
    int nextButtonId() const { return kFirstButtonId + buttonCounter_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The button of the current device row; `haveSymbol`: Simbolos stands on its symbol.
    void CreateDeviceButton(bool haveSymbol);
    QIcon symbolIcon(int state);
    void onButtonClicked(CDeviceButton *button);
    void onButtonRightPressed(CDeviceButton *button);
    void applyScrollRange();
    void updateCommands();
    void showMessage(QMessageBox::Icon icon, const QString &text);
    void closeOpenProject();

    CMainFrame &frame_;
    MonitorProject &project_;
    CGramonDoc doc_;
    QWidget *canvas_;
    QTimer *blink_;
    DeviceAlarmState state_;
    std::unique_ptr<varnel::IconCache> icons_;
    MessageSink messages_;
    FileChooser chooseFile_;
    DialogRunner runDialog_;
    int iconSize_ = 24;
    int buttonCounter_ = 0;
    bool phase_ = false;
    bool firstActivation_ = true;
    bool inFrame_ = false;
};

} // namespace gramon
