// Draws the transfer window's clip "control.fvr": data moving both ways between a PC and a
// panel, as an animated GIF that Qt's movie player reads. Frames are drawn at twice the size
// they are shown at, so the clip stays sharp on high-density screens.
//
// usage: varnel_clip_control OUTPUT_FILE
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Every coordinate below is written in shown units and multiplied by kEscala. For example, the
// computer's 58-unit-wide case is drawn 116 pixels wide.
constexpr int kEscala = 2;
constexpr int kAncho = 240 * kEscala;
constexpr int kAlto = 72 * kEscala;
// 24 frames at 6 hundredths of a second each make one loop of 1.44 seconds.
constexpr int kFotogramas = 24;
constexpr int kRetardo = 6; // hundredths of a second a frame
// Edges are blended into the usual window background, where the clip is shown.
const QColor kFondo(0xef, 0xef, 0xef);

// Draws the computer on the left, whose case spans x from 8 to 66: a screen with four text bars, a
// stand and a base.
void ordenador(QPainter &p)
{
    const double s = kEscala;
    p.setPen(QPen(QColor(0x3a, 0x44, 0x52), 2 * s));
    p.setBrush(QColor(0x5b, 0x6b, 0x80));
    p.drawRoundedRect(QRectF(8 * s, 10 * s, 58 * s, 40 * s), 4 * s, 4 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x7f, 0xd6));
    p.drawRect(QRectF(13 * s, 15 * s, 48 * s, 30 * s));
    p.setBrush(QColor(0xd8, 0xe9, 0xfb));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(17 * s, (19 + 6 * i) * s, (i % 2 ? 26 : 38) * s, 2.5 * s));
    p.setBrush(QColor(0x3a, 0x44, 0x52));
    QPainterPath pie;
    pie.moveTo(31 * s, 50 * s);
    pie.lineTo(43 * s, 50 * s);
    pie.lineTo(47 * s, 60 * s);
    pie.lineTo(27 * s, 60 * s);
    pie.closeSubpath();
    p.drawPath(pie);
    p.drawRoundedRect(QRectF(20 * s, 59 * s, 34 * s, 5 * s), 2 * s, 2 * s);
}

// Draws the panel on the right, spanning x from 178 to 232, with a display, three lamps and three
// keys.
void central(QPainter &p, int fotograma)
{
    const double s = kEscala;
    p.setPen(QPen(QColor(0x7a, 0x12, 0x12), 2 * s));
    p.setBrush(QColor(0xc6, 0x28, 0x28));
    p.drawRoundedRect(QRectF(178 * s, 8 * s, 54 * s, 56 * s), 5 * s, 5 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1d, 0x3b, 0x2a));
    p.drawRoundedRect(QRectF(185 * s, 15 * s, 40 * s, 16 * s), 2 * s, 2 * s);
    p.setBrush(QColor(0x7d, 0xe0, 0x9c));
    p.drawRect(QRectF(189 * s, 19 * s, 26 * s, 3 * s));
    p.drawRect(QRectF(189 * s, 24 * s, 18 * s, 3 * s));
    // Lamps: power steady, the link lamp blinking with the data.
    const QColor apagado(0x6a, 0x14, 0x14);
    // The link lamp is lit for frames 3–5, 9–11, 15–17 and 21–23. That is four blinks a loop, each
    // lasting 18 hundredths of a second.
    const QColor lamparas[] = {QColor(0x4c, 0xe0, 0x5a), (fotograma / 3) % 2 ? QColor(0xff, 0xd5, 0x3a) : apagado,
                               apagado};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lamparas[i]);
        p.drawEllipse(QPointF((191 + 14 * i) * s, 41 * s), 3.5 * s, 3.5 * s);
    }
    p.setBrush(QColor(0xf3, 0xd0, 0xd0));
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF((186 + 14 * i) * s, 50 * s, 10 * s, 7 * s), 1.5 * s, 1.5 * s);
}

// Draws a 14 x 10 packet centred on (x, y), with two white lines of different lengths.
void paquete(QPainter &p, double x, double y, const QColor &color)
{
    const double s = kEscala;
    p.setPen(QPen(color.darker(150), 1.5 * s));
    p.setBrush(color);
    p.drawRoundedRect(QRectF((x - 7) * s, (y - 5) * s, 14 * s, 10 * s), 2 * s, 2 * s);
    p.setPen(QPen(QColor(0xff, 0xff, 0xff), 1.2 * s));
    p.drawLine(QPointF((x - 4) * s, (y - 1.5) * s), QPointF((x + 4) * s, (y - 1.5) * s));
    p.drawLine(QPointF((x - 4) * s, (y + 1.5) * s), QPointF((x + 2) * s, (y + 1.5) * s));
}

