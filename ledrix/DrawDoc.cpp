/*
 * Implements the plan document: it keeps the draw-object list, tells registered views of changes,
 * and loads and saves the plan as a compound file. Opening replaces the summary, clears the
 * drawing, then reads the summary before the Contents stream, so the stream's single-byte texts
 * are decoded in the summary's code page. It then hands each embedded item its storage by name.
 * Saving updates the summary, writes the file (first backing up a file whose open failed), then
 * the plan picture, then commits the working copy through the hooks, stopping at the first failed
 * step and recording it in saveFailure_. Messages go through the optional prompts object and are
 * dropped when none is set.
 */
#include "DrawDoc.h"

#include "AnsiCodePage.h"
#include "CompoundFile.h"
#include "Dib.h"
#include "DrawObj.h"
#include "EditorContext.h"
#include "LedrixTexts.h"
#include "PlanArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPaintDevice>
#include <QPainter>
#include <QSaveFile>
#include <QSet>
#include <cmath>

// Only critical messages are on by default for this category; the debug and warning lines below
// need logging rules to show.
Q_LOGGING_CATEGORY(lcPlan, "varnel.plan", QtCriticalMsg)

namespace ledrix {

namespace {
// Written as the application name into the summary of every new document.
const QString kApplicationName = QStringLiteral("Ledrix");

// Where the first save over a plan file that could not be read keeps that file.
QString backupPath(const QString &path)
{
    // For example "plan.pln" is kept as "plan.pln.bak".
    return path + QStringLiteral(".bak");
}
} // namespace

CDrawDoc::CDrawDoc() : summary(std::make_unique<CDocSummary>())
{
}

CDrawDoc::~CDrawDoc()
{
    // The list is emptied before any delete, so while the deletes run it holds no pointer to a
    // deleted object.
    const QList<CDrawObj *> left = std::exchange(objects, {});
    for (CDrawObj *object : left)
        delete object;
}

std::uint32_t CDrawDoc::nextItemNumber() const
{
    // Example: items numbered 1, 2 and 4 give used {1, 2, 4}; n goes 1, 2, 3 and 3 is returned.
    // Repeated numbers count once, and no items gives 1.
    QSet<std::uint32_t> used;
    for (const CDrawItem *item : items)
        used.insert(item->itemNumber);
    std::uint32_t n = 1;
    while (used.contains(n))
        ++n;
    return n;
}

void CDrawDoc::DeleteContents()
{
    const QList<CDrawObj *> left = objects;
    if (!left.isEmpty())
        UpdateAllViews(nullptr, HintDelete, nullptr, &left);
    for (CDrawObj *object : left) {
        for (PlanViewInterface *view : std::as_const(views_))
            view->DropFromSelection(object);
    }
    // The list is emptied before Destroy, so no destroyed object is still reachable through it.
    objects.clear();
    for (CDrawObj *object : left)
        object->Destroy();
}

void CDrawDoc::OnNewDocument()
{
    DeleteContents();
    paperColour = kPaperWhite;
    // The old summary is dropped; the new one starts its edit timer and gets its creation date.
    summary = std::make_unique<CDocSummary>();
    summary->StartEditTimer();
    summary->RecordCreateDate();
    summary->setPageCount(1);
    summary->setAppName(kApplicationName);
    title_ = text(kStrUnnamed);
    pathName_.clear();
    failedOpenPath_.clear();
    // A new document starts unmodified even though setting the summary changed it.
    modified_ = false;
    UpdateAllViews(nullptr, HintAll);
}

bool CDrawDoc::OnOpenDocument(const QString &path)
{
    // A fresh summary with its timer running; when ReadFromStorage fails it stays this way.
    summary = std::make_unique<CDocSummary>();
    summary->StartEditTimer();
    DeleteContents();
    paperColour = kPaperWhite;
    UpdateAllViews(nullptr, HintAll);

    // The Contents stream is read in pieces as it is parsed, after the rest of the file: the
    // summary first, since its code page is the one the Contents texts are in.
    QString failure;
    // Called by CompoundFile::read with the file's tree and the Contents stream, which is null
    // when the file has no such stream.
    const auto readTree = [&](const varnel::CompoundStorage &tree, varnel::StreamPieces *contents) {
        if (!summary->ReadFromStorage(tree))
            qCDebug(lcPlan) << "no usable summary in" << path;
        if (!contents) {
            failure = QStringLiteral("no Contents stream");
            return;
        }
        // Adapts the stream pieces to the parser's pull reader, so Contents is read in chunks as
        // parsing asks for them.
        const ByteReader::Pull pull = [contents](char *into, qint64 max) { return contents->read(into, max); };
        const ContentsResult result = readContents(pull, contents->size(), *this, summary->textCodePage());
        // One look-up per item, whatever the number of storages; of two storages of one
        // name the first counts.
        QHash<QString, const varnel::CompoundStorage *> storages;
        storages.reserve(qsizetype(tree.storages.size()));
        // QHash::insert overwrites, so inserting from last to first leaves the first storage of
        // each name. With two storages named "A", the second goes in first and the first replaces
        // it.
        for (auto it = tree.storages.rbegin(); it != tree.storages.rend(); ++it)
            storages.insert(it->name, &*it);
        for (CDrawItem *item : std::as_const(items))
            item->loadStorage(storages.value(item->storageName()));
        if (!result.ok) {
            // The stream's own read error, when there is one, is preferred to the parser's.
            failure = contents->error().isEmpty() ? result.error : contents->error();
        } else if (result.area) {
            QSize &area = EditorContext::current().g_projectSize;
            // The area from the file is only taken while the project size is still 0x0; a size
            // already set is kept.
            if (area == QSize(0, 0))
                area = *result.area;
        }
    };
    varnel::CompoundError error;
    if (!varnel::CompoundFile::read(path, QString::fromLatin1(kContentsStream), readTree, &error))
        failure = error.message;
    // The document is unmodified even after a failed open, whatever part of the drawing was read.
    modified_ = false;
    UpdateAllViews(nullptr, HintAll);
    if (!failure.isEmpty()) {
        qCWarning(lcPlan) << "cannot open" << path << ":" << failure;
        // Kept absolute so that writeFile can match it whatever form of path the later save is
        // given.
        failedOpenPath_ = QFileInfo(path).absoluteFilePath();
        // Only an existing file gets the message naming the backup; a missing file gets the plain
        // failure message.
        if (QFileInfo(path).isFile() && prompts_)
            prompts_->showText(kStrDamagedPlanKept, text(kStrDamagedPlanKept)
                                                        .arg(QDir::toNativeSeparators(failedOpenPath_),
                                                             QDir::toNativeSeparators(backupPath(failedOpenPath_))));
        else
            showMessage(kStrFailedToOpen);
        return false;
    }
    failedOpenPath_.clear();
    pathName_ = path;
    return true;
}

void CDrawDoc::updateSummaryForSave()
{
    summary->RecordSaveDate();
    summary->IncrementRevision();
    // The last author becomes the current author field, not a name taken from the system.
    summary->setLastAuthor(summary->author());
    // The time since the timer started is added before the restart, so the next save counts only
    // from here.
    summary->AddEditTime();
    summary->StartEditTimer();
}

bool CDrawDoc::writeFile(const QString &path)
{
    // The system's code page; recording it in the summary lets a later open decode the texts the
    // same way.
    const int codePage = varnel::ansiCodePage();
    varnel::CompoundStorage root;
    // The Contents stream goes to the file as it is made, never whole in memory.
    const QSize area = EditorContext::current().g_projectSize;
    const QList<CDrawItem *> items = itemsToWrite(*this);
    // The lambda captures the locals by reference; they live until CompoundFile::write below pulls
    // the stream.
    const varnel::ProducedStream contents{QString::fromLatin1(kContentsStream), [&](const auto &put) {
                                              return writeContents(*this, area, codePage, items, put);
                                          }};
    // The summary records the code page this save wrote its texts in.
    summary->setCodePage(codePage);
    summary->WriteToStorage(root);
    // Storages by name, so that each item costs one look-up whatever the number of items; of
    // two items of one name the later one's storage stands in the earlier one's place.
    QHash<QString, std::size_t> storageAt;
    // Starts from the storages the summary just wrote, so an item storage of the same name
    // replaces one of them.
    for (std::size_t i = 0; i < root.storages.size(); ++i)
        storageAt.insert(root.storages[i].name, i);
    for (const CDrawItem *item : items) {
        std::optional<varnel::CompoundStorage> storage = item->storage();
        if (!storage)
            continue;
        if (const auto at = storageAt.constFind(storage->name); at != storageAt.constEnd()) {
            // Replaced in place, so the storage order stays as first written.
            root.storages[*at] = std::move(*storage);
        } else {
            storageAt.insert(storage->name, root.storages.size());
            root.storages.push_back(std::move(*storage));
        }
    }

    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Only a save over the very file whose open failed, and only while that file still exists,
    // makes the backup.
    if (!failedOpenPath_.isEmpty() && absolute == failedOpenPath_ && QFile::exists(path)) {
        // The drawing may hold only what was read before the damage: keep the old file.
        const QString backup = backupPath(path);
        QFile old(path);
        QSaveFile copy(backup);
        // The checks short-circuit; the backup is committed only after all of the old file's bytes
        // were written, and an uncommitted QSaveFile leaves any earlier backup alone.
        if (!old.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)
            || copy.write(old.readAll()) != old.size() || !copy.commit()) {
            qCWarning(lcPlan) << "cannot keep" << path << "as" << backup;
            saveFailure_ = {backup, copy.errorString()};
            return false;
        }
        // Cleared so later saves overwrite the plan without backing it up again.
        failedOpenPath_.clear();
    }
    varnel::CompoundError error;
    if (!varnel::CompoundFile::write(path, root, contents, &error)) {
        qCWarning(lcPlan) << "cannot save" << path << ":" << error.message;
        saveFailure_ = {path, error.message};
        return false;
    }
    return true;
}

