/*
 * Loads an icon on its first request and answers every later request from the hash, failed loads
 * included.
 */
#include "IconCache.h"

#include "ProgramFolder.h"

#include <QFileInfo>
#include <QPixmap>

namespace varnel {

IconCache::IconCache(QString objectsFolder, int size) : folder_(std::move(objectsFolder)), size_(size) {}

QIcon IconCache::icon(const QString &fileName)
{
    const auto it = icons_.constFind(fileName);
    if (it != icons_.cend())
        return *it;
    QIcon loaded;
    const QString path = folder_ + QLatin1Char('/') + fileName;
    // A size of 0 or less, a name with a path part or a missing file skips loading. The null icon
    // is stored, so that file is never looked for again.
    if (size_ > 0 && isPlainName(fileName) && QFileInfo(path).isFile()) {
        // Render now at both densities, so the file is not read again.
        const QIcon source(path);
        const QSize want(size_, size_);
        // For size 24, the 2.0 pass asks for a 48-pixel image for high-density screens.
        for (const qreal ratio : {1.0, 2.0}) {
            const QPixmap p = source.pixmap(want, ratio);
            if (!p.isNull())
                loaded.addPixmap(p);
        }
    }
    icons_.insert(fileName, loaded);
    return loaded;
}

} // namespace varnel
