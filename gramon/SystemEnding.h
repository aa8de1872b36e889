#pragma once
// The monitor's ending by the system: SIGTERM, SIGINT or SIGHUP (a shutdown, a logout, a service
// stop), unless the program was started with it ignored (nohup, a shell's background job); the
// desktop session's real end, which Qt tells as the application told to quit (the session
// manager's "die"); or the application told to quit by other means. The monitor ends as at
// Exit but without the keypad (it guards the screen against an operator, not against the
// system) and without a box, whatever box is open; then the program leaves its event loops.
// A save of the session is no ending: a checkpoint, or a logout that may still be cancelled,
// asks the program to commit its data and save its state, and the monitor, whose rows are kept
// as they come, watches the panels on. Qt does nothing else at a save (no window is closed).
#include "ProcessSignals.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace gramon {

class CMainFrame;

class SystemEnding : public QObject {
    Q_OBJECT
public:
    // `quit` ends the program's event loops with its exit status; by default
    // QCoreApplication::exit, which ends every nested loop too (a modal box's, a wait's).
    explicit SystemEnding(std::function<void(int status)> quit = {});
    ~SystemEnding() override;

    // The monitor to end, once its window is made.
    void setFrame(CMainFrame *frame);
    // Set once the system ended the program: 128 + the signal's number, or 0 at the session's end.
    std::optional<int> status() const { return status_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void end(int status, bool leave);

    varnel::ProcessSignals processSignals_;
    QPointer<CMainFrame> frame_;
    std::function<void(int)> quit_;
    std::optional<int> status_;
};

} // namespace gramon
