/*
 * Tests the Print to file command from the save dialog through to the bytes on disk. In exportTo,
 * a polling timer waits for the modal file dialog, notes its title, filters, suffix, overwrite
 * option and mode, types the target name and accepts. At the same time, messageDuring collects the
 * text of any message box the command raised. The tests then compare the written file against
 * expected lines: newest first, fields joined by "; ", CRLF endings, UTF-8, and kinds 0, 1 and 2
 * given as INFO, FAULT and ALARM. They also cover replacing an existing file, an empty table and a
 * target that cannot be written.
 */
#include "ViewerTestSupport.h"
#include "ModalWatch.h"
#include "Files.h"

#include "EventExport.h"
#include "Resources.h"

#include <QApplication>
#include <QFileDialog>
#include <QAbstractButton>

using namespace chronel;
using namespace chronel::test;

namespace {

class Export : public ViewerFolder {
protected:
    // Print to file, answering the save dialog with `path`; returns the message shown, if any.
    QString exportTo(const QString &path)
    {
        // Stays false if no visible file dialog was ever caught, which the check after the command
        // reports.
        bool seen = false;
        // The box is answered every time it is found still open, so that an OK it refused
        // shows as a failed check of the file rather than as a wait for ever.
        QTimer watch;
        // A 5 ms poll, because the dialog is modal and trigger does not return until it closes.
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // Until the save dialog is up and shown, the tick does nothing and the timer keeps
            // polling.
            if (!dialog || !dialog->isVisible())
                return;
            seen = true;
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            // The option is negated, so true means the dialog will ask before replacing a file.
            asksBeforeOverwriting = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            saving = dialog->acceptMode() == QFileDialog::AcceptSave;
            varnel::test::typeFileName(dialog, path);
            static_cast<QDialog *>(dialog)->accept();  // the file dialog's own checks run
        });
        watch.start();
        // The empty string that the tests expect means no message box appeared while the command
        // ran.
        const QString shown = messageDuring([&] { trigger(ID_PRINT_TO_FILE); });
        // The timer is stopped here so that no later dialog in the same test is answered by this
        // callback.
        watch.stop();
        // EXPECT rather than ASSERT, so the message text is still returned and checked by the
        // caller.
        EXPECT_TRUE(seen) << "no save dialog";
        return shown;
    }
    static QByteArray contents(const QString &path) { return varnel::test::fileBytes(path, "<unreadable>"); }

    // These fields are filled by the timer callback. They keep their defaults when no dialog was
    // seen.
    QString title, suffix;
    QStringList filters;
    bool asksBeforeOverwriting = false;
    bool saving = false;
};

} // namespace

TEST_F(Export, TheReportIsWrittenNewestFirstWithWholeDetailsInUtf8)
{
    QString longDetails;
    // Builds 120 letters cycling a to z; for example, i = 26 gives 'a' again and i = 119 gives
    // 'p'. The expected line carries all of them, so the details are not cut.
    for (int i = 0; i < 120; ++i)
        longDetails += QChar('a' + i % 26);
    // Rows are added oldest first. Kind 7 has no name, and the description "odd; kind" contains
    // the field separator itself.
    addRows({{"08:00:00", "06/03/2024", 0, "Session start", ""},
             {"08:30:15", "06/03/2024", 1, "Communication error", "Panel: 004 Loop: 000 Address: 000    "},
             {"09:00:00", "07/03/2024", 2, "ПОЖАР", "Панель: 001 Шлейф: 002 Адрес: 017    Лестница"},
             {"09:10:00", "07/03/2024", 7, "odd; kind", longDetails}});
    start();
    const QString target = out.filePath("report.txt");
    EXPECT_EQ(exportTo(target), QString());

    EXPECT_EQ(title, QString("Select a file name for the report"));
    EXPECT_EQ(filters, QStringList({"Text files (*.txt)"}));
    EXPECT_EQ(suffix, QString("txt"));
    EXPECT_TRUE(asksBeforeOverwriting);
    EXPECT_TRUE(saving);

    // The expected file is in reverse order of adding. Kind 7 is written as "7", the separator
    // inside the description is left as it is, and trailing spaces are kept. An empty details
    // field still ends its line in "; " before CRLF.
    const QByteArray expected = "09:10:00; 07/03/2024; 7; odd; kind; " + longDetails.toUtf8() + "\r\n" +
                                QString("09:00:00; 07/03/2024; ALARM; ПОЖАР; Панель: 001 Шлейф: 002 Адрес: 017    "
                                        "Лестница\r\n")
                                    .toUtf8() +
                                "08:30:15; 06/03/2024; FAULT; Communication error; Panel: 004 Loop: 000 Address: 000    "
                                "\r\n"
                                "08:00:00; 06/03/2024; INFO; Session start; \r\n";
    EXPECT_EQ(contents(target), expected);
    // Only the report sits in the output folder, so nothing else was left behind there.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"report.txt"}));
}

