// Pictures of the viewer's windows for looking at, in every language of the suite, at 1x and 2x:
// VARNEL_GRAB_DIR=/tmp/grabs xvfb-run -a chronel_tests --gtest_filter='*Grab*'
#include "ViewerTestSupport.h"

#include "AboutDlg.h"
#include "EventReport.h"
#include "Grab.h"
#include "Language.h"
#include "LanguageFiles.h"
#include "ProjectFixtures.h"
#include "Resources.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <cerrno>

using namespace chronel;
using namespace chronel::test;

namespace {

// A report page drawn as it prints, on a landscape sheet at 144 dots per inch.
void saveReportPage(const QString &dir, const QString &name)
{
    const int dpi = 144;
    QImage image(QSize(11 * dpi, int(8.27 * dpi)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(dpi / 4.0, dpi / 4.0);
    p.scale(dpi / 1440.0, dpi / 1440.0);
    std::vector<EventRow> rows;
    const char *descriptions[] = {"Session start", "Communication error", "FIRE ALARM"};
    for (int i = 0; i < 21; ++i)
        rows.push_back({i + 1, "07/03/2024", QString("10:%1:00").arg(i, 2, 10, QChar('0')), descriptions[i % 3],
                        "Panel: 001 Loop: 002 Address: 017    Main stairs, second floor landing, north side", i % 3});
    paintReportPage(p, layoutReportPage(EventSnapshot::ofRows(rows), 1, QDateTime::currentDateTime(), reportLineHeight(),
                                        ReportTexts::current()));
    p.end();
    EXPECT_TRUE(image.save(QStringLiteral("%1/%2.png").arg(dir, name)));

    // And printed: the first page of the PDF file as a picture, from poppler's pdftoppm.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("%1/%2.pdf").arg(dir, name));
    EXPECT_TRUE(printReport(printer, EventSnapshot::ofRows(rows), ReportTexts::current()));
    EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-f"),
                                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), printer.outputFileName(),
                                 QStringLiteral("%1/%2_pdf").arg(dir, name)}),
              0);
}

// The message of each fault the viewer tells, with its details shown where it has some.
void saveFailureBoxes(const QString &dir, const QString &suffix)
{
    using varnel::DatabaseFault;
    const QString archive = QStringLiteral("/media/archive/2024-03/Event.mdb");
    // A long path with no space in it, as a site's folders may be named.
    const QString site = QStringLiteral("/srv/Пожарная_сигнализация_объект_12/Административный_корпус_Б_этаж_3/"
                                        "Журналы_событий_2024/Event.mdb");
    const struct {
        DatabaseFault fault;
        const char *name;
        const char *detail;
        int systemError;
        QString path;
    } faults[] = {{DatabaseFault::Missing, "missing", "", 0, archive},
                  {DatabaseFault::Damaged, "damaged", "file is not a database", 0, archive},
                  {DatabaseFault::InUse, "inuse", "database is locked", 0, archive},
                  {DatabaseFault::CannotRead, "cannotread", "unable to open database file", 0, archive},
                  // A folder on the way that the viewer may not enter: the system's word only.
                  {DatabaseFault::CannotRead, "noentry", "", EACCES, site},
                  {DatabaseFault::InterruptedSave, "interrupted", "attempt to write a readonly database", 0, archive},
                  {DatabaseFault::WrittenDuringRead, "writtenduringread", "", 0, archive},
                  {DatabaseFault::WrittenDuringRead, "writtenduringread_long", "", 0, site},
                  {DatabaseFault::Other, "other", "disk I/O error", 0, archive},
                  // Side files a killed writer left, as SQLite tells them: no cause from the system.
                  {DatabaseFault::Other, "other_protocol", "locking protocol", 0, archive},
                  {DatabaseFault::Other, "other_emfile", "unable to open database file", EMFILE, site}};
    for (const auto &f : faults) {
        QMessageBox box;
        setUpLogFailureBox(box, {f.fault, 0, f.systemError, QString::fromLatin1(f.detail)}, f.path);
        EXPECT_TRUE(varnel::test::saveGrabs(box, dir, QStringLiteral("failure_%1_").arg(f.name) + suffix));
        if (!box.detailedText().isEmpty()) {
            for (QAbstractButton *button : box.buttons())
                if (box.buttonRole(button) == QMessageBox::ActionRole)
                    button->click();
            EXPECT_TRUE(varnel::test::saveGrabs(box, dir, QStringLiteral("failure_%1_details_").arg(f.name) + suffix));
        }
    }
}

} // namespace

TEST_F(ViewerFolder, GrabWindows)
{
    const QString dir = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(dir);
    addRows({{"09:00:01", "07/03/2024", 0, "Session start", ""},
             {"09:12:40", "07/03/2024", 1, "Communication error", "Panel: 004 Loop: 000 Address: 000    "},
             {"09:13:05", "07/03/2024", 1, "Communications Re-established.", "Panel: 004 Loop: 000 Address: 000    "},
             {"09:20:17", "07/03/2024", 2, "FIRE ALARM", "Panel: 001 Loop: 002 Address: 017    Main stairs"},
             {"09:20:30", "07/03/2024", 0, "MUTE (ACK) pushed in the Panel Emulation", ""},
             {"09:21:00", "07/03/2024", 7, "Unknown kind", ""}});
    for (const char *language : {"ENG", "ESP", "ITA", "RUS", "PL", "DK"}) {
        varnel::test::copyLanguageFile(varnel::fixtures::binDir(), program.path(), QLatin1String(kLanguageFileStem),
                                       QLatin1String(language));
        varnel::writeLanguage(QLatin1String(language));
        start();
        const QString suffix = QString::fromLatin1(language).toLower();
        frame().showNormal();
        frame().resize(1000, 420);
        EXPECT_TRUE(varnel::test::saveGrabs(frame(), dir, "main_" + suffix));
        // A command's status prompt in the status bar, its tool tip over its tool-bar button.
        QAction *preview = frame().command(ID_FILE_PRINT_PREVIEW);
        preview->showStatusText(&frame());
        EXPECT_TRUE(varnel::test::saveGrabs(frame(), dir, "prompt_" + suffix));
        QWidget *button = frame().findChild<QToolBar *>(QString::number(AFX_IDW_TOOLBAR))->widgetForAction(preview);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(varnel::test::saveToolTipGrabs(*button, dir, "tooltip_" + suffix));
        frame().statusBar()->clearMessage();
        // Halfway through a read: the status bar counts the rows read.
        QSemaphore gate;
        view().recordset().setSliceHook([&] { gate.tryAcquire(1, 60000); });
        frame().command(ID_REFRESH)->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view().model()->rowCount() > 0; }, 60000));
        EXPECT_TRUE(varnel::test::saveGrabs(frame(), dir, "reading_" + suffix));
        gate.release(1 << 20);
        waitForRead();
        CAboutDlg about;
        EXPECT_TRUE(varnel::test::saveGrabs(about, dir, "about_" + suffix));
        saveReportPage(dir, "report_" + suffix);
        saveFailureBoxes(dir, suffix);
        const QList<QAction *> menus = frame().menuBar()->actions();
        for (int i = 0; i < menus.size(); ++i) {
            QMenu *menu = menus[i]->menu();
            menu->popup(frame().mapToGlobal(QPoint(20, 20)));
            EXPECT_TRUE(varnel::test::saveGrabs(*menu, dir, QStringLiteral("menu%1_").arg(i) + suffix));
            menu->hide();
        }
        app.reset();
    }
}