bool CDrawDoc::OnSaveDocument(const QString &path)
{
    updateSummaryForSave();
    // Reset so saveFailure() describes this save only.
    saveFailure_ = {};
    // The file first, then the picture the monitor shows of it, then the rows: the monitor
    // never shows a drawing no file holds, and no row is committed for a plan whose file or
    // picture was not written.
    if (!writeFile(path)) {
        tellSaveFailure(kStrPlanNotSaved);
        return false;
    }
    QString reason;
    // With no hook set, the picture step is skipped and the save goes on.
    if (hooks.writePlanPicture && !hooks.writePlanPicture(path, &reason)) {
        saveFailure_ = {varnel::planPicturePath(path), reason};
        tellSaveFailure(kStrPlanNotSaved);
        return false;
    }
    // The path and the clean state are set only once the file and the picture are written, and
    // before the commit runs.
    pathName_ = path;
    modified_ = false;
    if (hooks.commitWorkingCopy)
        hooks.commitWorkingCopy();
    return true;
}

bool CDrawDoc::SaveExport(const QString &path)
{
    // Unlike OnSaveDocument it leaves pathName_ and the modified flag as they were, though the
    // summary is still updated.
    updateSummaryForSave();
    saveFailure_ = {};
    if (!writeFile(path)) {
        tellSaveFailure(kStrPlanNotExported);
        return false;
    }
    return true;
}

