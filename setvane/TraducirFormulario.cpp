/*
 * Walks a window and every widget under it, reads the base ids the window keeps in properties,
 * item data and delegates, and puts in their place the current language's texts from text().
 * TraducirFormulario sets the window title, takes a guarded snapshot of the descendants, and
 * passes each one to localiseWidget. localiseWidget picks one handler by widget kind. A single
 * MenuLocaliser is shared by the whole walk. An id that does not parse, or that has no text,
 * leaves its element unchanged.
 */
#include "TraducirFormulario.h"

#include "StringTable.h"
#include "ValueItemsDelegate.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <cmath>
#include <optional>

namespace setvane {

namespace {

// True for the built-in integer metatypes, which wholeNumber reads with toLongLong instead of
// parsing text.
bool isIntegerType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The id when the value is one whole number (blanks around it allowed), else nothing.
std::optional<qint64> wholeNumber(const QVariant &v)
{
    // An invalid or null variant has no id, which covers a property that was never set.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    bool ok = false;
    if (isIntegerType(v)) {
        const qint64 n = v.toLongLong(&ok);
        return ok ? std::optional(n) : std::nullopt;
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // A floating value counts only when it is finite, has no fraction and is below 1e15 in
        // size, so the cast is exact: 1005.0 gives 1005, while 1005.5 gives nothing.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e15)
            return qint64(d);
        return std::nullopt;
    }
    if (!v.canConvert<QString>())
        return std::nullopt;
    // Trimming accepts " 1005 ", but "1146 &Start" fails here because text follows the digits.
    const QString s = v.toString().trimmed();
    // toLongLong would also take "0x..." with base 0; base 10 keeps it to plain digits.
    const qint64 n = s.toLongLong(&ok, 10);
    return ok ? std::optional(n) : std::nullopt;
}

// The number a value starts with (after blanks, with an optional sign); 0 when none.
qint64 leadingNumber(const QVariant &v)
{
    // A whole number is taken first. Otherwise the digits at the start are used, so "1146 &Start"
    // gives 1146 and "&Start" gives 0.
    if (const auto n = wholeNumber(v))
        return *n;
    if (!v.isValid() || !v.canConvert<QString>())
        return 0;
    const QString s = v.toString();
    qsizetype i = 0;
    while (i < s.size() && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    // The start index stays before the sign, so the sign goes into the parsed text: "-12" parses
    // as -12, which textOfLeading then declines.
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    const qsizetype digits = i;
    while (i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
        ++i;
    if (i == digits)
        return 0;
    bool ok = false;
    const qint64 n = s.mid(start, i - start).toLongLong(&ok, 10);
    return ok ? n : 0; // too long to be an id
}

std::optional<QString> textOfWhole(const QVariant &id)
{
    if (const auto n = wholeNumber(id))
        return text(*n);
    return std::nullopt;
}

std::optional<QString> textOfLeading(const QVariant &id)
{
    const qint64 n = leadingNumber(id);
    // Only positive leading numbers are looked up, so 0 and negative values leave the widget as it
    // was.
    if (n > 0)
        return text(n);
    return std::nullopt;
}

// Menus are reached both as widgets of the window and through the actions that open them
// (a menu need not be a child of its window); each is done once.
class MenuLocaliser {
public:
    void menuBar(QMenuBar *bar)
    {
        localiseActions(bar->actions());
    }
    void menu(QMenu *m)
    {
        // A menu can be met as a child widget and again through an action. The set makes the
        // second visit do nothing, and it also ends recursion through a menu that contains itself.
        if (done_.contains(m))
            return;
        done_.insert(m);
        localiseActions(m->actions());
    }

private:
    void localiseActions(const QList<QAction *> &actions)
    {
        for (QAction *a : actions) {
            if (!a->isSeparator()) {
                if (const auto t = textOfWhole(a->property(kTextIdProperty)))
                    a->setText(*t);
            }
            // The submenu is followed for every action, separators included, so nested menus are
            // done even when they are not children of the window.
            if (QMenu *sub = a->menu())
                menu(sub);
        }
    }

    QSet<QMenu *> done_;
};

void localiseToolBar(QToolBar *bar)
{
    for (QAction *a : bar->actions()) {
        if (const auto t = textOfWhole(a->property(kToolTipIdProperty)))
            a->setToolTip(*t);
    }
}

void localiseTabs(QTabWidget *tabs)
{
    for (int i = 0; i < tabs->count(); ++i) {
        const QWidget *page = tabs->widget(i);
        if (const auto t = textOfWhole(page->property(kTabTextIdProperty)))
            tabs->setTabText(i, *t);
        if (const auto t = textOfWhole(page->property(kTabToolTipIdProperty)))
            tabs->setTabToolTip(i, *t);
    }
}

void localiseView(QAbstractItemView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        // The text goes to DisplayRole while the id stays under kTextIdRole, so a later pass finds
        // the id again.
        if (const auto t = textOfWhole(model->headerData(c, Qt::Horizontal, kTextIdRole)))
            model->setHeaderData(c, Qt::Horizontal, *t, Qt::DisplayRole);
    }
    // Only these grid columns carry value items in this program's windows.
    bool changed = false;
    for (const int c : {4, 0, 1, 2}) {
        auto *d = qobject_cast<ValueItemsDelegate *>(view->itemDelegateForColumn(c));
        if (!d)
            continue;
        for (qsizetype i = 0; i < d->items().size(); ++i) {
            if (const auto t = textOfWhole(d->items()[i].displayId)) {
                d->setDisplayValue(i, *t);
                changed = true;
            }
        }
    }
    // The delegates changed outside the model, so one viewport update after all columns repaints
    // the replaced values.
    if (changed)
        view->viewport()->update();
}

void localiseCombo(QComboBox *combo)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (const auto t = textOfWhole(combo->itemData(i, kTextIdRole)))
            combo->setItemText(i, *t);
        combo->setCurrentIndex(i);
        // The window's selection handler runs for every item, as if the user had chosen it.
        emit combo->activated(i);
        emit combo->textActivated(combo->itemText(i));
    }
}

void localiseOther(QWidget *w)
{
    // Other widgets use the leading number, so "1146 &Start" still localises. Only buttons and
    // group boxes take the text; any other widget gets at most a tooltip.
    if (const auto t = textOfLeading(w->property(kTextIdProperty))) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(*t);
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(*t);
    }
    if (const auto t = textOfLeading(w->property(kToolTipIdProperty)))
        w->setToolTip(*t);
}

