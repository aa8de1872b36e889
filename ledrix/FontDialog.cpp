/*
 * Builds the font dialog's widgets from the numbered texts, presets them from a LogFont and a
 * Colorref, and rebuilds the record from them on demand. chosenFont starts from the record the
 * dialog was opened with and overwrites only what the widgets govern, so escapement, character set
 * and the other fields pass through unchanged, and the face changes only once the user picks one.
 * Every widget change calls updateSample, which renders chosenFont through makeFont at the
 * screen's resolution and colours the sample label. choose wraps construction, exec and reading
 * both choices back.
 */
#include "FontDialog.h"

#include "LedrixTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>

namespace ledrix {

namespace {

// The sixteen colours the colour list offers, in the order of the texts from kStrColourFirst; a
// stored colour not among them shows as the first entry and becomes that colour on OK.
constexpr Colorref kBasicColours[16] = {
    rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
    rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(128, 128, 128),
    rgb(192, 192, 192), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
    rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255),
};

// Sizes offered in the list; any other whole number from 1 to kMaxPoints can be typed into the
// editable field.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// Upper bound for a typed size, also applied again in chosenFont: heightForPoints(1638) is -2275.
constexpr int kMaxPoints = 1638;

// Indices of the style list, in the order of the four texts from kStrStyleRegular: bold adds 2 and
// italic adds 1.
enum StyleIndex { StyleRegular = 0, StyleItalic = 1, StyleBold = 2, StyleBoldItalic = 3 };

bool isBold(std::int32_t weight)
{
    // Weights from 600 up count as bold, so a stored 600 or 900 presets a bold style.
    return weight >= 600;
}

} // namespace

// A negative result marks a character height in hundredths of an inch: 12 points gives
// -lround(16.67) = -17.
std::int32_t FontDialog::heightForPoints(int points)
{
    return -std::int32_t(std::lround(points * 100.0 / 72.0));
}

int FontDialog::pointsForHeight(std::int32_t height)
{
    // Uses the magnitude, so a positive cell height is read as if it were a character height; -17
    // gives lround(12.24) = 12, so 12 points round-trips.
    return int(std::lround(std::abs(double(height)) * 72.0 / 100.0));
}

