#pragma once
// A key of the panel dialogs, drawn like the key of a panel's membrane front: a rounded key with
// a legend (a picture or a short caption), or one of the large coloured ellipses of the
// function keys. Keys never take the keyboard focus: Enter and Escape belong to the dialog.
#include <QAbstractButton>
#include <QColor>
#include <QFontMetrics>

namespace gramon {

class PanelKey : public QAbstractButton {
    Q_OBJECT
public:
    explicit PanelKey(int id, QWidget *parent = nullptr);

    // A large ellipse of `colour` instead of the rounded key.
    void setEllipse(const QColor &colour);
    bool isEllipse() const { return ellipse_.isValid(); }

    // A locked key looks as usual but takes no clicks; its owner ignores it as well.
    void setLocked(bool locked) { locked_ = locked; }
    bool isLocked() const { return locked_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QColor ellipse_;
    bool locked_ = false;
};

} // namespace gramon

namespace gramon {

// A plate of a panel's front: a rounded area of one colour that groups lamps or keys.
class PanelPlate : public QWidget {
public:
    explicit PanelPlate(const QColor &fill, const QColor &border, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor fill_;
    QColor border_;
};

} // namespace gramon

namespace gramon {

// Dialog units of a font, the measure in which the panels' fronts were drawn.
struct DialogUnits {
    explicit DialogUnits(const QFontMetrics &fm)
        : x(fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0),
          y(fm.height())
    {
    }
    int w(int dlu) const { return qRound(dlu * x / 4); }
    int h(int dlu) const { return qRound(dlu * y / 8); }
    qreal x, y;
};

} // namespace gramon
