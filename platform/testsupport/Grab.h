#pragma once
// Pictures of windows for looking at (tests only): `<dir>/<name>_1x.png` and `_2x.png`.
#include <QApplication>
#include <QPixmap>
#include <QToolTip>
#include <QWidget>

namespace varnel::test {

// Shows `w` and renders it at 1x and 2x; false when a picture could not be written.
inline bool saveGrabs(QWidget &w, const QString &dir, const QString &name)
{
    w.show();
    QApplication::processEvents();
    bool saved = true;
    for (qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(w.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::white);
        w.render(&pixmap);
        saved = pixmap.save(QStringLiteral("%1/%2_%3x.png").arg(dir, name).arg(ratio)) && saved;
    }
    return saved;
}

// Shows the tool tip of `over` below it, as hovering shows it, and renders it as saveGrabs does;
// false when no tool tip showed or a picture could not be written.
inline bool saveToolTipGrabs(QWidget &over, const QString &dir, const QString &name)
{
    QToolTip::showText(over.mapToGlobal(QPoint(over.width() / 2, over.height())), over.toolTip(), &over);
    QApplication::processEvents();
    bool saved = false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            saved = saveGrabs(*w, dir, name);
    }
    QToolTip::hideText();
    return saved;
}

} // namespace varnel::test
