/*
 * Sets up and drives a viewer test. SetUp fills temporary folders, points the settings folder and
 * the current directory at them, and start builds the application over the program folder. The
 * other helpers add rows through a separate connection, run commands and wait for the list's read
 * to end, and read back what the view's model shows. TearDown releases the application before
 * undoing the setup.
 */
#include "ViewerTestSupport.h"

#include "ProjectFixtures.h"

#include <QAction>
#include <QApplication>
#include <QTest>

namespace chronel::test {

void ViewerFolder::SetUp()
{
    // A failed QTemporaryDir ends the test before any copying.
    ASSERT_TRUE(program.isValid() && data.isValid() && config.isValid() && out.isValid());
    // Settings go to the test's own folder instead of the user's.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString bin = varnel::fixtures::binDir();
    ASSERT_TRUE(QFile::copy(bin + QStringLiteral("/chronellen_RUS.txt"), program.filePath("chronellen_RUS.txt")));
    ASSERT_TRUE(QFile::copy(bin + QStringLiteral("/Event.mdb"), eventFile()));
    // Owner write is added so that addRows and the viewer can change the copy even when the
    // installed file is read-only.
    QFile::setPermissions(eventFile(), QFile::permissions(eventFile()) | QFile::WriteOwner);
    // Saved so that TearDown can restore the directory.
    previousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(data.path()));
}

void ViewerFolder::TearDown()
{
    // The application goes first, while the current directory still holds its event file.
    app.reset();
    QDir::setCurrent(previousDir);
    qunsetenv("XDG_CONFIG_HOME");
}

void ViewerFolder::addRows(const QList<Row> &rows)
{
    OtherConnection c(eventFile());
    // All rows go in one transaction; a failed ASSERT returns early and skips the COMMIT.
    ASSERT_TRUE(c.exec("BEGIN"));
    for (const Row &r : rows)
        ASSERT_TRUE(c.exec("INSERT INTO Eventos (Fecha, Hora, Evento, Descripcion, Detalles) VALUES (?, ?, ?, ?, ?)",
                           {r.fecha, r.hora, r.evento, r.descripcion, r.detalles}));
    ASSERT_TRUE(c.exec("COMMIT"));
}

void ViewerFolder::addNumberedRows(int n)
{
    QList<Row> rows;
    for (int i = 0; i < n; ++i)
        rows << Row{QStringLiteral("10:00:00"), QStringLiteral("07/03/2024"), i % 3, QStringLiteral("row %1").arg(i),
                    QStringLiteral("")};
    addRows(rows);
}

void ViewerFolder::start()
{
    app = std::make_unique<CChronelApp>(varnel::ProgramFolder(program.path()));
    ASSERT_TRUE(app->InitInstance());
    waitForRead();
}

void ViewerFolder::waitForRead()
{
    // Bounded only against a read that never ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view().recordset().isReading(); }, 60000));
}

QString ViewerFolder::messageDuring(const std::function<void()> &act)
{
    QString shown;
    // The callback records the box's text and accepts it, so act does not block on the box.
    QPointer<QTimer> watch = varnel::test::whenModal<QMessageBox>([&](QMessageBox *box) {
        shown = box->text();
        box->accept();
    });
    act();
    // The QPointer is null if the timer is already gone, and deleting null does nothing.
    delete watch.data();
    return shown;
}

void ViewerFolder::trigger(int command)
{
    QAction *action = frame().command(command);
    // ASSERT_NE returns before triggering when the command has no action.
    ASSERT_NE(action, nullptr) << command;
    action->trigger();
    waitForRead();
}

int ViewerFolder::rowCount()
{
    return view().model()->rowCount();
}

QString ViewerFolder::cell(int row, int column)
{
    return view().model()->index(row, column).data().toString();
}

QIcon ViewerFolder::icon(int row, int column)
{
    return view().model()->index(row, column).data(Qt::DecorationRole).value<QIcon>();
}

QString ViewerFolder::heading(int column)
{
    return view().model()->headerData(column, Qt::Horizontal).toString();
}

QStringList ViewerFolder::column(int c)
{
    QStringList out;
    // rowCount is asked again on every turn of the loop.
    for (int i = 0; i < rowCount(); ++i)
        out << cell(i, c);
    return out;
}

} // namespace chronel::test
