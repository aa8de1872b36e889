/*
 * Drives menus through a Person. menuHolding finds the bar menu that directly holds an action, and
 * mnemonicOf reads the letter marked with '&'. chooseWithMouse clicks the centre of the title,
 * waits until waitForMenu sees that menu as the exposed active popup, then clicks the centre of
 * the item. chooseWithKeys presses Alt with the title's mnemonic, waits for the same menu, then
 * presses the item's letter. All widget queries run on the program's side through person.gui.
 */
#include "Menus.h"

#include <QApplication>
#include <QWindow>

namespace varnel::xtest {

QChar mnemonicOf(const QString &text)
{
    // The bound i + 1 < size means a trailing '&' gives no mnemonic. A doubled "&&" is a literal
    // ampersand and is skipped by ++i: in "Save && &Quit", i goes 5 to 6, on to 7, and the '&' at
    // 8 gives 'Q'.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toUpper();
        ++i;
    }
    return {};
}

QMenu *menuHolding(QMenuBar *bar, QAction *item)
{
    for (QAction *title : bar->actions()) {
        // Only the direct items of each bar menu are searched; items inside submenus give null.
        if (QMenu *menu = title->menu(); menu && menu->actions().contains(item))
            return menu;
    }
    return nullptr;
}

namespace {

// Waits until the menu holding `item` is the open popup; returns it.
QPointer<QMenu> waitForMenu(Person &person, const QPointer<QMenuBar> &bar, const QPointer<QAction> &item)
{
    // The menu is looked up again on the program's side; null means no title on the bar leads to
    // the item.
    QPointer<QMenu> menu = person.gui([&] { return QPointer<QMenu>(menuHolding(bar, item)); });
    if (!menu) {
        ADD_FAILURE() << "no menu of the bar holds the item";
        return nullptr;
    }
    // The wait requires the window to be exposed as well as being the active popup, because a
    // click sent before the popup is mapped would miss the item.
    person.waitFor([&] { return menu && QApplication::activePopupWidget() == menu && menu->windowHandle()
                                && menu->windowHandle()->isExposed(); },
                   "the menu " + menu->title().toStdString() + " to open");
    return menu;
}

} // namespace

bool chooseWithMouse(Person &person, const QPointer<QMenuBar> &bar, const QPointer<QAction> &item)
{
    // A title without a caption is a sliver on the bar that nobody finds.
    const QString caption = person.gui([&] {
        QMenu *menu = menuHolding(bar, item);
        return menu ? menu->title().remove(QLatin1Char('&')).trimmed() : QString();
    });
    EXPECT_FALSE(caption.isEmpty()) << "a menu without a caption holds " << person.gui([&] { return item->text(); }).toStdString();
    const QPoint title = person.gui([&] {
        QMenu *menu = menuHolding(bar, item);
        // This is the centre of the title's cell on the bar, in screen coordinates, which is where
        // the person clicks.
        return menu ? bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).center()) : QPoint();
    });
    person.click(title);
    QPointer<QMenu> menu = waitForMenu(person, bar, item);
    if (!menu)
        return false;
    // The item's position is read only once the menu is open, since a closed menu has no placed
    // items.
    person.click(person.gui([&] { return menu->mapToGlobal(menu->actionGeometry(item).center()); }));
    return true;
}

bool chooseWithKeys(Person &person, const QPointer<QMenuBar> &bar, const QPointer<QAction> &item)
{
    const auto [titleKey, itemKey, names] = person.gui([&] {
        QMenu *menu = menuHolding(bar, item);
        const QString title = menu ? menu->title() : QString();
        return std::tuple{mnemonicOf(title), mnemonicOf(item->text()), title + QStringLiteral(" / ") + item->text()};
    });
    // Both letters are needed: one to open the menu and one to take the item.
    if (titleKey.isNull() || itemKey.isNull()) {
        ADD_FAILURE() << "no mnemonic on the way to " << names.toStdString();
        return false;
    }
    person.letter(titleKey, Qt::AltModifier);
    if (!waitForMenu(person, bar, item))
        return false;
    person.letter(itemKey);
    return true;
}

} // namespace varnel::xtest
