/*
 * Plays a clip through a QMovie owned by the widget and paints its current frame centred in a
 * fixed 240 by 72 box; each frame change asks for a repaint, and a stopped movie paints nothing.
 */
#include "AnimacionClip.h"

#include <QMovie>
#include <QPainter>

namespace setvane {

namespace {
constexpr QSize kTamano(240, 72);
}

AnimacionClip::AnimacionClip(QWidget *parent) : QWidget(parent), movie_(new QMovie(this))
{
    setObjectName(QStringLiteral("Animation"));
    setFixedSize(kTamano);
    connect(movie_, &QMovie::frameChanged, this, [this] { update(); });
}

bool AnimacionClip::abrir(const QString &ruta)
{
    // Stopping the old clip first means a new file never starts while another is still playing.
    cerrar();
    movie_->setFileName(ruta);
    if (!movie_->isValid()) {
        cerrar();
        return false;
    }
    movie_->start();
    return movie_->state() == QMovie::Running;
}

void AnimacionClip::cerrar()
{
    movie_->stop();
    movie_->setFileName(QString());
    update();
}

QSize AnimacionClip::sizeHint() const
{
    return kTamano;
}

void AnimacionClip::paintEvent(QPaintEvent *)
{
    if (movie_->state() == QMovie::NotRunning)
        return;
    QImage fotograma = movie_->currentImage();
    if (fotograma.isNull())
        return;
    // With a ratio of 2 a 480 by 144 frame is drawn as 240 by 72, filling the box.
    fotograma.setDevicePixelRatio(kEscalaClip);
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF tamano = fotograma.deviceIndependentSize();
    p.drawImage(QRectF(QPointF((width() - tamano.width()) / 2, (height() - tamano.height()) / 2), tamano), fotograma);
}

} // namespace setvane
