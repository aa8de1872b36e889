// The graphic monitor itself, as its own process on a real X server, in a desktop session of the
// test's own session manager, with the panel simulator sending without a pause over a
// pseudo-terminal: a checkpoint and a logout that is then cancelled leave it watching the panel,
// with no window of its own added (no keypad, no box); the session's end ends it as a signal
// does. Each event the panel saw answered is counted against the rows of the log and of the text
// file.
#include "Desk.h"
#include "SessionManager.h"

#include "GramonApp.h"
#include "MonitorPanel.h"
#include "OtherConnection.h"
#include "PanelOnPty.h"
#include "PanelStorm.h"
#include "PtyLink.h"
#include "SettingsStore.h"

#include "EventWait.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace varnel::xtest;
using varnel::sim::MonitorPanel;

namespace {

// The panel gives a message up after this long without a reply and sends its next.
constexpr int kResendMs = 2000;
// Only a fault makes a wait last this long.
constexpr int kFaultMs = kWaitSeconds * 1000;
// Events the monitor answers in each stretch of the session.
constexpr int kAnsweredPerStretch = 40;

// The titles of the windows shown on the display (its top-level windows that are mapped: with no
// window manager, the children of the root). This test shows none of its own.
QStringList shownWindows()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {QStringLiteral("(not on X)")};
    xcb_connection_t *c = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_intern_atom_cookie_t nameCookie = xcb_intern_atom(c, 0, 12, "_NET_WM_NAME");
    xcb_intern_atom_reply_t *nameAtom = xcb_intern_atom_reply(c, nameCookie, nullptr);
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    QStringList out;
    if (tree && nameAtom) {
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t *a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (!shown)
                continue;
            xcb_get_property_reply_t *p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, children[i], nameAtom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
            out << (p ? QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(p)),
                                          xcb_get_property_value_length(p))
                      : QString());
            std::free(p);
        }
    }
    std::free(tree);
    std::free(nameAtom);
    return out;
}

class MonitorSessionXTest : public RealWindowTest {
protected:
    void SetUp() override
    {
        RealWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(copyStaged({QStringLiteral("gramon"), QStringLiteral("libprotocol.so.1")}));
        setUpPanelOnPty(pty, panel, storm, settingsFolder(), kResendMs);
    }
    void TearDown() override
    {
        if (storm)
            storm->stop();
        if (monitor && monitor->state() != QProcess::NotRunning) {
            monitor->kill();
            monitor->waitForFinished(kFaultMs);
        }
        holder.reset();
        monitor.reset();
        session.reset();
        storm.reset();
        if (panel)
            panel->detach();
        panel.reset();
        pty.reset();
        RealWindowTest::TearDown();
    }

    QString log() const { return programFolder().file(QStringLiteral("Event.mdb")); }
    bool running() const { return monitor && monitor->state() == QProcess::Running; }
    // Until `done`, or the monitor's end, or the bound; whether `done` holds.
    bool waitFor(const std::function<bool()> &done)
    {
        varnel::EventWait wait(kFaultMs);
        wait.wakeOn(panel.get(), &MonitorPanel::exchangeFinished)
            .wakeOn(session.get(), &SessionManager::changed)
            .wakeOn(monitor.get(), &QProcess::finished);
        wait.until([&] { return done() || !running(); });
        return done();
    }
    // The monitor answers `more` events beyond those it has answered.
    bool answersMore(int more)
    {
        const qsizetype target = storm->answered().size() + more;
        return waitFor([&] { return storm->answered().size() >= target; });
    }
    // A save of the session, which the monitor finishes.
    bool save(bool shutdown)
    {
        const int before = session->savesDone();
        session->saveYourself(shutdown);
        return waitFor([&] { return session->savesDone() > before; });
    }

    std::unique_ptr<varnel::PtyLink> pty;
    std::unique_ptr<MonitorPanel> panel;
    std::unique_ptr<PanelStorm> storm;
    std::unique_ptr<SessionManager> session;
    std::unique_ptr<QProcess> monitor;
    std::unique_ptr<OtherConnection> holder;
};

// A checkpoint (a save with no shutdown), then a logout's save and "shutdown cancelled": each
// time the monitor finishes the save, shows nothing more and answers the panel on. Then, with
// another program holding the log so that rows wait, the session's end ("die"): the monitor ends
// as at a signal, without the keypad or a box, leaves with status 0, names the text file on its
// error output, and every event the panel saw answered is in the log or that file.
TEST_P(MonitorSessionXTest, ASaveOrACancelledLogoutLeavesTheMonitorAnsweringAndTheSessionsEndEndsIt)
{
    session = std::make_unique<SessionManager>();
    ASSERT_TRUE(session->error().isEmpty()) << session->error().toStdString();
    monitor = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("SESSION_MANAGER"), QString::fromLatin1(session->address()));
    monitor->setProcessEnvironment(env);
    monitor->start(programFolder().file(QStringLiteral("gramon")), {});
    ASSERT_TRUE(monitor->waitForStarted(kFaultMs)) << monitor->errorString().toStdString();
    ASSERT_TRUE(waitFor([&] { return session->ready(); })) << "the monitor did not join the session";
    storm->start();
    ASSERT_TRUE(answersMore(kAnsweredPerStretch));
    const QStringList windows = shownWindows();
    ASSERT_EQ(windows.size(), 1) << windows.join(QStringLiteral(" | ")).toStdString();

    // A desktop's "save session".
    ASSERT_TRUE(save(false)) << "the monitor did not finish the checkpoint's save";
    EXPECT_TRUE(session->lastSaveSucceeded());
    session->saveComplete();
    EXPECT_TRUE(answersMore(kAnsweredPerStretch)) << "no answer after the checkpoint";
    ASSERT_TRUE(running());
    EXPECT_EQ(shownWindows(), windows);

    // A logout, cancelled (by another program, or the user) after the monitor's save.
    ASSERT_TRUE(save(true)) << "the monitor did not finish the logout's save";
    EXPECT_TRUE(session->lastSaveSucceeded());
    session->shutdownCancelled();
    EXPECT_TRUE(answersMore(kAnsweredPerStretch)) << "no answer after the cancelled logout";
    ASSERT_TRUE(running());
    EXPECT_EQ(shownWindows(), windows);

    // The session's end, with rows waiting.
    holder = std::make_unique<OtherConnection>(log(), QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    ASSERT_TRUE(holder->exec(QStringLiteral("BEGIN EXCLUSIVE")));
    EXPECT_TRUE(answersMore(5));
    ASSERT_TRUE(save(true));
    session->die();
    EXPECT_TRUE(varnel::EventWait(kFaultMs).wakeOn(monitor.get(), &QProcess::finished).until([&] {
        return !running();
    })) << "the monitor did not end at the session's end";
    EXPECT_EQ(monitor->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor->exitCode(), 0);
    storm->stop();
    holder.reset();
    const QStringList files = textFilesBeside(log());
    ASSERT_EQ(files.size(), 1);
    const QString told = QString::fromUtf8(monitor->readAllStandardError());
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(files[0]))) << told.toStdString();
    expectEveryAnsweredEventKept(storm->answered(), log(),
                                 "checkpoint, cancelled logout, session's end " + language().toStdString());
}

VARNEL_IN_EVERY_LANGUAGE(MonitorSessionXTest);

} // namespace
