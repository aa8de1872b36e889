#pragma once
// The plan document: its draw objects, embedded items, paper colour and summary, and its
// file, one compound file holding the Contents stream, the summary information and one
// storage per embedded item.
#include "DocSummary.h"
#include "GdiStyle.h"
#include "PlanMapping.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace ledrix {

class CDrawObj;
class CDrawItem;

// Command ids handled by the document.
inline constexpr int ID_PAPER_COLOUR = 32781;
inline constexpr int ID_DOCUMENT_INFO = 32792;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;

inline constexpr Colorref kPaperWhite = 0xFFFFFF;
// The area a plan file without its trailer gets.
inline constexpr QSize kDefaultPlanArea{865, 525};

// What the save runs between the summary update and the file, and the commands that belong
// to the project store. Unset hooks do nothing.
struct DocumentHooks {
    // False stops the save before the commit: the picture could not be made or written;
    // `reason` then says why.
    std::function<bool(const QString &path, QString *reason)> writePlanPicture;
    std::function<void()> commitWorkingCopy;
    std::function<void()> closeProject;
    // The document's Close: drops the project's changes and opens its last save again.
    std::function<void()> revertProject;
    std::function<void()> saveProject;
};

// What the document asks of the user; the plan window shows these as dialogs.
class DocumentPrompts {
public:
    virtual ~DocumentPrompts() = default;
    virtual void showMessage(int textId) = 0;
    // A message whose text `textId` is filled in as `shown`; by number where no text is shown.
    virtual void showText(int textId, const QString &shown)
    {
        Q_UNUSED(shown);
        showMessage(textId);
    }
    // A colour dialog opened at `initial`; nullopt on Cancel.
    virtual std::optional<Colorref> chooseColour(Colorref initial) = 0;
    // The "Document Properties" sheet; true when OK changed the summary.
    virtual bool editSummary(CDocSummary &summary) = 0;
};

// The update hints that the document sends to its views.
enum UpdateHint : int {
    HintAll = 0,        // repaint the whole view
    HintObject = 1,     // repaint `object`
    HintSelection = 2,  // repaint `objects`, or the view's own selection when none
    HintDelete = 3,     // `objects` are being deleted
    HintEmbedded = 4,   // repaint every embedded object
};

// What the document and the draw objects call on a plan view; the plan view implements it.
class PlanViewInterface {
public:
    virtual ~PlanViewInterface() = default;
    virtual const PlanMapping &mapping() const = 0;
    // Repaints the object's area.
    virtual void InvalidateObj(CDrawObj *object) = 0;
    virtual void OnUpdate(PlanViewInterface *sender, int hint, CDrawObj *object,
                          const QList<CDrawObj *> *objects) = 0;
    // Takes the object out of the selection without repainting.
    virtual void DropFromSelection(CDrawObj *object) = 0;
    // The view is the active one: only then are selection handles drawn.
    virtual bool isActiveView() const = 0;
    virtual bool IsSelected(const CDrawObj *object) const = 0;
};

class CDrawDoc {
public:
    CDrawDoc();
    // Deletes the objects still in the list.
    virtual ~CDrawDoc();
    CDrawDoc(const CDrawDoc &) = delete;
    CDrawDoc &operator=(const CDrawDoc &) = delete;

    // Draw objects in drawing order: the first lowest, the last on top. The document owns them.
    QList<CDrawObj *> objects;

    // Appends on top, takes ownership, marks the document modified.
    void AddObject(CDrawObj *object);
    // Takes the object out of the list when it is there, without deleting it; marks the
    // document modified and drops the object from every view's selection. The caller owns it
    // afterwards.
    void RemoveObject(CDrawObj *object);
    // The topmost object that meets the unit rectangle (x, y, x + 1, y + 1), or none.
    CDrawObj *ObjectAt(QPoint point) const;
    // Draws every object in order; with an active view and not printing, also the handles of
    // the objects it has selected.
    void DrawObjects(QPainter &painter, PlanViewInterface *view);

    // The document's summary; replaced by a fresh one on New and Open.
    std::unique_ptr<CDocSummary> summary;
    Colorref paperColour = kPaperWhite;
    // Embedded items in the order they were made or read; each belongs to one CDrawOleObj,
    // which owns it.
    QList<CDrawItem *> items;
    // The smallest item number from 1 that no item of the document has.
    std::uint32_t nextItemNumber() const;

    // New document: no objects, a fresh summary with its creation date, page count 1 and
    // application name, and the title "Unnamed".
    void OnNewDocument();
    // Clears the drawing and reads the plan file. On failure the objects read before the
    // failure stay, and a message says so: for a file that is there, which file could not be
    // read and where its first save will keep it.
    bool OnOpenDocument(const QString &path);
    // The summary update, the file, the plan picture and the working-copy commit, in that
    // order; a failed step ends the save (after message 19031, which names the file and the
    // cause) and the document stays modified. A failed commit is the commit's to tell: the
    // plan's file and picture are written then.
    bool OnSaveDocument(const QString &path);
    // The summary update and the file, to another path (19032 when it fails); the plan's own
    // file stays the target of later saves.
    bool SaveExport(const QString &path);
    // What the last failed save could not write, and the system's reason.
    struct SaveFailure {
        QString file;
        QString reason;
    };
    const SaveFailure &saveFailure() const { return saveFailure_; }
    // Runs a document command; false when the id is not one of the document's.
    bool OnCmdMsg(int id);

    const QString &pathName() const { return pathName_; }
    void SetPathName(const QString &path) { pathName_ = path; }
    const QString &title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }
    DocumentHooks hooks;
    void setPrompts(DocumentPrompts *prompts) { prompts_ = prompts; }
    DocumentPrompts *prompts() const { return prompts_; }

    // Deletes every object, telling the views first.
    void DeleteContents();

    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    void AddView(PlanViewInterface *view);
    void RemoveView(PlanViewInterface *view);
    const QList<PlanViewInterface *> &views() const { return views_; }
    // OnUpdate of every view but `sender`.
    void UpdateAllViews(PlanViewInterface *sender, int hint = HintAll, CDrawObj *object = nullptr,
                        const QList<CDrawObj *> *objects = nullptr);

private:
    void updateSummaryForSave();
    bool writeFile(const QString &path);
    void showMessage(int textId);
    // Message `textId` naming the file and the reason of saveFailure().
    void tellSaveFailure(int textId);

    bool modified_ = false;
    QList<PlanViewInterface *> views_;
    QString pathName_;
    QString title_;
    DocumentPrompts *prompts_ = nullptr;
    // A file whose open failed: its first save keeps the old file as "<path>.bak".
    QString failedOpenPath_;
    SaveFailure saveFailure_;
};

// The area a plan file carries (the default area when it has no trailer), or nullopt when
// the file cannot be read.
std::optional<QSize> planFileArea(const QString &path);

// The painter draws on a printer (or its preview) rather than on the screen.
bool isPrinting(const QPainter &painter);

} // namespace ledrix
