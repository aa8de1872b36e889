/*
 * Builds each real-window case's desk. The build is installed into a temporary stage with cmake
 * once per test program. Each case then gets a fresh temporary folder with its own HOME and XDG
 * folders, plus a copy of the staged non-executable files as the program folder, which becomes the
 * current folder, with the case's language written into it. TearDown clears leftover deletions and
 * windows and restores the previous folder. A non-empty no-display reason makes every case skip.
 */
#include "Desk.h"

#include "Language.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace varnel::xtest {

namespace {

QString &noDisplay()
{
    // This is a function-local static, so it is empty until main sets a reason; empty means an X
    // server is running.
    static QString reason;
    return reason;
}

// The folder the build's install rules fill, as `./run` stages them: once per test program.
QString stagedProgramFolder(QString &error)
{
    static QTemporaryDir stage;
    static QString made;
    static QString failure;
    // The install runs at most once per test program. After that the cached stage path or failure
    // text is returned, so a failed install fails every later case with the same message without
    // running cmake again.
    if (made.isEmpty() && failure.isEmpty()) {
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(VARNEL_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(VARNEL_BUILD_DIR), QStringLiteral("--prefix"),
                       stage.path()});
        // Copying the build's files; only a broken build takes this long.
        if (!install.waitForFinished(120000) || install.exitStatus() != QProcess::NormalExit
            || install.exitCode() != 0)
            failure = QStringLiteral("cmake --install failed: ") + QString::fromLocal8Bit(install.readAll());
        else
            made = stage.path();
    }
    error = failure;
    return made;
}

bool makeFolder(const QString &path)
{
    return QDir().mkpath(path);
}

} // namespace

void setNoDisplayReason(const QString &reason)
{
    noDisplay() = reason;
}

void makePrivateHome()
{
    // This is static so the folder lasts until the program exits, because the environment
    // variables keep pointing into it.
    static QTemporaryDir home;
    const QString root = home.path();
    for (const char *name : {"home", "config", "data", "cache", "runtime"})
        makeFolder(root + QLatin1Char('/') + QLatin1String(name));
    // The runtime folder is owner-only (0700), as the XDG base directory rules require for
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                  | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
}

void RealWindowTest::SetUp()
{
    if (!noDisplay().isEmpty())
        GTEST_SKIP() << "no X server for the real windows: " << noDisplay().toStdString();
    QString error;
    const QString stage = stagedProgramFolder(error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    stage_ = stage;
    // Assigning a new QTemporaryDir deletes the previous case's desk, and its files with it.
    desk_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(desk_->isValid());
    const QString root = desk_->path();
    for (const char *name : {"home", "config", "data", "cache", "scratch"})
        ASSERT_TRUE(makeFolder(root + QLatin1Char('/') + QLatin1String(name)));
    // These override the program-wide HOME and XDG folders for this case; XDG_RUNTIME_DIR keeps
    // the private folder from makePrivateHome.
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));

    // The programs run in this process: their own executables and libraries stay out.
    const QString program = root + QStringLiteral("/data/Varnel");
    QDirIterator files(stage, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        // Symlinks and executables are skipped here; a case that needs them gets them through
        // copyStaged.
        if (file.isSymLink() || file.isExecutable())
            continue;
        const QString target = program + QLatin1Char('/') + QDir(stage).relativeFilePath(file.filePath());
        ASSERT_TRUE(makeFolder(QFileInfo(target).path()));
        ASSERT_TRUE(QFile::copy(file.filePath(), target)) << target.toStdString();
        // Owner write is added so that a case can change or replace files copied from the stage.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    }
    folder_ = std::make_unique<ProgramFolder>(program);
    // The current folder is saved only after the copy has succeeded; TearDown restores it only
    // when it was saved.
    previousFolder_ = QDir::currentPath();
    QDir::setCurrent(program);
    ASSERT_TRUE(writeLanguage(language()));
}

void RealWindowTest::TearDown()
{
    // The case's program is gone (its fixture ended it first); a window it left shown, or a
    // deletion it left pending, would meet the next case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible())
            w->hide();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // This stays empty when SetUp skipped or failed before the folder change, so the current
    // folder is not touched.
    if (!previousFolder_.isEmpty())
        QDir::setCurrent(previousFolder_);
}

QString RealWindowTest::settingsFolder() const
{
    return desk_->path() + QStringLiteral("/config/Varnel");
}

QString RealWindowTest::scratch() const
{
    return desk_->path() + QStringLiteral("/scratch");
}

bool RealWindowTest::copyStaged(const QStringList &files)
{
    for (const QString &name : files) {
        // A library's versioned name is a link in the stage: the copy is the file it names.
        const QString target = folder_->file(name);
        if (!QFile::copy(QDir(stage_).filePath(name), target))
            return false;
        // ExeOwner is added so a copied program can be started as a process of its own.
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return true;
}

void RealWindowTest::saveGrab(Person &person, QWidget *windowPtr, const QString &name)
{
    const QPointer<QWidget> window(windowPtr);
    const QString dir = qEnvironmentVariable("VARNEL_GRAB_DIR");
    // With no grab folder named, nothing waits for drawing and no image is saved.
    if (dir.isEmpty())
        return;
    // waitUntilDrawn stops the scenario if the window never looks drawn within the wait.
    const QImage image = person.waitUntilDrawn(window, "the window " + name.toStdString());
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(QStringLiteral("%1/%2_%3.png").arg(dir, name, language()))) << name.toStdString();
}

} // namespace varnel::xtest
