#pragma once
// The font dialog of the plan: face, style, size, underline, strike-out and a text colour
// from the sixteen basic colours. Sizes are points, stored as character heights in plan
// units (1/100 inch), so that a text prints at the size chosen.
#include "GdiStyle.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;

namespace ledrix {

class FontDialog : public QDialog {
    Q_OBJECT
public:
    FontDialog(const LogFont &font, Colorref colour, QWidget *parent = nullptr);

    // The starting record with the choices made in the dialog.
    LogFont chosenFont() const;
    Colorref chosenColour() const;

    // Shows the dialog; on OK `font` and `colour` take the choice and the result is true.
    static bool choose(QWidget *owner, LogFont &font, Colorref &colour);

    // Character height in plan units for a size in points, and back.
    static std::int32_t heightForPoints(int points);
    static int pointsForHeight(std::int32_t height);

private:
    void updateSample();

    LogFont start_;
    bool faceChanged_ = false;
    QFontComboBox *face_;
    QComboBox *style_;
    QComboBox *size_;
    QCheckBox *strikeOut_;
    QCheckBox *underline_;
    QComboBox *colour_;
    QLabel *sample_;
};

} // namespace ledrix
