/*
 * The General property page holds an edit field with an up/down control for the outline width and
 * a None check box for the fill. loadData copies noFill and penWidth into the controls. saveData
 * checks that the width lies in 0..kMaxPenWidth and only then copies both back, so a failed save
 * leaves the fields as they were. editInSheet shows the page alone in a modal sheet and copies
 * values between a LineProps and the page on both sides of it.
 */
#include "LinePropsPage.h"

#include "DataExchange.h"
#include "LedrixTexts.h"
#include "UpDownControl.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ledrix {

CLinePropsPage::CLinePropsPage(QWidget *parent) : PropertyPage(kDlgLineProps, kStrGeneral, parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *line = new QGroupBox(text(kStrExternalLine), this);
    line->setObjectName(QStringLiteral("externalLine"));
    auto *lineLayout = new QHBoxLayout(line);
    auto *label = new QLabel(text(kStrWidth), line);
    label->setObjectName(QStringLiteral("widthLabel"));
    width_ = new QLineEdit(line);
    width_->setObjectName(QString::number(kIdcWidth));
    // The field is wide enough for seven digits in its own font.
    width_->setFixedWidth(width_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    label->setBuddy(width_);
    spin_ = new UpDownControl(width_, line);
    spin_->setObjectName(QString::number(kIdcWidthSpin));
    lineLayout->addWidget(label);
    lineLayout->addWidget(width_);
    // The negative spacing cancels the layout's gap, so the spin control sits against the edit
    // field.
    lineLayout->addSpacing(-lineLayout->spacing());
    lineLayout->addWidget(spin_);
    lineLayout->addStretch(1);
    layout->addWidget(line);

    auto *fill = new QGroupBox(text(kStrFill), this);
    fill->setObjectName(QStringLiteral("fill"));
    auto *fillLayout = new QHBoxLayout(fill);
    none_ = new QCheckBox(text(kStrNone), fill);
    none_->setObjectName(QString::number(kIdcNoFill));
    fillLayout->addWidget(none_);
    fillLayout->addStretch(1);
    layout->addWidget(fill);
    layout->addStretch(1);
}

void CLinePropsPage::loadData()
{
    none_->setChecked(noFill != 0);
    width_->setText(QString::number(penWidth));
    // The spin range matches the limits that saveData checks.
    spin_->setRange(0, int(kMaxPenWidth));
}

bool CLinePropsPage::saveData()
{
    // A width that is not a number or lies outside 0..kMaxPenWidth gives nullopt, and neither
    // field is touched.
    const std::optional<std::uint32_t> width = exchangeUnsigned(width_, 0, kMaxPenWidth);
    if (!width)
        return false;
    noFill = none_->isChecked() ? 1 : 0;
    penWidth = *width;
    return true;
}

bool CLinePropsPage::editInSheet(QWidget *owner, LineProps &props)
{
    PropertySheet sheet(text(kStrProperties), owner);
    auto *page = new CLinePropsPage(&sheet);
    // The page keeps noFill as 0 or 1, and the bool in LineProps is mapped to it in both
    // directions.
    page->noFill = props.noFill ? 1 : 0;
    page->penWidth = props.penWidth;
    sheet.addPage(page);
    if (sheet.exec() != QDialog::Accepted)
        return false;
    props.noFill = page->noFill != 0;
    props.penWidth = page->penWidth;
    return true;
}

} // namespace ledrix
