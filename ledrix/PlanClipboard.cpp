/*
 * Connects the plan view to the clipboard, to drag and drop and to the insert-picture command.
 * CPlanExchange puts its command handlers and its paste test into the view's hooks when built,
 * takes them out when destroyed, and filters the viewport's drag events. Copy writes the selection
 * as a draw-object list, plus a PNG when the selection is one picture object. Paste prefers that
 * list and otherwise makes a picture object from image data, a local file or an in-process image.
 * A drag carries only a picture: its size is found on enter, a dotted frame follows the pointer
 * through the m_drag* fields, and the drop adds the picture at the frame's corner.
 */
#include "PlanClipboard.h"

#include "AnsiCodePage.h"
#include "Dib.h"
#include "DrawDoc.h"
#include "DrawObj.h"
#include "DrawView.h"
#include "EditorContext.h"
#include "LedrixTexts.h"
#include "MessageBoxes.h"
#include "PlanArchive.h"
#include "PlanCommands.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

// With the threshold at critical, the warnings below stay silent unless the category is enabled.
Q_LOGGING_CATEGORY(lcExchange, "varnel.plan.exchange", QtCriticalMsg)

namespace ledrix {

namespace {

// The dotted rectangle of a drag: a frame only, so the plan shows through, and hiding it
// leaves nothing behind.
class FocusRectangle : public QWidget {
public:
    // Transparent for the mouse and hidden until a drag shows it.
    explicit FocusRectangle(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("dragFocus"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(Qt::black, 1, Qt::DotLine);
        painter.setPen(pen);
        // The one-pixel pen draws on the right and bottom edges, so it is pulled in by one pixel
        // to stay inside: a 10-pixel-wide frame draws columns 0 to 9.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Image formats of the data, the editor's own picture form first.
QStringList imageFormats(const QMimeData &data)
{
    // The rest follow in the data's own order, each once.
    QStringList formats;
    if (data.hasFormat(QStringLiteral("image/png")))
        formats << QStringLiteral("image/png");
    for (const QString &f : data.formats()) {
        if (f.startsWith(QLatin1String("image/")) && !formats.contains(f))
            formats << f;
    }
    return formats;
}

// Returns the first local file among the URLs. Remote URLs are skipped, and the result is empty
// when there are none.
QString firstLocalFile(const QMimeData &data)
{
    if (!data.hasUrls())
        return QString();
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return QString();
}

// The picture an in-process image carries, within the limits of pictures from outside.
QImage boundedImage(const QImage &image)
{
    // Null when either side is over the limit, as with a picture read from bytes.
    if (image.isNull() || image.width() > varnel::kMaxPictureSide || image.height() > varnel::kMaxPictureSide)
        return QImage();
    return image;
}

} // namespace

// Null for a null image, or when the item refuses the picture. In that case the unique_ptr still
// owns the object and destroys it with its item, so the document never sees it.
CDrawOleObj *AddPictureObject(CDrawDoc &doc, QPoint corner, const QImage &image)
{
    if (image.isNull())
        return nullptr;
    // A zero-size rectangle at the corner, so that setPicture's first extent gives the object its
    // size.
    auto object = std::make_unique<CDrawOleObj>(PlanRect{corner.x(), corner.y(), corner.x(), corner.y()});
    auto item = std::make_unique<CDrawItem>(&doc, object.get());
    CDrawItem *raw = item.get();
    object->item = std::move(item);
    // The picture sizes the object (UpdateExtent) the first time.
    if (!raw->setPicture(image))
        return nullptr;
    // The document takes ownership here and only here.
    CDrawOleObj *added = object.release();
    doc.AddObject(added);
    return added;
}

// The caller owns the returned data. The object list is always set, even for an empty selection.
QMimeData *CopyData(const QList<CDrawObj *> &objects)
{
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kDrawObjectsMime), writeObjectList(objects, varnel::ansiCodePage()));
    // A single picture object is also offered as PNG, so that other programs can paste it.
    if (objects.size() == 1) {
        if (const auto *ole = dynamic_cast<const CDrawOleObj *>(objects.first()); ole && ole->item && ole->item->isPicture())
            data->setData(QStringLiteral("image/png"), ole->item->pictureBytes());
    }
    return data;
}

// Encoded image formats are tried first, then a local file, then an in-process image. When a local
// file is named, its result is final, even when it cannot be opened and an in-process image is
// also present.
QImage PictureOf(const QMimeData &data)
{
    for (const QString &format : imageFormats(data)) {
        const QImage image = varnel::readImage(data.data(format));
        if (!image.isNull())
            return image;
    }
    if (const QString path = firstLocalFile(data); !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return varnel::readImage(file);
        return QImage();
    }
    if (data.hasImage())
        return boundedImage(qvariant_cast<QImage>(data.imageData()));
    return QImage();
}

// Same order as PictureOf, but only the header size is peeked, so a drag over the view never
// decodes a whole picture. A format whose size cannot be peeked passes on to the next.
std::optional<QSize> PictureSizeOf(const QMimeData &data)
{
    for (const QString &format : imageFormats(data)) {
        QBuffer buffer;
        buffer.setData(data.data(format));
        if (buffer.open(QIODevice::ReadOnly)) {
            if (const QSize size = varnel::peekImageSize(buffer); size.isValid())
                return size;
        }
    }
    if (const QString path = firstLocalFile(data); !path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            if (const QSize size = varnel::peekImageSize(file); size.isValid())
                return size;
        }
        return std::nullopt;
    }
    if (data.hasImage()) {
        if (const QImage image = boundedImage(qvariant_cast<QImage>(data.imageData())); !image.isNull())
            return image.size();
    }
    return std::nullopt;
}

CPlanExchange::CPlanExchange(CDrawDoc &document, CDrawView &view)
    : document_(document), view_(view)
{
    // Kept as a replaceable member. The default returns the first chosen file, or an empty string
    // when the dialog is cancelled.
    askPictureFile = [this] {
        std::unique_ptr<QFileDialog> dialog(fileDialog(&view_, false));
        dialog->setObjectName(QStringLiteral("insertObjectDialog"));
        dialog->setNameFilter(text(kStrFilterPictures));
        return dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()
                   ? dialog->selectedFiles().first()
                   : QString();
    };
    view_.hooks.commands.insert(ID_EDIT_COPY, [this] { OnCopy(); });
    view_.hooks.commands.insert(ID_EDIT_CUT, [this] { OnCut(); });
    view_.hooks.commands.insert(ID_EDIT_PASTE, [this] { OnPaste(); });
    view_.hooks.commands.insert(ID_OLE_INSERT_NEW, [this] { OnInsertObject(); });
    view_.hooks.canPaste = [this] { return CanPaste(); };
    // A child of the viewport, so its geometry is in viewport coordinates, the same as the drag
    // positions.
    focus_ = new FocusRectangle(view_.viewport());
    view_.viewport()->setAcceptDrops(true);
    view_.viewport()->installEventFilter(this);
}

CPlanExchange::~CPlanExchange()
{
    // The filter goes first, so no drag event reaches this object while it is being torn down.
    view_.viewport()->removeEventFilter(this);
    delete focus_.data();
    for (int id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_OLE_INSERT_NEW})
        view_.hooks.commands.remove(id);
    view_.hooks.canPaste = nullptr;
}

