#include "Messages.h"

#include "StringTable.h"

namespace setvane {

std::unique_ptr<QMessageBox> makeMessageBox(int baseId, QWidget *owner)
{
    // A message must never come up blank: without the current language's text (a language
    // index outside the table), the English one is shown.
    auto found = text(baseId);
    if (!found)
        found = StringTable::program().text(baseId, kEnglish);
    const QString message = found.value_or(QString());
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, AppTitle(), message,
                                             QMessageBox::NoButton, owner);
    switch (baseId) {
    case kStrExitQuestion:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box->setDefaultButton(QMessageBox::Cancel);
        break;
    case kStrDeleteQuestion:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::No);
        break;
    default:
        box->setStandardButtons(QMessageBox::Ok);
        break;
    }
    return box;
}

QMessageBox::StandardButton showMessage(int baseId, QWidget *owner)
{
    const auto box = makeMessageBox(baseId, owner);
    return QMessageBox::StandardButton(box->exec());
}

} // namespace setvane
