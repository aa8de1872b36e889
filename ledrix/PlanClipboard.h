#pragma once
// The plan view's exchange with other programs: the clipboard (Copy, Cut, Paste) in a format
// of the editor's own that carries draw objects, pictures pasted, dropped or inserted as
// picture items, and the dotted rectangle shown while a picture is dragged over the plan. The
// view never starts a drag.
//
// Whatever comes from the clipboard, a drop or a file is outside input: the object list goes
// through the plan archive's bounded reader and pictures through the bounded image reader.
#include "PlanMapping.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <functional>
#include <optional>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

namespace ledrix {

class CDrawDoc;
class CDrawObj;
class CDrawOleObj;
class CDrawView;

// The clipboard format of draw objects: the object list, positions unchanged.
inline constexpr char kDrawObjectsMime[] = "application/x-ledrix-draw-objects";

// A picture item of `image` with its corner at the logical point `corner` and its natural size
// (right and down), added to `doc`; nullptr, with nothing added, when the picture cannot be
// taken.
CDrawOleObj *AddPictureObject(CDrawDoc &doc, QPoint corner, const QImage &image);

// The clipboard data of `objects`: the object list and, for a lone picture item, its PNG.
QMimeData *CopyData(const QList<CDrawObj *> &objects);

// The picture that data from outside carries (image data or the first local image file).
QImage PictureOf(const QMimeData &data);
// Its pixel size, read from the headers only; nullopt when it carries no picture.
std::optional<QSize> PictureSizeOf(const QMimeData &data);

class CPlanExchange : public QObject {
    Q_OBJECT
public:
    // Wires Copy, Cut, Paste and Insert new Object into the view and makes it a drop target;
    // lives no longer than the view.
    CPlanExchange(CDrawDoc &document, CDrawView &view);
    ~CPlanExchange() override;

    // The picture file Insert new Object asks for; by default a file dialog. Tests replace it.
    std::function<QString()> askPictureFile;

    void OnCopy();
    void OnCut();
    void OnPaste();
    void OnInsertObject();
    // The clipboard holds draw objects or a picture.
    bool CanPaste() const;

    // Reads draw objects from `data` into the view's selection and the document; false (with
    // nothing added) when the data is not a well-formed object list.
    bool PasteDrawObjects(const QMimeData &data);
    // A picture item of the picture in `data` with its corner at the client point; false
    // after message 102 when there is none.
    bool PasteAsEmbedded(const QMimeData &data, QPoint client);

    // The drag state: the corner and size of the rectangle shown, in client pixels.
    QPoint m_dragPos;
    QSize m_dragExtent;
    QSize m_grabOffset;
    Qt::DropAction m_lastDropEffect = Qt::IgnoreAction;
    bool m_dropAcceptable = false;
    // The rectangle shown while dragging over the plan.
    QWidget *focusRectangle() const { return focus_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The effect of a drag at `client` with `modifiers`.
    Qt::DropAction dropEffect(QPoint client, Qt::KeyboardModifiers modifiers) const;
    void onDragEnter(QDragMoveEvent *event);
    void onDragOver(QDragMoveEvent *event);
    void onDragLeave();
    void onDrop(QDropEvent *event);

    CDrawDoc &document_;
    CDrawView &view_;
    QPointer<QWidget> focus_;
};

} // namespace ledrix
