/*
 * Builds a dialog whose pages sit on tabs above OK and Cancel. Each page is filled from its fields
 * once, on the first show. OK saves the pages in the order they were added and stops at the first
 * page that refuses.
 */
#include "PropertySheet.h"

#include "LedrixTexts.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledrix {

PropertyPage::PropertyPage(int dialogId, int captionId, QWidget *parent)
    : QWidget(parent), captionId_(captionId)
{
    setObjectName(QString::number(dialogId));
}

PropertySheet::PropertySheet(const QString &caption, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("propertySheet"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("pages"));
    layout->addWidget(tabs_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PropertySheet::reject);
}

void PropertySheet::addPage(PropertyPage *page)
{
    pages_.append(page);
    tabs_->addTab(page, text(page->captionId()));
}

void PropertySheet::showEvent(QShowEvent *event)
{
    // loaded_ makes the load run on the first show only, so hiding and showing the sheet again
    // does not overwrite values the user has typed.
    if (!loaded_) {
        loaded_ = true;
        for (PropertyPage *page : std::as_const(pages_))
            page->loadData();
    }
    QDialog::showEvent(event);
}

void PropertySheet::accept()
{
    for (PropertyPage *page : std::as_const(pages_)) {
        // A refusing page is brought to the front and the sheet stays open; pages added before it
        // have already stored their values.
        if (!page->saveData()) {
            tabs_->setCurrentWidget(page);
            return;
        }
    }
    QDialog::accept();
}

} // namespace ledrix
