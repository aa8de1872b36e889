#pragma once
// The plan picture: the plan painted into a W x H image at the view's resolution, written as a
// 16-bit bitmap beside the plan file (".prd") at every save of the plan, and the File menu's
// Export Graphic and Import Graphic.
#include "Dib.h"
#include <QImage>
#include <QString>
#include <functional>

class QFileDialog;
class QIODevice;
class QWidget;

namespace ledrix {

class CDrawDoc;
class CDrawView;
class CProjectCommands;

// The plan file's folder and stem with ".prd".
using varnel::planPicturePath;

// Paints the plan as the monitor shows it: every object deselected (the selection is not
// restored), the grid hidden meanwhile, paper and objects without handles, and the area edge
// when a project is open and the view's m_showAreaEdge is set. Null when the image cannot be
// allocated or the area is empty.
QImage PaintPlanPicture(CDrawView &view);
// The painting, written to `file` as a 16-bit bitmap; false when it could not be made or
// written.
bool WritePlanBitmap(CDrawView &view, QIODevice &file);
// The painting written to `path`, replacing the file as a whole only once it is complete.
// On failure `reason` gets the system's reason, when there is one.
bool WritePlanBitmapFile(CDrawView &view, const QString &path, QString *reason = nullptr);
// The plan picture of the plan file `planPath`; false without a path. With no area nothing is
// painted and nothing written.
bool RenderPlanBitmap(CDrawView &view, const QString &planPath, QString *reason = nullptr);

// The file filters of Export and Import.
enum GraphicFilter : int { FilterBitmap = 1, FilterDrw = 2 };

// The file dialog of Export (`save`) or Import, owned by `owner`, with the two filters.
QFileDialog *makeGraphicFileDialog(QWidget *owner, bool save);

// Export Graphic (32814), Import Graphic (32815) and the plan picture of every plan save.
class CPlanGraphicCommands {
public:
    CPlanGraphicCommands(CDrawDoc &document, CDrawView &view, CProjectCommands &projectCommands);
    ~CPlanGraphicCommands();
    CPlanGraphicCommands(const CPlanGraphicCommands &) = delete;
    CPlanGraphicCommands &operator=(const CPlanGraphicCommands &) = delete;

    struct FileChoice {
        QString path;   // empty: cancelled
        int filter = FilterBitmap;
    };
    // What the commands ask; by default the file dialogs. Tests replace them.
    std::function<FileChoice(const QString &defaultName)> askExportFile;
    std::function<FileChoice()> askImportFile;

    void OnExportGraphic();
    void OnImportGraphic();

private:
    void importBitmap(const QString &path);
    // The plan of the open project takes the contents and the file of `drw`.
    void replacePlan(const QString &drw);
    // Opens `path` into the document without the document's own failure message.
    bool openQuietly(const QString &path);

    CDrawDoc &document_;
    CDrawView &view_;
    CProjectCommands &projectCommands_;
};

} // namespace ledrix