TEST_F(Export, AnExistingFileIsReplacedWholeAndAnEmptyTableGivesAnEmptyFile)
{
    const QString target = out.filePath("old.txt");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 10000 bytes of 'x' make sure a write that did not truncate would leave old bytes behind.
        f.write(QByteArray(10000, 'x'));
    }
    start();
    QPointer<QTimer> confirm = varnel::test::whenModal<QMessageBox>([](QMessageBox *box) {
        // The callback answers Yes when the box has that button, and otherwise accepts the box.
        box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
    });
    // The overwrite question comes from the save dialog, before the file is written.
    QPointer<QTimer> watch = varnel::test::whenModal<QFileDialog>([&](QFileDialog *dialog) {
        varnel::test::typeFileName(dialog, target);
        static_cast<QDialog *>(dialog)->accept();
    });
    trigger(ID_PRINT_TO_FILE);
    // Deleting through the QPointer stops each watcher. If a watcher is already gone, data() is
    // null.
    delete confirm.data();
    delete watch.data();
    // The table was empty at start, so the replaced file must be empty rather than keep the 'x'
    // bytes.
    EXPECT_EQ(contents(target), QByteArray());

    addRows({{"12:00:00", "07/03/2024", 1, "Fault", "x"}});
    // Refresh is needed here, because the list holds what it read at start and would not show the
    // new row.
    trigger(ID_REFRESH);
    const QString second = out.filePath("new.txt");
    EXPECT_EQ(exportTo(second), QString());
    EXPECT_EQ(contents(second), QByteArray("12:00:00; 07/03/2024; FAULT; Fault; x\r\n"));
}

TEST_F(Export, ATargetThatCannotBeWrittenIsToldAndNoFileIsMade)
{
    addRows({{"12:00:00", "07/03/2024", 1, "Fault", "x"}});
    start();
    // The parent folder does not exist, so the message is the only result and no folder is made on
    // the way.
    EXPECT_EQ(exportTo(out.filePath("missing/report.txt")), QString("The file cannot be opened."));
    EXPECT_FALSE(QFile::exists(out.filePath("missing")));

    // The save dialog opens a folder rather than choose it, so only the writer can meet one.
    ASSERT_TRUE(QDir(out.path()).mkdir("folder.txt"));
    QString why;
    // The writer is called directly with the rows the view holds, and it must fill in a reason
    // when it fails.
    EXPECT_FALSE(writeEventExport(out.filePath("folder.txt"), view().recordset().rows(), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(QFileInfo(out.filePath("folder.txt")).isDir());
    EXPECT_EQ(QDir(out.filePath("folder.txt")).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(Export, NothingToShowExportsAnEmptyFile)
{
    // The log is removed, so start shows a failure message, which messageDuring swallows.
    QFile::remove(eventFile());
    messageDuring([&] { start(); });
    const QString target = out.filePath("empty.txt");
    EXPECT_EQ(exportTo(target), QString());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(contents(target), QByteArray());
    // Exporting from an empty view must not create the event log either.
    EXPECT_FALSE(QFile::exists(eventFile()));
}