void localiseWidget(QWidget *w, MenuLocaliser &menus)
{
    // The branches are exclusive and tried in this order, so a label never reaches localiseOther
    // and its toolTipId is not read.
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (const auto t = textOfWhole(label->property(kTextIdProperty)))
            label->setText(*t);
    } else if (auto *menu = qobject_cast<QMenu *>(w)) {
        menus.menu(menu);
    } else if (auto *bar = qobject_cast<QMenuBar *>(w)) {
        menus.menuBar(bar);
    } else if (auto *toolBar = qobject_cast<QToolBar *>(w)) {
        localiseToolBar(toolBar);
    } else if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
        localiseTabs(tabs);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        localiseCombo(combo);
    } else if (qobject_cast<QTableView *>(w) || qobject_cast<QTreeView *>(w)) {
        localiseView(static_cast<QAbstractItemView *>(w));
    } else {
        localiseOther(w);
    }
}

} // namespace

void TraducirFormulario(QWidget *ventana)
{
    if (!ventana)
        return;
    if (const auto t = textOfWhole(ventana->property(kTextIdProperty)))
        ventana->setWindowTitle(*t);
    // A combo box's selection handler may rebuild part of the window while this runs.
    QList<QPointer<QWidget>> widgets;
    // findChildren returns all descendants. A widget deleted during the walk becomes a null
    // QPointer and is skipped, and a widget created during the walk is not visited.
    for (QWidget *w : ventana->findChildren<QWidget *>())
        widgets.append(w);
    MenuLocaliser menus;
    for (const QPointer<QWidget> &w : widgets) {
        if (w)
            localiseWidget(w, menus);
    }
}

} // namespace setvane