FontDialog::FontDialog(const LogFont &font, Colorref colour, QWidget *parent)
    : QDialog(parent), start_(font)
{
    setObjectName(QStringLiteral("fontDialog"));
    setWindowTitle(text(kStrFontTitle));

    face_ = new QFontComboBox(this);
    face_->setObjectName(QStringLiteral("fontFace"));
    style_ = new QComboBox(this);
    style_->setObjectName(QStringLiteral("fontStyle"));
    // Four entries, StyleRegular to StyleBoldItalic, from consecutive text numbers.
    for (int i = 0; i < 4; ++i)
        style_->addItem(text(kStrStyleRegular + i));
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("fontSize"));
    size_->setEditable(true);
    // The validator keeps a typed size within 1 to kMaxPoints.
    size_->setValidator(new QIntValidator(1, kMaxPoints, size_));
    for (int points : kSizes)
        size_->addItem(QString::number(points));
    strikeOut_ = new QCheckBox(text(kStrFontStrikeOut), this);
    strikeOut_->setObjectName(QStringLiteral("fontStrikeOut"));
    underline_ = new QCheckBox(text(kStrFontUnderline), this);
    underline_->setObjectName(QStringLiteral("fontUnderline"));
    colour_ = new QComboBox(this);
    colour_->setObjectName(QStringLiteral("fontColour"));
    for (int i = 0; i < 16; ++i) {
        QPixmap swatch(16, 12);
        swatch.fill(toQColor(kBasicColours[i]));
        // Each entry carries its Colorref as item data, which chosenColour reads back; the swatch
        // is drawn from the same value.
        colour_->addItem(QIcon(swatch), text(kStrColourFirst + i), QVariant::fromValue(uint(kBasicColours[i])));
    }
    sample_ = new QLabel(text(kStrFontSampleText), this);
    sample_->setObjectName(QStringLiteral("fontSample"));
    sample_->setAlignment(Qt::AlignCenter);
    sample_->setMinimumSize(180, 60);
    sample_->setAutoFillBackground(true);

    auto *grid = new QGridLayout;
    // Puts a caption in row 0 and its field in row 1 of a column, with the caption as buddy so its
    // mnemonic focuses the field.
    auto addLabelled = [&](int column, int textId, QWidget *field) {
        auto *label = new QLabel(text(textId), this);
        label->setBuddy(field);
        grid->addWidget(label, 0, column);
        grid->addWidget(field, 1, column);
    };
    addLabelled(0, kStrFontFace, face_);
    addLabelled(1, kStrFontStyle, style_);
    addLabelled(2, kStrFontSize, size_);

    auto *effects = new QGroupBox(text(kStrFontEffects), this);
    auto *effectsLayout = new QFormLayout(effects);
    effectsLayout->addRow(strikeOut_);
    effectsLayout->addRow(underline_);
    effectsLayout->addRow(text(kStrFontColour), colour_);
    auto *sampleBox = new QGroupBox(text(kStrFontSample), this);
    auto *sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(sample_);
    grid->addWidget(effects, 2, 0);
    // The sample group spans columns 1 and 2 beside the effects group.
    grid->addWidget(sampleBox, 2, 1, 1, 2);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // Preset from the record; a face the system lacks shows its stand-in but stays stored
    // unless the user picks another.
    face_->setCurrentFont(QFont(font.face()));
    // Bold (weight 600 or more) adds 2 and italic adds 1: weight 700 with italic set gives
    // StyleBoldItalic = 3.
    style_->setCurrentIndex((isBold(font.weight) ? StyleBold : StyleRegular) + (font.italic ? 1 : 0));
    // A stored height of 0 shows as 0; chosenFont keeps the stored height for any size that is not
    // positive.
    size_->setCurrentText(QString::number(pointsForHeight(font.height)));
    strikeOut_->setChecked(font.strikeOut != 0);
    underline_->setChecked(font.underline != 0);
    int colourIndex = 0;
    for (int i = 0; i < 16; ++i) {
        // An unmatched colour leaves index 0; with equal entries the last match would win.
        if (kBasicColours[i] == colour)
            colourIndex = i;
    }
    colour_->setCurrentIndex(colourIndex);

    // The signals are connected only after the presets, so presetting the face does not set
    // faceChanged_; only the user's pick does.
    connect(face_, &QFontComboBox::currentFontChanged, this, [this] {
        faceChanged_ = true;
        updateSample();
    });
    connect(style_, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
    connect(size_, &QComboBox::currentTextChanged, this, &FontDialog::updateSample);
    connect(strikeOut_, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(underline_, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(colour_, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
    // Draws the sample once for the preset state, since no connected signal fired while
    // presetting.
    updateSample();
}

LogFont FontDialog::chosenFont() const
{
    // Starting from start_ keeps escapement, orientation, character set, precisions, quality and
    // pitch exactly as stored.
    LogFont f = start_;
    if (faceChanged_)
        f.setFace(face_->currentFont().family());
    bool ok = false;
    const int points = size_->currentText().toInt(&ok);
    // An empty, non-numeric or non-positive size leaves both height and width as stored.
    if (ok && points > 0) {
        f.height = heightForPoints(std::min(points, kMaxPoints));
        f.width = 0;   // the face's own proportions at the new size
    }
    const int style = style_->currentIndex();
    const bool bold = style == StyleBold || style == StyleBoldItalic;
    // The weight changes only when the bold choice differs from the stored one, so a stored 600
    // stays 600 while bold and becomes 400 only when made regular.
    if (bold != isBold(start_.weight))
        f.weight = bold ? 700 : 400;
    f.italic = (style == StyleItalic || style == StyleBoldItalic) ? 1 : 0;
    f.underline = underline_->isChecked() ? 1 : 0;
    f.strikeOut = strikeOut_->isChecked() ? 1 : 0;
    return f;
}

Colorref FontDialog::chosenColour() const
{
    // Reads the Colorref kept as item data of the selected entry.
    return Colorref(colour_->currentData().toUInt());
}

void FontDialog::updateSample()
{
    const LogFont f = chosenFont();
    // The sample shows the size in points on this screen.
    const double scale = logicalDpiY() / 100.0;
    // A font makeFont refuses as too large leaves the sample's previous font in place.
    if (std::optional<QFont> q = makeFont(f, scale, scale))
        sample_->setFont(*q);
    QPalette palette = sample_->palette();
    palette.setColor(QPalette::WindowText, toQColor(chosenColour()));
    sample_->setPalette(palette);
}

bool FontDialog::choose(QWidget *owner, LogFont &font, Colorref &colour)
{
    FontDialog dialog(font, colour, owner);
    // On Cancel both arguments stay as passed and the result is false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = dialog.chosenFont();
    colour = dialog.chosenColour();
    return true;
}

} // namespace ledrix