// ---- clipboard -------------------------------------------------------------------------

void CPlanExchange::OnCopy()
{
    // With nothing selected, the clipboard keeps what it had.
    if (view_.m_selectedObjs.isEmpty())
        return;
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(CopyData(view_.m_selectedObjs));
}

void CPlanExchange::OnCut()
{
    if (view_.m_selectedObjs.isEmpty())
        return;
    // Copies before clearing, while the selected objects still exist to be written.
    OnCopy();
    view_.OnCmdMsg(ID_EDIT_CLEAR);
}

bool CPlanExchange::CanPaste() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    // A local file URL alone does not enable paste, although OnPaste could use one.
    return data->hasFormat(QString::fromLatin1(kDrawObjectsMime)) || data->hasImage()
           || !imageFormats(*data).isEmpty();
}

// Draw objects win over a picture when the clipboard holds both, as CopyData's own data does.
void CPlanExchange::OnPaste()
{
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    if (!clip) {
        showMessage(&view_, kStrObjectFailed);
        return;
    }
    // Clears the selection first, so that afterwards it holds exactly the pasted objects.
    view_.SelectObj(nullptr);
    if (clip->hasFormat(QString::fromLatin1(kDrawObjectsMime))) {
        if (!PasteDrawObjects(*clip)) {
            showMessage(&view_, kStrObjectFailed);
            return;
        }
    } else if (!PasteAsEmbedded(*clip, QPoint(0, 0))) {
        return;
    }
    document_.SetModifiedFlag();
    // A copy of the selection is handed to the views.
    const QList<CDrawObj *> pasted = view_.m_selectedObjs;
    document_.UpdateAllViews(nullptr, HintSelection, nullptr, &pasted);
}

