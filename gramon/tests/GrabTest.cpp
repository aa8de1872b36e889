// Pictures of the monitor's windows for looking at, in every language of the suite, at 1x and 2x:
// VARNEL_GRAB_DIR=/tmp/grabs QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" gramon_tests --gtest_filter='*Grab*'
#include "MainFrameTestSupport.h"

#include "AboutDlg.h"
#include "FirePanelDlg.h"
#include "PanelEmulationDlg.h"
#include "PanelKey.h"
#include "AdditionalConfigDlg.h"
#include "ChangeConditionDlg.h"
#include "GeneralConfigDlg.h"
#include "Language.h"
#include "GramonTexts.h"
#include "LanguageFiles.h"
#include "PlanView.h"
#include "Resources.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QLabel>
#include <QStatusBar>
#include <QStatusTipEvent>

using namespace gramon;

namespace {

void save(QWidget &w, const QString &dir, const QString &name)
{
    if (!w.isVisible())
        w.show();
    QApplication::processEvents();
    for (qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(w.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::white);
        w.render(&pixmap);
        EXPECT_TRUE(pixmap.save(QStringLiteral("%1/%2_%3x.png").arg(dir, name).arg(ratio)));
    }
}

} // namespace

TEST_F(Monitor, GrabWindows)
{
    const QString dir = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(dir);
    for (const char *language : {"ENG", "ESP", "ITA", "RUS", "PL", "DK"}) {
        varnel::test::copyLanguageFile(varnel::fixtures::binDir(), this->dir.path(), QLatin1String(kLanguageFileStem),
                                       QLatin1String(language));
        varnel::writeLanguage(QLatin1String(language));
        ASSERT_TRUE(start());
        const QString suffix = QString::fromLatin1(language).toLower();
        frame().watchdogTimer()->stop();
        frame().resize(1280, 1024);  // as on a 1280 x 1024 screen, also where no window manager maximises
        frame().watchdogTick();  // the communication error on line 1
        save(frame(), dir, "mainframe_" + suffix);
        // The status prompt of a menu command (a dialog-bar button's at the end).
        frame().findChild<QAction *>(QString::number(ID_EVENT_VIEWER))->showStatusText(&frame());
        save(frame(), dir, "prompt_menu_" + suffix);
        frame().statusBar()->clearMessage();
        frame().ResetToNormal();
        frame().setLabelBackground(IDC_DISPLAY_LINE1, CMainFrame::kNormalBackground);
        frame().label(IDC_DISPLAY_LINE1)->setText("Incident: 1 Of 1 at 12:05");
        save(frame(), dir, "mainframe_normal_" + suffix);
        {
            // Another program holds the event log: the events wait under the warning.
            OtherConnection holder(eventFile(), "QSQLITE_BUSY_TIMEOUT=0");
            holder.exec("BEGIN EXCLUSIVE");
            for (int i = 0; i < 3; ++i)
                frame().eventLog().LogEvent(kEventAlarm, 186, "KITCHEN", 1, 2, 17);
            save(frame(), dir, "mainframe_eventlog_" + suffix);
            holder.exec("ROLLBACK");
            frame().eventLog().retry();
            QMessageBox exit(QMessageBox::NoIcon, text(kStrAppTitle),
                             text(kStrUnwrittenSaved)
                                 .arg(QDir::toNativeSeparators(eventFile()), "3",
                                      QDir::toNativeSeparators(dir + "/Event-unwritten-20261214-183501.txt")) +
                                 "\n\n" + text(kStrEventLogDropped).arg(2),
                             QMessageBox::NoButton, &frame());
            exit.addButton(text(kStrOk), QMessageBox::AcceptRole);
            save(exit, dir, "eventlog_exit_" + suffix);
        }
        {
        CAboutDlg about(&frame());
        save(about, dir, "about_" + suffix);
        CSafetyKeysDlg keys(*app, 20000, 1500, &frame());
        save(keys, dir, "keypad_" + suffix);
        keys.hide();
        CIncorrectKeyDlg notice(60000, &frame());
        save(notice, dir, "incorrectkey_" + suffix);
        notice.hide();
        CChangeConditionDlg condition(prompts, &frame());
        save(condition, dir, "changecondition_" + suffix);
        condition.hide();
        CGeneralConfigDlg general(*app, frame().eventLog(), prompts, frame().project().ProjectsFolder(), &frame());
        general.findChild<QCheckBox *>(QString::number(IDC_CHANGE_PWD1))->click();
        save(general, dir, "generalconfig_" + suffix);
        general.hide();
        CAdditionalConfigDlg additional(&frame());
        additional.m_iconSize = 1;
        additional.m_language = QLatin1String(language);
        save(additional, dir, "additionalconfig_" + suffix);
        additional.hide();
        const QList<QAction *> popups = frame().menuBar()->actions();
        for (int i = 0; i < popups.size(); ++i) {
            QMenu *menu = popups[i]->menu();
            menu->popup(frame().mapToGlobal(QPoint(20, 20)));
            save(*menu, dir, QStringLiteral("menu%1_").arg(i) + suffix);
            menu->hide();
        }
        }
        {
        PanelKeys &keys = frame().panelKeys();
        CFirePanelDlg view(keys, frame().eventLog(), false, 600000, &frame());
        view.show();
        keys.setDisplayLine(0, "ALARM      Zone: 003   Loop: 1 Addr: 017");
        keys.setDisplayLine(1, "OFFICE FLOOR 2       SMOKE DETECTOR 17");
        keys.setDisplayLine(2, "Incident: 1 Of 1 at 12:05");
        keys.setDisplayLine(3, "");
        view.findChild<PanelKey *>(QString::number(IDC_FP_DIGIT[5]))->setDown(true);
        save(view, dir, "firepanel_" + suffix);
        view.reject();
        CPanelEmulationDlg emulation(keys, frame().eventLog(), false, &frame());
        keys.SilenceLampOn = true;
        emulation.show();
        keys.setDisplayLine(0, "FIRE ALARM ZONE 3");
        keys.setDisplayLine(1, "OFFICE FLOOR 2 SMOKE DETECTOR 17");
        save(emulation, dir, "emulation_" + suffix);
        emulation.reject();
        CPanelEmulationDlg restricted(keys, frame().eventLog(), true, &frame());
        save(restricted, dir, "emulation_restricted_" + suffix);
        restricted.reject();
        }
        // The plan view, as the program makes it, gives the dialog-bar buttons their prompts.
        frame().setViewWidget(new CGramonView(frame()));
        QWidget *up = frame().findChild<QAbstractButton *>(QString::number(IDC_UP));
        QStatusTipEvent tip(up->statusTip());
        QApplication::sendEvent(up, &tip);
        save(frame(), dir, "prompt_button_" + suffix);
        app.reset();
    }
}

