/*
 * Paints the plan into an image the size of the project area and writes it as a bitmap, either to
 * a chosen file or as the plan picture beside a plan file. Writing goes through a save file, so
 * the target is replaced only when everything was written and committed. CPlanGraphicCommands
 * installs the document's picture hook and the view's Export and Import command handlers in its
 * constructor; these capture the object, which is why the destructor removes them. Export writes a
 * bitmap or has the document save a drw export. Import adds a bitmap as a picture object, opens a
 * drw file into the document, or, with a project open, replaces the project's plan file once a
 * copy of it opens.
 */
#include "PlanPicture.h"

#include "Dib.h"
#include "DrawDoc.h"
#include "DrawObj.h"
#include "DrawView.h"
#include "EditorContext.h"
#include "GraphicProject.h"
#include "GraphicRecordsets.h"
#include "LedrixTexts.h"
#include "MessageBoxes.h"
#include "PlanClipboard.h"
#include "PlanCommands.h"
#include "ProgramFolder.h"
#include "ProjectCommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

// Messages below critical are off by default, so the warnings below appear only when logging rules
// enable them.
Q_LOGGING_CATEGORY(lcPlanPicture, "varnel.plan.picture", QtCriticalMsg)

namespace ledrix {

namespace {

// The file beside `path` with its last extension replaced by `extension`.
QString besidePath(const QString &path, const QString &extension)
{
    const QFileInfo info(path);
    // completeBaseName drops only the last extension: "/p/a.b.drw" with ".tmp" gives "/p/a.b.tmp".
    return info.path() + QLatin1Char('/') + info.completeBaseName() + extension;
}

} // namespace

QImage PaintPlanPicture(CDrawView &view)
{
    WaitCursor wait;
    // The loop runs over a copy, so it does not depend on DeselectObj leaving m_selectedObjs
    // unchanged.
    const QList<CDrawObj *> selected = view.m_selectedObjs;
    for (CDrawObj *object : selected)
        view.DeselectObj(object);
    const bool grid = view.m_showGrid;
    // Restored below whether or not an image was made.
    view.m_showGrid = false;
    const QSize area = EditorContext::current().g_projectSize;
    QImage image;
    try {
        // A side of zero, a negative side or a side above kMaxPictureSide leaves the image null.
        if (area.width() > 0 && area.height() > 0 && area.width() <= varnel::kMaxPictureSide
            && area.height() <= varnel::kMaxPictureSide)
            image = QImage(area, QImage::Format_RGB32);
        if (!image.isNull()) {
            // The area's top-left corner at the image's, whatever the view's scroll position.
            const PlanMapping &shown = view.mapping();
            // No scroll offset, so the area's centre is the logical origin in the image as well.
            const PlanMapping page(area, shown.dpiX(), shown.dpiY());
            QPainter painter(&image);
            view.OnDraw(painter, QRect(QPoint(0, 0), area), &page);
            if (view.ProjectOpen() && view.m_showAreaEdge)
                view.drawAreaEdge(painter, QPoint(0, 0));
        }
    } catch (const std::bad_alloc &) {
        // A partly painted image is discarded, and the caller sees the same null as for a failed
        // allocation.
        image = QImage();
    }
    view.m_showGrid = grid;
    if (image.isNull())
        qCWarning(lcPlanPicture) << "no picture of" << area << "can be made";
    return image;
}

bool WritePlanBitmap(CDrawView &view, QIODevice &file)
{
    const QImage image = PaintPlanPicture(view);
    if (image.isNull())
        return false;
    try {
        const varnel::CDib dib = varnel::dibFromImage(image);
        if (dib.isNull() || !dib.Write(file)) {
            qCWarning(lcPlanPicture) << "picture not written:" << dib.errorString();
            return false;
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool WritePlanBitmapFile(CDrawView &view, const QString &path, QString *reason)
{
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // WritePlanBitmap is not called when the file did not open.
    bool ok = opened && WritePlanBitmap(view, file);
    // Read before cancelWriting, which puts its own error in place of the system's. A file that
    // opened and took every byte failed for want of the memory to paint the picture.
    const QString why = file.error() != QFileDevice::NoError ? file.errorString()
                        : opened && !ok                      ? QString::fromLocal8Bit(std::strerror(ENOMEM))
                                                             : QString();
    if (!ok)
        file.cancelWriting();
    // Commit runs only after a complete write; cancelWriting before it makes commit fail and keeps
    // the old file.
    ok = ok && file.commit();
    if (!ok) {
        qCWarning(lcPlanPicture) << "cannot write" << path << ":" << why << file.errorString();
        if (reason)
            *reason = why.isEmpty() && file.error() != QFileDevice::NoError ? file.errorString() : why;
    }
    return ok;
}

bool RenderPlanBitmap(CDrawView &view, const QString &planPath, QString *reason)
{
    // A plan without a file has no place for a picture either.
    if (planPath.isEmpty())
        return false;
    // No area yet (the home plan's file was missing when the project opened): nothing to paint.
    if (EditorContext::current().g_projectSize.isEmpty())
        return true;
    return WritePlanBitmapFile(view, planPicturePath(planPath), reason);
}

QFileDialog *makeGraphicFileDialog(QWidget *owner, bool save)
{
    // The filter order matters: runGraphicDialog takes index 1 as the drw filter.
    QFileDialog *dialog = fileDialog(owner, save);
    dialog->setObjectName(save ? QStringLiteral("exportGraphicDialog") : QStringLiteral("importGraphicDialog"));
    dialog->setNameFilters({text(kStrFilterBitmap), text(kStrFilterDrw)});
    return dialog;
}

namespace {
CPlanGraphicCommands::FileChoice runGraphicDialog(QFileDialog *dialog)
{
    // Deletes the dialog when this function returns, on every path.
    std::unique_ptr<QFileDialog> owned(dialog);
    CPlanGraphicCommands::FileChoice choice;
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return choice;
    choice.path = dialog->selectedFiles().first();
    // Every filter except the second maps to the bitmap filter.
    choice.filter = dialog->nameFilters().indexOf(dialog->selectedNameFilter()) == 1 ? FilterDrw : FilterBitmap;
    return choice;
}
} // namespace

CPlanGraphicCommands::CPlanGraphicCommands(CDrawDoc &document, CDrawView &view, CProjectCommands &projectCommands)
    : document_(document), view_(view), projectCommands_(projectCommands)
{
    // Default prompts; tests may replace these std::function members after construction.
    askExportFile = [this](const QString &defaultName) {
        QFileDialog *dialog = makeGraphicFileDialog(&view_, true);
        dialog->selectFile(defaultName);
        return runGraphicDialog(dialog);
    };
    askImportFile = [this] { return runGraphicDialog(makeGraphicFileDialog(&view_, false)); };
    document_.hooks.writePlanPicture = [this](const QString &path, QString *reason) {
        return RenderPlanBitmap(view_, path, reason);
    };
    view_.hooks.commands.insert(ID_FILE_EXPORT_GRAPHIC, [this] { OnExportGraphic(); });
    view_.hooks.commands.insert(ID_FILE_IMPORT_GRAPHIC, [this] { OnImportGraphic(); });
}

CPlanGraphicCommands::~CPlanGraphicCommands()
{
    document_.hooks.writePlanPicture = nullptr;
    view_.hooks.commands.remove(ID_FILE_EXPORT_GRAPHIC);
    view_.hooks.commands.remove(ID_FILE_IMPORT_GRAPHIC);
}

void CPlanGraphicCommands::OnExportGraphic()
{
    // A plan opened as a file is titled with the file's name: the picture is named without
    // the plan's extension.
    QString name = document_.title();
    // "Site.PRT" becomes "Site", so the default name is "Site.bmp".
    for (const QLatin1String planExtension : {QLatin1String(".prt"), QLatin1String(".drw")}) {
        if (name.endsWith(planExtension, Qt::CaseInsensitive))
            name.chop(planExtension.size());
    }
    const FileChoice choice = askExportFile(name + QStringLiteral(".bmp"));
    if (choice.path.isEmpty())
        return;
    QString target = choice.path;
    // An extension is added only when none was typed; a name with another extension is written
    // under that name in the chosen format.
    if (QFileInfo(target).suffix().isEmpty())
        target += choice.filter == FilterDrw ? QStringLiteral(".drw") : QStringLiteral(".bmp");
    if (choice.filter == FilterDrw) {
        document_.SaveExport(target);
        return;
    }
    if (QString reason; !WritePlanBitmapFile(view_, target, &reason))
        showMessage(&view_, kStrPlanNotExported, {QDir::toNativeSeparators(target), reason});
}

void CPlanGraphicCommands::OnImportGraphic()
{
    const FileChoice choice = askImportFile();
    if (choice.path.isEmpty())
        return;
    if (choice.filter != FilterDrw) {
        importBitmap(choice.path);
        return;
    }
    // With a project open, the drw file replaces the project's plan file rather than only the
    // document.
    if (view_.ProjectOpen()) {
        replacePlan(choice.path);
        return;
    }
    bool opened;
    {
        WaitCursor wait;
        // The wait cursor ends before any message box appears.
        opened = openQuietly(choice.path);
    }
    if (!opened) {
        showMessage(&view_, kStrBadDrwFile);
        return;
    }
    // The file name as title lets a later Export strip the extension for its default name.
    document_.SetTitle(QFileInfo(choice.path).fileName());
}

void CPlanGraphicCommands::importBitmap(const QString &path)
{
    // The extension test is exact, as the bitmap filter names it.
    if (QFileInfo(path).suffix() != QLatin1String("bmp")) {
        showMessage(&view_, kStrNotBitmap);
        return;
    }
    // Scrolls to the top-left before the insert position is read.
    view_.horizontalScrollBar()->setValue(0);
    view_.verticalScrollBar()->setValue(0);
    bool added = false;
    {
        WaitCursor wait;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QImage image = varnel::readImage(file);
            const PlanRect insert = view_.InsertPosition();
            added = AddPictureObject(document_, QPoint(insert.left, insert.top), image) != nullptr;
        }
    }
    if (!added)
        showMessage(&view_, kStrReadError);
    // Repaints whether or not the picture was added.
    view_.viewport()->update();
}

bool CPlanGraphicCommands::openQuietly(const QString &path)
{
    DocumentPrompts *prompts = document_.prompts();
    // Without the prompts object the document shows no message of its own, and the caller reports
    // the failure instead; the old prompts are put back afterwards.
    document_.setPrompts(nullptr);
    const bool opened = document_.OnOpenDocument(path);
    document_.setPrompts(prompts);
    return opened;
}

void CPlanGraphicCommands::replacePlan(const QString &drw)
{
    CProjectStore &store = projectCommands_.store();
    varnel::PlanoActivo *planos = store.project().planos();
    const QString fondo = planos ? QString(planos->Fondo) : QString();
    // Fondo must be a plain name, so the plan file stays inside the project folder.
    if (!varnel::isPlainName(fondo)) {
        showMessage(&view_, kStrBadDrwFile);
        return;
    }
    const QString planPath = store.projectFolder() + fondo;
    QString temporary = besidePath(planPath, QStringLiteral(".tmp"));
    // A project named like the plan file keeps its working copy under the same name.
    if (QFileInfo(temporary).absoluteFilePath() == QFileInfo(store.databasePath()).absoluteFilePath())
        temporary = planPath + QStringLiteral(".tmp");

    bool replaced = false;
    {
        WaitCursor wait;
        // The copy is read as a plan on its own before it may replace the plan's file; the
        // document is left alone until then.
        QFile::remove(temporary);
        // The copy takes the permissions of a plan file, not those of the chosen file.
        if (QFile::copy(drw, temporary)
            && QFile::setPermissions(temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)) {
            CDrawDoc test;
            // A separate document checks that the copy opens. Only then is the copy renamed over
            // the plan file, so an unreadable file leaves the plan untouched.
            if (test.OnOpenDocument(temporary)
                && std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(planPath).constData()) == 0)
                replaced = true;
            else
                qCWarning(lcPlanPicture) << drw << "does not replace" << planPath;
        }
        // Removes the copy after a failure; after a successful rename there is nothing left to
        // remove.
        QFile::remove(temporary);
        if (replaced)
            replaced = openQuietly(planPath);
    }
    view_.viewport()->update();
    if (!replaced) {
        showMessage(&view_, kStrBadDrwFile);
        return;
    }
    // The save writes the picture and commits the project; it reports its own failure.
    projectCommands_.SaveProject();
}

} // namespace ledrix