QImage fotograma(int n)
{
    QImage img(kAncho, kAlto, QImage::Format_ARGB32_Premultiplied);
    // Pixels left clear become the GIF's transparent index.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = kEscala;
    // A packet's half-width is 7, so packets span 69..175. That keeps them clear of the computer,
    // which ends at 66, and of the panel, which starts at 178.
    const double desde = 76, hasta = 168, arriba = 26, abajo = 46;
    // The two lanes of the line.
    p.setPen(QPen(QColor(0x9a, 0xa4, 0xb0), 1.5 * s, Qt::DashLine));
    p.drawLine(QPointF(desde * s, arriba * s), QPointF(hasta * s, arriba * s));
    p.drawLine(QPointF(desde * s, abajo * s), QPointF(hasta * s, abajo * s));
    // Three packets a lane, evenly spaced, each crossing in one loop of the clip.
    const double tramo = hasta - desde;
    for (int i = 0; i < 3; ++i) {
        // The three packets are a third of a loop apart. For example, frame 6 with i = 1 gives t =
        // 0.25 + 0.333 = 0.583, which places the packet at 76 + 0.583 × 92 ≈ 129.7.
        const double t = std::fmod(double(n) / kFotogramas + i / 3.0, 1.0);
        paquete(p, desde + t * tramo, arriba, QColor(0x2f, 0x7f, 0xd6));
        // The lower lane runs the other way, from the panel to the computer.
        paquete(p, hasta - t * tramo, abajo, QColor(0xe0, 0x5a, 0x2a));
    }
    // The devices are painted last, so they cover anything beneath them.
    ordenador(p);
    central(p, n);
    return img;
}

// The GIF's colours: exact when they fit in 255, else with fewer bits a channel until they do.
// Index 255 is the transparent one.
struct Paleta {
    QList<QRgb> colores;
    QHash<QRgb, int> indices;
    int bits = 8;

    QRgb reducir(QRgb c) const
    {
        // Clears the low bits of each channel and sets half their span. For example, with bits =
        // 6, corte is 2, and 171 becomes 168 | 1 = 169. With bits = 8 the colour is unchanged.
        const int corte = 8 - bits;
        auto canal = [&](int v) { return ((v >> corte) << corte) | ((1 << corte) - 1) / 2 * (corte > 0); };
        return qRgb(canal(qRed(c)), canal(qGreen(c)), canal(qBlue(c)));
    }
};

QRgb opaco(QRgb premultiplicado)
{
    // The colour is unpremultiplied first so the blend uses the true colour. For example, red 200
    // at alpha 0.5 over 239 gives lround(219.5) = 220.
    const QColor c = QColor::fromRgba(qUnpremultiply(premultiplicado));
    const double a = c.alphaF();
    auto mezcla = [&](int v, int f) { return int(std::lround(v * a + f * (1 - a))); };
    return qRgb(mezcla(c.red(), kFondo.red()), mezcla(c.green(), kFondo.green()), mezcla(c.blue(), kFondo.blue()));
}

bool transparente(QRgb premultiplicado)
{
    // Pixels with alpha below 96 become transparent. Partly clear pixels above that are blended
    // into kFondo, so their edges suit that background only.
    return qAlpha(premultiplicado) < 96;
}

Paleta hacerPaleta(const std::vector<QImage> &imagenes)
{
    Paleta paleta;
    // The depths are tried from 8 bits down to 3, and the loop stops at the first depth whose
    // colours fit in 255. Past 256 colours, no more are collected.
    for (paleta.bits = 8; paleta.bits >= 3; --paleta.bits) {
        paleta.colores.clear();
        paleta.indices.clear();
        for (const QImage &img : imagenes) {
            for (int y = 0; y < img.height(); ++y) {
                const QRgb *linea = reinterpret_cast<const QRgb *>(img.constScanLine(y));
                for (int x = 0; x < img.width(); ++x) {
                    if (transparente(linea[x]))
                        continue;
                    const QRgb c = paleta.reducir(opaco(linea[x]));
                    if (!paleta.indices.contains(c) && paleta.colores.size() < 256) {
                        paleta.indices.insert(c, int(paleta.colores.size()));
                        paleta.colores.append(c);
                    }
                }
            }
        }
        if (paleta.colores.size() <= 255)
            break;
    }
    // The table is padded to the 256 entries the header declares, so index 255 is always a padding
    // entry and can serve as the transparent one.
    while (paleta.colores.size() < 256)
        paleta.colores.append(kFondo.rgb());
    return paleta;
}