void CDrawDoc::tellSaveFailure(int textId)
{
    // Without prompts the failure is only kept in saveFailure_.
    if (prompts_)
        prompts_->showText(textId, text(textId).arg(QDir::toNativeSeparators(saveFailure_.file), saveFailure_.reason));
}

bool CDrawDoc::OnCmdMsg(int id)
{
    switch (id) {
    case ID_PAPER_COLOUR:
        if (prompts_) {
            if (const std::optional<Colorref> colour = prompts_->chooseColour(0)) {
                paperColour = *colour;
                SetModifiedFlag();
                UpdateAllViews(nullptr, HintAll);
            }
        }
        return true;
    case ID_DOCUMENT_INFO:
        if (prompts_ && prompts_->editSummary(*summary))
            SetModifiedFlag();
        return true;
    // Reported as handled, with nothing done here.
    case ID_FILE_OPEN:
        return true;
    case ID_FILE_CLOSE:
        if (hooks.revertProject)
            hooks.revertProject();
        return true;
    case ID_FILE_SAVE:
        if (hooks.saveProject)
            hooks.saveProject();
        return true;
    default:
        return false;
    }
}

void CDrawDoc::showMessage(int textId)
{
    if (prompts_)
        prompts_->showMessage(textId);
}

void CDrawDoc::AddObject(CDrawObj *object)
{
    objects.append(object);
    object->document = this;
    SetModifiedFlag();
}