// The whole list is read before anything is added, so a damaged list adds nothing.
bool CPlanExchange::PasteDrawObjects(const QMimeData &data)
{
    std::optional<std::vector<std::unique_ptr<CDrawObj>>> objects =
        readObjectList(data.data(QString::fromLatin1(kDrawObjectsMime)), varnel::ansiCodePage());
    if (!objects) {
        qCWarning(lcExchange) << "the clipboard's draw objects do not read";
        return false;
    }
    // Each object is released to the document by AddObject and then selected.
    for (std::unique_ptr<CDrawObj> &owned : *objects) {
        CDrawObj *object = owned.release();
        // The item joins the document under a number of its own: the copied one may be taken.
        if (auto *ole = dynamic_cast<CDrawOleObj *>(object); ole && ole->item) {
            ole->item->document = &document_;
            ole->item->itemNumber = document_.nextItemNumber();
            document_.items.append(ole->item.get());
        }
        document_.AddObject(object);
        view_.m_selectedObjs.append(object);
    }
    return true;
}

// The picture is added at the insert position, then moved to the logical point under `client` with
// its size kept. For example, a rectangle {10,20,110,70} moved to (5,5) becomes {5,5,105,55}. The
// wait cursor ends before any failure message.
bool CPlanExchange::PasteAsEmbedded(const QMimeData &data, QPoint client)
{
    CDrawOleObj *object = nullptr;
    {
        WaitCursor wait;
        const PlanRect insert = view_.InsertPosition();
        object = AddPictureObject(document_, QPoint(insert.left, insert.top), PictureOf(data));
        if (object) {
            view_.m_selectedObjs.append(object);
            const QPoint corner = view_.ClientToLogical(client);
            const PlanRect &r = object->position;
            object->MoveTo(PlanRect{corner.x(), corner.y(), corner.x() + (r.right - r.left),
                                    corner.y() + (r.bottom - r.top)},
                           &view_);
        }
    }
    // Reports its own failure, so OnPaste shows no second message.
    if (!object)
        showMessage(&view_, kStrObjectFailed);
    return object != nullptr;
}

void CPlanExchange::OnInsertObject()
{
    const QString path = askPictureFile ? askPictureFile() : QString();
    // A cancelled choice is quiet.
    if (path.isEmpty())
        return;
    QImage image;
    {
        WaitCursor wait;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            image = varnel::readImage(file);
        const PlanRect insert = view_.InsertPosition();
        if (!image.isNull() && AddPictureObject(document_, QPoint(insert.left, insert.top), image)) {
            view_.viewport()->update();
            return;
        }
    }
    showMessage(&view_, kStrObjectFailed);
}

// ---- drag and drop ---------------------------------------------------------------------

bool CPlanExchange::eventFilter(QObject *watched, QEvent *event)
{
    // Drag events of the viewport are consumed, so the viewport does not handle them itself; all
    // other events pass on.
    if (watched != view_.viewport())
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
        onDragEnter(static_cast<QDragEnterEvent *>(event));
        return true;
    case QEvent::DragMove:
        onDragOver(static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::DragLeave:
        onDragLeave();
        return true;
    case QEvent::Drop:
        onDrop(static_cast<QDropEvent *>(event));
        return true;
    default:
        return false;
    }
}

