#pragma once
// Arrows beside an edit field that step the whole number shown in it within a range; the
// up and down keys in the field step it too.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ledrix {

class UpDownControl : public QWidget {
    Q_OBJECT
public:
    UpDownControl(QLineEdit *buddy, QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    // Steps from the number in the field (or the last position when the field holds none)
    // and writes the result into it in decimal.
    void stepBy(int steps);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *buddy_;
    QToolButton *up_;
    QToolButton *down_;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
};

} // namespace ledrix
