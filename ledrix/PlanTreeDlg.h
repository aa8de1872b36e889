#pragma once
// "Hierarchic overview of plans": the plans of the project as a tree, each sub-plan under the
// plan that holds its navigation object. Selecting an item switches the editor to that plan at
// once; the dialog stays open until its window is closed.
#include <QDialog>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace varnel {
class GraphicProject;
}

namespace ledrix {

inline constexpr int kDlgPlanTree = 130;
inline constexpr int kIdcPlanTree = 161;

class CPlanTreeDlg : public QDialog {
    Q_OBJECT
public:
    CPlanTreeDlg(varnel::GraphicProject &project, QWidget *parent = nullptr);

    // Runs on every selection of an item, with the item's plan id; false when the editor
    // stayed on its plan, whose item is then selected again.
    std::function<bool(qint32 planId)> changePlan;

    QTreeWidget *tree() const { return tree_; }
    // The plan id an item stands for.
    static qint32 planOf(const QTreeWidgetItem *item);

private:
    void fill();
    void fillChildren(QTreeWidgetItem *item, qint32 current, QTreeWidgetItem *&select, QSet<qint32> &visited);
    QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const QString &name, qint32 planId);

    varnel::GraphicProject &project_;
    QTreeWidget *tree_;
};

} // namespace ledrix