Qt::DropAction CPlanExchange::dropEffect(QPoint client, Qt::KeyboardModifiers modifiers) const
{
    if (!m_dropAcceptable)
        return Qt::IgnoreAction;
    // The top-left corner of the dragged picture: the pointer less the grab offset.
    const QPoint corner = client - QPoint(m_grabOffset.width(), m_grabOffset.height());
    // The dragged rectangle, in pixels from the area's top-left corner, must meet the area.
    const QPoint scroll(view_.horizontalScrollBar()->value(), view_.verticalScrollBar()->value());
    // Scroll values turn viewport pixels into area pixels. With the pointer at (50,40), no grab
    // offset and a horizontal scroll of 100, the rectangle starts at (150,40).
    const QRect dragged(corner + scroll, m_dragExtent);
    const QRect area(QPoint(0, 0), EditorContext::current().g_projectSize);
    if (!dragged.intersects(area))
        return Qt::IgnoreAction;
    // Ctrl copies, Ctrl with Shift is refused, and anything else moves.
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (ctrl && shift)
        return Qt::IgnoreAction;   // no linking
    return ctrl ? Qt::CopyAction : Qt::MoveAction;
}

void CPlanExchange::onDragEnter(QDragMoveEvent *event)
{
    // Reset, so that data without a picture size is refused for the whole drag.
    m_dropAcceptable = false;
    const std::optional<QSize> size = event->mimeData() ? PictureSizeOf(*event->mimeData()) : std::nullopt;
    if (!size) {
        event->ignore();
        return;
    }
    m_dropAcceptable = true;
    m_dragExtent = *size;
    // The frame's top-left corner sits at the pointer.
    m_grabOffset = QSize(0, 0);
    onDragOver(event);
    // Later moves must still come when the first position refuses.
    event->accept();
}

// Accepts or ignores on every move, but moves the frame only when its corner or the effect
// changed.
void CPlanExchange::onDragOver(QDragMoveEvent *event)
{
    const QPoint client = event->position().toPoint();
    const Qt::DropAction effect = dropEffect(client, event->modifiers());
    const QPoint corner = client - QPoint(m_grabOffset.width(), m_grabOffset.height());
    if (effect == Qt::IgnoreAction) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    } else {
        event->setDropAction(effect);
        event->accept();
    }
    if (corner == m_dragPos && effect == m_lastDropEffect)
        return;
    // Kept even when refused, so that the next accepted move redraws the frame, even at the old
    // corner.
    m_lastDropEffect = effect;
    if (effect == Qt::IgnoreAction) {
        focus_->hide();
        return;
    }
    m_dragPos = corner;
    focus_->setGeometry(QRect(corner, m_dragExtent));
    focus_->show();
    focus_->raise();
}

void CPlanExchange::onDragLeave()
{
    focus_->hide();
    // Forces the next drag's first move to show the frame, even at the last corner.
    m_lastDropEffect = Qt::IgnoreAction;
}

void CPlanExchange::onDrop(QDropEvent *event)
{
    // The effect is judged before onDragLeave hides the frame.
    const QPoint client = event->position().toPoint();
    const Qt::DropAction effect = dropEffect(client, event->modifiers());
    onDragLeave();
    if (effect == Qt::IgnoreAction || !event->mimeData()) {
        event->ignore();
        return;
    }
    // Clears the selection first, so that PasteAsEmbedded leaves only the dropped picture
    // selected.
    view_.SelectObj(nullptr);
    // Passed as a viewport point; PasteAsEmbedded turns it into a logical point.
    const QPoint corner = client - QPoint(m_grabOffset.width(), m_grabOffset.height());
    if (!PasteAsEmbedded(*event->mimeData(), corner)) {
        event->ignore();
        return;
    }
    document_.SetModifiedFlag();
    document_.UpdateAllViews(nullptr, HintAll);
    // A dropped file is copied into the plan, never taken from its owner.
    event->setDropAction(firstLocalFile(*event->mimeData()).isEmpty() ? effect : Qt::CopyAction);
    event->accept();
}

} // namespace ledrix
