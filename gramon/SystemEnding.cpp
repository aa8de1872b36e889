/*
 * Ends the monitor's session when SIGTERM, SIGINT or SIGHUP arrives, or when the application gets
 * a Quit event. A signal records 128 plus its number, ends the frame's session and calls quit_. A
 * Quit event records 0 and lets Qt's own quit go on. A frame set after the ending is ended at
 * once.
 */
#include "SystemEnding.h"

#include "MainFrame.h"

#include <QCoreApplication>
#include <QEvent>

#include <csignal>

namespace gramon {

SystemEnding::SystemEnding(std::function<void(int status)> quit)
    : processSignals_({SIGTERM, SIGINT, SIGHUP}), quit_(quit ? std::move(quit) : [](int status) {
          QCoreApplication::exit(status);
      })
{
    // SIGTERM (15) gives 143.
    connect(&processSignals_, &varnel::ProcessSignals::received, this, [this](int number) { end(128 + number, true); });
    // A quit closes every window first, and the monitor's close would ask for the password.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

SystemEnding::~SystemEnding()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void SystemEnding::setFrame(CMainFrame *frame)
{
    frame_ = frame;
    if (frame_ && status_)
        frame_->endSession(CMainFrame::Ending::System);
}

bool SystemEnding::eventFilter(QObject *watched, QEvent *event)
{
    // The event is not consumed, so Qt's quit continues; calling quit_ here is not needed.
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance())
        end(0, false);
    return QObject::eventFilter(watched, event);
}

void SystemEnding::end(int status, bool leave)
{
    // The first status stays, and a later signal still exits with it.
    if (!status_)
        status_ = status;
    if (frame_)
        frame_->endSession(CMainFrame::Ending::System);
    if (leave)
        quit_(*status_);
}

} // namespace gramon
