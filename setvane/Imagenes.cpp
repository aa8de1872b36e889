/*
 * Draws the program's built-in pictures with QPainter on transparent pixmaps: a 300 by 120 logo
 * and 24-pixel toolbar icons. imagenDeLista looks a key up in a table of factories built on its
 * first call. Each call then builds its icon afresh. The style's standard icons serve for nuevo,
 * abrir and save. The editor keys get coloured tiles with a letter or loop number, grouped by
 * colour, and pccent and centpc get two-box arrows.
 */
#include "Imagenes.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <functional>

namespace setvane {

namespace {

QPixmap lienzo(QSize tam)
{
    QPixmap p(tam);
    // Starting transparent keeps everything outside the rounded shapes see-through.
    p.fill(Qt::transparent);
    return p;
}

// A rounded tile in the colour of its group with a short mark on it.
QIcon azulejo(const QColor &fondo, const QString &marca)
{
    QPixmap p = lienzo({24, 24});
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(fondo.darker(140));
    g.setBrush(fondo);
    g.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
    QFont f = g.font();
    f.setBold(true);
    // A mark of more than one character, such as a two-digit number, is drawn smaller to stay
    // inside the 21-pixel tile.
    f.setPixelSize(marca.size() > 1 ? 10 : 14);
    g.setFont(f);
    g.setPen(Qt::white);
    g.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, marca);
    return QIcon(p);
}

// True puts the blue box on the left and the red one on the right, false swaps them; the arrow
// always points right, from the left box to the right one.
QIcon flecha(bool haciaPanel)
{
    QPixmap p = lienzo({24, 24});
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor pc(40, 90, 160);
    const QColor panel(190, 30, 30);
    g.setPen(Qt::NoPen);
    g.setBrush(haciaPanel ? pc : panel);
    g.drawRect(2, 7, 6, 10);
    g.setBrush(haciaPanel ? panel : pc);
    g.drawRect(16, 7, 6, 10);
    // The shaft runs from x 9 to 12 between y 10 and 14, and the head from x 12 to its tip at 15,
    // 12. This fills the gap between the boxes, which end at x 8 and start at x 16.
    QPainterPath punta;
    punta.moveTo(9, 10);
    punta.lineTo(12, 10);
    punta.lineTo(12, 7);
    punta.lineTo(15, 12);
    punta.lineTo(12, 17);
    punta.lineTo(12, 14);
    punta.lineTo(9, 14);
    punta.closeSubpath();
    g.setBrush(Qt::black);
    g.drawPath(punta);
    return QIcon(p);
}

} // namespace

QPixmap logoIncorporado()
{
    QPixmap p = lienzo({300, 120});
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(190, 30, 30));
    g.drawRoundedRect(QRectF(0, 0, 300, 120), 14, 14);
    // A flame over a panel outline.
    QPainterPath llama;
    llama.moveTo(60, 100);
    llama.cubicTo(25, 90, 30, 55, 55, 20);
    llama.cubicTo(60, 45, 75, 45, 72, 30);
    llama.cubicTo(95, 55, 100, 90, 60, 100);
    g.setBrush(QColor(255, 200, 40));
    g.drawPath(llama);
    g.setBrush(Qt::white);
    // Five bars 30 pixels apart from x 130, odd ones lowered by 10, so their tops zigzag at 35,
    // 45, 35, 45, 35.
    for (int i = 0; i < 5; ++i)
        g.drawRoundedRect(QRectF(130 + i * 30, 35 + (i % 2) * 10, 20, 50), 4, 4);
    return p;
}

QIcon imagenDeLista(const QString &clave)
{
    // The static is initialised once, safely across threads. The lambdas copy their colour and
    // index, so the table keeps no references to the initialiser's locals.
    static const QHash<QString, std::function<QIcon()>> fabrica = [] {
        QHash<QString, std::function<QIcon()>> h;
        const QColor zonas(30, 120, 60), lazos(40, 90, 160), salidas(200, 120, 20), eventos(120, 60, 150);
        h.insert(QStringLiteral("nuevo"), [] { return qApp->style()->standardIcon(QStyle::SP_FileIcon); });
        h.insert(QStringLiteral("abrir"), [] { return qApp->style()->standardIcon(QStyle::SP_DialogOpenButton); });
        h.insert(QStringLiteral("save"), [] { return qApp->style()->standardIcon(QStyle::SP_DialogSaveButton); });
        h.insert(QStringLiteral("zonas"), [zonas] { return azulejo(zonas, QStringLiteral("Z")); });
        // Keys lazo1 to lazo5 each show their loop number on the loop colour.
        for (int i = 1; i <= 5; ++i)
            h.insert(QStringLiteral("lazo%1").arg(i), [lazos, i] { return azulejo(lazos, QString::number(i)); });
        h.insert(QStringLiteral("sirena"), [salidas] { return azulejo(salidas, QStringLiteral("S")); });
        h.insert(QStringLiteral("reles"), [salidas] { return azulejo(salidas, QStringLiteral("R")); });
        h.insert(QStringLiteral("extinguishing"), [salidas] { return azulejo(salidas, QStringLiteral("X")); });
        h.insert(QStringLiteral("eventos"), [eventos] { return azulejo(eventos, QStringLiteral("L")); });
        h.insert(QStringLiteral("lt"), [eventos] { return azulejo(eventos, QStringLiteral("G")); });
        h.insert(QStringLiteral("pccent"), [] { return flecha(true); });
        h.insert(QStringLiteral("centpc"), [] { return flecha(false); });
        return h;
    }();
    const auto it = fabrica.constFind(clave);
    // An unknown key gives a null QIcon. The factory runs on every call, so no icon is cached.
    return it == fabrica.cend() ? QIcon() : (*it)();
}

} // namespace setvane