class Bits {
public:
    explicit Bits(QByteArray &salida) : salida_(salida) {}
    void escribir(int codigo, int longitud)
    {
        // Codes are packed least significant bit first. For example, the 9-bit code 256 emits the
        // byte 0x00 and leaves one bit pending.
        acumulado_ |= quint32(codigo) << cuenta_;
        cuenta_ += longitud;
        while (cuenta_ >= 8) {
            byte(char(acumulado_ & 0xFF));
            acumulado_ >>= 8;
            cuenta_ -= 8;
        }
    }
    void terminar()
    {
        // Flushes the pending bits, then any partly filled block. The zero length that follows
        // ends the image data.
        if (cuenta_ > 0)
            byte(char(acumulado_ & 0xFF));
        if (!bloque_.isEmpty())
            volcar();
        salida_.append(char(0)); // block terminator
    }

private:
    void byte(char b)
    {
        bloque_.append(b);
        // Data goes out in blocks of at most 255 bytes, each preceded by its length.
        if (bloque_.size() == 255)
            volcar();
    }
    void volcar()
    {
        salida_.append(char(bloque_.size()));
        salida_.append(bloque_);
        bloque_.clear();
    }
    QByteArray &salida_;
    QByteArray bloque_;
    quint32 acumulado_ = 0;
    int cuenta_ = 0;
};

// LZW with 8-bit pixels, as GIF takes it.
void comprimir(const QByteArray &pixeles, QByteArray &salida)
{
    constexpr int kLimpiar = 256, kFin = 257, kMaximo = 4096;
    // The leading 8 is the code size for 8-bit pixels.
    salida.append(char(8));
    Bits bits(salida);
    QHash<quint32, int> diccionario;
    int longitud = 9;
    int siguiente = kFin + 1;
    // The clear code comes first so the decoder's table starts empty.
    bits.escribir(kLimpiar, longitud);
    int prefijo = quint8(pixeles.at(0));
    for (qsizetype i = 1; i < pixeles.size(); ++i) {
        const int k = quint8(pixeles.at(i));
        // The prefix code, at most 12 bits, and the next byte form a single lookup key.
        const quint32 clave = (quint32(prefijo) << 8) | quint32(k);
        const auto hallado = diccionario.constFind(clave);
        // A known string keeps growing, and its code becomes the new prefix.
        if (hallado != diccionario.constEnd()) {
            prefijo = *hallado;
            continue;
        }
        bits.escribir(prefijo, longitud);
        if (siguiente < kMaximo) {
            diccionario.insert(clave, siguiente++);
            // The code length grows once the next code passes the current width. For example,
            // inserting 512 makes siguiente 513 > 512, and codes become 10 bits.
            if (siguiente > (1 << longitud) && longitud < 12)
                ++longitud;
        } else {
            // Once the table holds 4096 codes, a clear code is written and the table restarts at 9
            // bits. The current byte then begins a new string.
            bits.escribir(kLimpiar, longitud);
            diccionario.clear();
            longitud = 9;
            siguiente = kFin + 1;
        }
        prefijo = k;
    }
    // The last string is written, then the end code, then the pending bits are flushed.
    bits.escribir(prefijo, longitud);
    bits.escribir(kFin, longitud);
    bits.terminar();
}

void palabra(QByteArray &b, int v)
{
    // Writes a 16-bit value low byte first. For example, 480 is written as 0xE0, 0x01.
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

QByteArray gif(const std::vector<QImage> &imagenes)
{
    // One palette is built over all frames, so every frame uses the same indexes.
    const Paleta paleta = hacerPaleta(imagenes);
    constexpr int kTransparente = 255;
    QByteArray b("GIF89a");
    palabra(b, kAncho);
    palabra(b, kAlto);
    b.append(char(0xF7)); // global table of 256 colours, 8 bits a channel
    b.append(char(kTransparente));
    b.append(char(0));
    for (const QRgb c : paleta.colores) {
        b.append(char(qRed(c)));
        b.append(char(qGreen(c)));
        b.append(char(qBlue(c)));
    }
    // Played in a loop for ever.
    b.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const QImage &img : imagenes) {
        b.append("\x21\xF9\x04", 3);
        b.append(char(0x09)); // restore to the background, transparent index given
        palabra(b, kRetardo);
        b.append(char(kTransparente));
        b.append(char(0));
        b.append(char(0x2C));
        palabra(b, 0);
        palabra(b, 0);
        palabra(b, kAncho);
        palabra(b, kAlto);
        b.append(char(0));
        QByteArray pixeles;
        pixeles.reserve(qsizetype(kAncho) * kAlto);
        for (int y = 0; y < kAlto; ++y) {
            const QRgb *linea = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < kAncho; ++x)
                pixeles.append(char(transparente(linea[x]) ? kTransparente
                                                           : paleta.indices.value(paleta.reducir(opaco(linea[x])))));
        }
        comprimir(pixeles, b);
    }
    b.append(char(0x3B));
    return b;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FILE\n", argv[0]);
        return 2;
    }
    // The offscreen platform is set before QGuiApplication is created, so the tool runs without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<QImage> imagenes;
    for (int n = 0; n < kFotogramas; ++n)
        imagenes.push_back(fotograma(n));
    // QSaveFile replaces the output only on commit. If a write fails, the existing file is kept
    // and 1 is returned.
    QSaveFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::WriteOnly) || f.write(gif(imagenes)) < 0 || !f.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