void CDrawDoc::RemoveObject(CDrawObj *object)
{
    // An object not in the list leaves the list unchanged, but the document is still marked
    // modified.
    objects.removeOne(object);
    SetModifiedFlag();
    // A copy, so a view added or removed during DropFromSelection does not disturb the loop.
    const QList<PlanViewInterface *> all = views_;
    for (PlanViewInterface *view : all)
        view->DropFromSelection(object);
}

CDrawObj *CDrawDoc::ObjectAt(QPoint point) const
{
    // Example: point (10, 20) gives the rectangle (10, 20, 11, 21).
    const PlanRect unit{point.x(), point.y(), point.x() + 1, point.y() + 1};
    // From the end back, so the topmost object that meets the point wins.
    for (qsizetype i = objects.size() - 1; i >= 0; --i) {
        if (objects[i]->Intersects(unit))
            return objects[i];
    }
    return nullptr;
}

void CDrawDoc::DrawObjects(QPainter &painter, PlanViewInterface *view)
{
    const bool handles = view && view->isActiveView() && !isPrinting(painter);
    // Repainting one object's rectangle skips the objects far from it. The margin covers the
    // pen, a text's layout, which runs 40 units past its rectangle, and the handles.
    const bool clipped = painter.hasClipping();
    const QRectF clip = clipped ? painter.clipBoundingRect() : QRectF();
    const QTransform toDevice = painter.transform();
    // From the horizontal scale; at a scale of 2, one pixel is 0.5 units, so the 8-pixel handle
    // allowance is 4 units.
    const double unitsPerPixel = toDevice.m11() != 0 ? 1.0 / std::abs(toDevice.m11()) : 1.0;
    for (CDrawObj *object : std::as_const(objects)) {
        if (clipped) {
            const PlanRect r = object->position.normalized();
            // Example: a pen 3 units wide at scale 2 gives a margin of 3 + 40 + 4 = 47 units on
            // each side.
            const double margin = std::max(object->pen.widthX, object->pen.widthY) + 40 + 8 * unitsPerPixel;
            const QRectF bounds = QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom))
                                      .adjusted(-margin, -margin, margin, margin);
            if (!bounds.intersects(clip))
                continue;
        }
        object->Draw(painter);
        if (handles && view->IsSelected(object))
            object->DrawSelection(painter, SelectionState::selected);
    }
}

void CDrawDoc::AddView(PlanViewInterface *view)
{
    // A view already registered is not added twice, so it gets one OnUpdate per change.
    if (!views_.contains(view))
        views_.append(view);
}

void CDrawDoc::RemoveView(PlanViewInterface *view)
{
    views_.removeOne(view);
}

void CDrawDoc::UpdateAllViews(PlanViewInterface *sender, int hint, CDrawObj *object,
                              const QList<CDrawObj *> *objects)
{
    // A copy, so views that register or unregister during OnUpdate do not disturb the loop.
    const QList<PlanViewInterface *> all = views_;
    for (PlanViewInterface *view : all) {
        if (view != sender)
            view->OnUpdate(sender, hint, object, objects);
    }
}

std::optional<QSize> planFileArea(const QString &path)
{
    const std::optional<varnel::CompoundStorage> root = varnel::CompoundFile::read(path);
    const QByteArray *contents = root ? root->stream(QString::fromLatin1(kContentsStream)) : nullptr;
    if (!contents)
        return std::nullopt;
    // A throwaway document, so parsing for the area leaves every open document alone.
    CDrawDoc scratch;
    // Decoded in the system's code page; the summary is not read here.
    const ContentsResult result = readContents(*contents, scratch, varnel::ansiCodePage());
    if (!result.ok)
        return std::nullopt;
    return result.area;
}

bool isPrinting(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    // Checks the paint device type, which covers printing and its preview.
    return device && device->devType() == QInternal::Printer;
}

} // namespace ledrix
