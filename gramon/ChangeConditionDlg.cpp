/*
 * Builds the change-condition dialog: four labelled line edits for panel, loop, address and state
 * in a grid, beside OK and Cancel. The edits take the fields' values during construction, so they
 * show the fields as they stand at that moment. On OK each edit is read in order through
 * exchangeInt with its range, and the fields change only once all four have been read.
 */
#include "ChangeConditionDlg.h"

#include "DialogParts.h"
#include "GramonTexts.h"
#include "GraphicRecordsets.h"
#include "Resources.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace gramon {

CChangeConditionDlg::CChangeConditionDlg(MonitorPrompts &prompts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      prompts_(prompts)
{
    setObjectName(QString::number(IDD_CHANGE_CONDITION));
    setWindowTitle(text(kStrChangeConditionCaption));
    setModal(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    // One entry per row, in grid order. fields_ keeps the same order, which accept relies on to
    // pair each edit with its range.
    const struct {
        int control;
        int label;
        int value;
    } rows[] = {{IDC_CONDITION_PANEL, kStrPanelLabel, m_panel},
                {IDC_CONDITION_LOOP, kStrLoopLabel, m_loop},
                {IDC_CONDITION_ADDRESS, kStrAddressLabel, m_address},
                {IDC_CONDITION_STATE, kStrStateLabel, m_state}};
    for (int i = 0; i < 4; ++i) {
        auto *edit = new QLineEdit(QString::number(rows[i].value), this);
        edit->setObjectName(QString::number(rows[i].control));
        // Twelve digit widths leave room for the eleven characters of the lowest int.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12);
        auto *label = new QLabel(text(rows[i].label), this);
        label->setBuddy(edit);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        fields_[i] = edit;
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(16);
    layout->addLayout(grid);
    QBoxLayout *buttons = okCancelButtons(this);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CChangeConditionDlg::accept()
{
    constexpr int anyMin = std::numeric_limits<int>::min();
    constexpr int anyMax = std::numeric_limits<int>::max();
    // Panel, loop and address take any int; only the state is bounded.
    const std::pair<int, int> ranges[4] = {
        {anyMin, anyMax}, {anyMin, anyMax}, {anyMin, anyMax}, {varnel::kStateNormal, varnel::kStateDisabled}};
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> v = exchangeInt(fields_[i], ranges[i].first, ranges[i].second, prompts_);
        // The first failing field ends accept: the dialog stays open and no field changes.
        if (!v)
            return;
        values[i] = *v;
    }
    m_panel = values[0];
    m_loop = values[1];
    m_address = values[2];
    m_state = values[3];
    QDialog::accept();
}

} // namespace gramon
