#pragma once
// Device icons by file name, loaded once from the objects folder at one size and kept until the
// program ends: a changed icon file is seen at the next start. The plan editor uses 24 pixels,
// the monitor the IconSize fixed when its plan view was first shown.
#include <QHash>
#include <QIcon>
#include <QString>

namespace varnel {

class IconCache {
public:
    IconCache(QString objectsFolder, int size);

    // The icon of `fileName` (compared exactly, case included), at size() and twice that for
    // high-density screens. A file that does not load, or a name that is not one plain file
    // name, gives a null icon, which is kept too.
    QIcon icon(const QString &fileName);
    int size() const { return size_; }
    const QString &objectsFolder() const { return folder_; }

private:
    QString folder_;
    int size_;
    QHash<QString, QIcon> icons_;
};

} // namespace varnel
