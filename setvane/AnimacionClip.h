#pragma once
// The transfer window's animation: plays a clip file in a loop. Clips are drawn at twice the
// size they are shown at and scaled down here, so they stay sharp on high-density screens.
#include <QWidget>

class QMovie;

namespace setvane {

class AnimacionClip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEscalaClip = 2;

    explicit AnimacionClip(QWidget *parent = nullptr);

    // Opens the clip and starts playing it; false when the file is missing or no clip.
    bool abrir(const QString &ruta);
    // Stops playing and closes the clip.
    void cerrar();
    QMovie *movie() const { return movie_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMovie *movie_;
};

} // namespace setvane
