#pragma once
// One lamp of the fire-panel view: a rectangle of its colour with an 8-pixel dot in the corner.
// Clicks go through it to what lies below (the lamps inside the function keys).
#include <QColor>
#include <QWidget>

namespace gramon {

class CLedIndicator : public QWidget {
    Q_OBJECT
public:
    static inline const QColor kDotColour{150, 150, 150};

    explicit CLedIndicator(int id, QWidget *parent = nullptr);

    // Also sets the dot's colour; the lamp is repainted at its next paint, not here.
    void SetColor(const QColor &colour);
    const QColor &color() const { return colour_; }
    const QColor &dotColor() const { return dotColour_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor colour_;
    QColor dotColour_ = kDotColour;
};

} // namespace gramon
