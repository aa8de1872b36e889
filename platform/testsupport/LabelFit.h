#pragma once
// Whether a label shows its text whole (tests only): where the ink of its one-line plain text
// falls, laid out as QLabel lays it (in its contents less its margin and indent, aligned there),
// measured by the font's glyphs at 1x and at 2x, and whether that stays inside the label, clear
// of its frame and its margin, and whether the label stays inside every parent up to the window.
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QStyle>
#include <QStringList>

#include <algorithm>
#include <string>

namespace varnel::test {

// The ink of `label`'s text in its own coordinates, with the glyphs drawn `scale` times larger
// (a grab at 2x) and scaled back.
inline QRectF labelInk(const QLabel &label, qreal scale = 1)
{
    QRectF lr = QRectF(label.contentsRect()).adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    const Qt::Alignment align = QStyle::visualAlignment(label.layoutDirection(), label.alignment());
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0)
        indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label.margin();
    if (indent > 0) {
        if (align & Qt::AlignLeft)
            lr.setLeft(lr.left() + indent);
        if (align & Qt::AlignRight)
            lr.setRight(lr.right() - indent);
        if (align & Qt::AlignTop)
            lr.setTop(lr.top() + indent);
        if (align & Qt::AlignBottom)
            lr.setBottom(lr.bottom() - indent);
    }
    QFont font = label.font();
    font.setPixelSize(QFontInfo(label.font()).pixelSize() * scale);
    const QFontMetricsF fm(font);
    const QString text = label.text();
    const qreal advance = fm.horizontalAdvance(text) / scale;
    const qreal ascent = fm.ascent() / scale;
    const qreal height = (fm.ascent() + fm.descent()) / scale;
    const qreal x = align & Qt::AlignRight     ? lr.right() - advance
                    : align & Qt::AlignHCenter ? lr.left() + (lr.width() - advance) / 2
                                               : lr.left();
    const qreal baseline = align & Qt::AlignBottom    ? lr.bottom() - height + ascent
                           : align & Qt::AlignVCenter ? lr.top() + (lr.height() - height) / 2 + ascent
                                                      : lr.top() + ascent;
    // The line starts on a whole pixel of the device.
    const qreal left = qRound(x * scale) / scale;
    const qreal base = qRound(baseline * scale) / scale;
    const QRectF ink = fm.tightBoundingRect(text);
    return QRectF(left + ink.left() / scale, base + ink.top() / scale, ink.width() / scale, ink.height() / scale);
}

// What keeps `label`'s text from showing whole: its ink outside the label or on its frame or
// margin, at 1x or 2x, or the label cut off by a parent up to `window`. Empty when it is whole.
// Labels with no text, more than one line or rich text are not judged.
inline std::string labelFitFaults(const QLabel &label, const QWidget *window)
{
    const QString text = label.text();
    if (text.isEmpty() || text.contains(QLatin1Char('\n')) || label.wordWrap() || label.textFormat() == Qt::RichText)
        return {};
    QStringList faults;
    // Inside a frame the text keeps at least half an 'x' from it on the left and the right, as a
    // framed QLabel's own indent does: closer, it reads as running onto the frame.
    const qreal across = label.frameWidth() > 0
                             ? label.frameWidth() + std::max<qreal>(label.margin(), label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2.0)
                             : label.margin();
    const qreal down = label.frameWidth() + label.margin();
    const QRectF room = QRectF(label.rect()).adjusted(across, down, -across, -down);
    for (const qreal scale : {1.0, 2.0}) {
        const QRectF ink = labelInk(label, scale);
        if (!room.contains(ink))
            faults << QStringLiteral("at %1x the ink (%2, %3, %4 x %5) leaves (%6, %7, %8 x %9)")
                          .arg(scale)
                          .arg(ink.x())
                          .arg(ink.y())
                          .arg(ink.width())
                          .arg(ink.height())
                          .arg(room.x())
                          .arg(room.y())
                          .arg(room.width())
                          .arg(room.height());
    }
    const QRect own(label.mapTo(window, QPoint(0, 0)), label.size());
    for (const QWidget *w = label.parentWidget(); w; w = w->parentWidget()) {
        const QRect parent(w == window ? QPoint(0, 0) : w->mapTo(window, QPoint(0, 0)), w->size());
        if (!parent.contains(own))
            faults << QStringLiteral("cut off by %1 (%2 x %3)").arg(w->objectName()).arg(w->width()).arg(w->height());
        if (w == window)
            break;
    }
    if (faults.isEmpty())
        return {};
    return (QLatin1Char('"') + text + QStringLiteral("\": ") + faults.join(QStringLiteral("; "))).toStdString();
}

// The faults of every label shown under `root`, one a line, judged up to `top` (by default the
// window of `root`).
inline std::string labelFitFaults(const QWidget &root, const QWidget *top = nullptr)
{
    std::string out;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (!label->isVisible())
            continue;
        const std::string faults = labelFitFaults(*label, top ? top : root.window());
        if (!faults.empty())
            out += faults + '\n';
    }
    return out;
}

} // namespace varnel::test
