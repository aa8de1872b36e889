/*
 * Builds the plan tree from the project's plan and device rows: fill makes the first level-0 plan
 * the root and calls fillChildren, which adds, for each navigation object on a plan, the sub-plan
 * it points to, then recurses into those. Each item keeps its plan id in Qt::UserRole, read back
 * by planOf. The plan current when the tree is filled is selected with every item above it
 * expanded, and the plan rows are put back on it afterwards. Selection changes go to changePlan; a
 * refused change reselects the previous item without signalling again.
 */
#include "PlanTreeDlg.h"

#include "GraphicProject.h"
#include "LedrixTexts.h"
#include "Lookups.h"
#include "PlanIcons.h"

#include <QLabel>
#include <QSet>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ledrix {

using namespace varnel;

CPlanTreeDlg::CPlanTreeDlg(GraphicProject &project, QWidget *parent) : QDialog(parent), project_(project)
{
    setObjectName(QString::number(kDlgPlanTree));
    setWindowTitle(text(kStrPlanTreeCaption));
    auto *layout = new QVBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QString::number(kIdcPlanTree));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setItemsExpandable(true);
    tree_->setDragEnabled(false);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setIconSize(QSize(16, 16));
    tree_->setMinimumSize(fontMetrics().averageCharWidth() * 40, fontMetrics().height() * 14);
    layout->addWidget(tree_, 1);
    auto *hint = new QLabel(text(kStrPlanTreeHint), this);
    hint->setObjectName(QStringLiteral("hint"));
    layout->addWidget(hint);
    fill();
}

qint32 CPlanTreeDlg::planOf(const QTreeWidgetItem *item)
{
    // A null item gives -1.
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

QTreeWidgetItem *CPlanTreeDlg::addItem(QTreeWidgetItem *parent, const QString &name, qint32 planId)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, name);
    item->setIcon(0, planTreeIcon());
    item->setData(0, Qt::UserRole, planId);
    return item;
}

void CPlanTreeDlg::fill()
{
    tree_->clear();
    PlanoActivo *planos = project_.planos();
    // Without an open project or either recordset the tree stays empty.
    if (!project_.projectOpen() || !planos || !project_.dispositivos())
        return;
    // Taken before the walk, which moves the plan rows to every plan it lists.
    const qint32 current = planos->ID_Plano;
    // Only the first plan at level 0 becomes the root; without one the tree stays empty and
    // nothing is selected.
    if (planos->findFirst(PlanoActivo::byLevel(0))) {
        QTreeWidgetItem *root = addItem(nullptr, planos->Denominacion, planos->ID_Plano);
        QTreeWidgetItem *select = root;
        // Seeded with the root, so a navigation object pointing back to it adds nothing.
        QSet<qint32> visited{planos->ID_Plano};
        fillChildren(root, current, select, visited);
        tree_->expandItem(root);
        for (QTreeWidgetItem *up = select->parent(); up; up = up->parent())
            tree_->expandItem(up);
        tree_->setCurrentItem(select);
    }
    // The walk leaves the plan rows on the last plan it read; this puts them back on the current
    // one.
    FindPlan(*planos, current);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item, QTreeWidgetItem *previous) {
        // A refusal with no previous item leaves the new item selected; the blocker keeps the
        // restoring setCurrentItem from running this handler again.
        if (item && changePlan && !changePlan(planOf(item)) && previous) {
            const QSignalBlocker quiet(tree_);
            tree_->setCurrentItem(previous);
        }
    });
}

void CPlanTreeDlg::fillChildren(QTreeWidgetItem *item, qint32 current, QTreeWidgetItem *&select,
                                QSet<qint32> &visited)
{
    PlanoActivo &planos = *project_.planos();
    DispositivosActivos &devices = *project_.dispositivos();
    // The navigation objects searched are those on the plan this item stands for.
    const auto navigation = DispositivosActivos::byTypeAndPlan(kNavigationObject, planOf(item));
    // First every child, in the order of their navigation objects, then their own children.
    QList<QTreeWidgetItem *> children;
    for (bool found = devices.findFirst(navigation); found; found = devices.findNext(navigation)) {
        const qint32 sub = devices.ID_SubPlano;
        // A plan reached twice (a cycle in a damaged project) is listed once; a navigation
        // object whose plan is gone lists nothing.
        if (visited.contains(sub) || !FindPlan(planos, sub))
            continue;
        visited.insert(sub);
        // FindPlan has just moved the plan rows to sub, so Denominacion is the sub-plan's name.
        QTreeWidgetItem *child = addItem(item, planos.Denominacion, sub);
        if (sub == current)
            select = child;
        children.append(child);
    }
    // The recursion runs findFirst on the same device rows, so it waits until this plan's loop is
    // done; recursing inside the loop would lose its position.
    for (QTreeWidgetItem *child : std::as_const(children))
        fillChildren(child, current, select, visited);
}

} // namespace ledrix
