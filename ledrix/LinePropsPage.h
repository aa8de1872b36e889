#pragma once
// The General page (dialog 101): the outline width and whether the object is filled.
#include "DrawObj.h"
#include "PropertySheet.h"

#include <cstdint>

class QCheckBox;
class QLineEdit;

namespace ledrix {

class UpDownControl;

inline constexpr int kDlgLineProps = 101;
inline constexpr int kIdcWidth = 102;
inline constexpr int kIdcNoFill = 103;
inline constexpr int kIdcWidthSpin = 104;
inline constexpr std::uint32_t kMaxPenWidth = 100;

class CLinePropsPage : public PropertyPage {
    Q_OBJECT
public:
    explicit CLinePropsPage(QWidget *parent = nullptr);

    std::int32_t noFill = 0;       // check box 103 "None"
    std::uint32_t penWidth = 0;    // edit field 102; 0 = no outline

    void loadData() override;
    bool saveData() override;

    // The page alone in a sheet captioned "Properties"; on OK `props` takes its values.
    static bool editInSheet(QWidget *owner, LineProps &props);

private:
    QLineEdit *width_;
    UpDownControl *spin_;
    QCheckBox *none_;
};

} // namespace ledrix
