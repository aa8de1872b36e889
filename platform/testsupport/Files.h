#pragma once
// Files as tests read them back (tests only).
#include <QByteArray>
#include <QFile>
#include <QString>

namespace varnel::test {

// The whole content of the file at `path`, or `unreadable` when it cannot be opened.
inline QByteArray fileBytes(const QString &path, const QByteArray &unreadable = {})
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : unreadable;
}

} // namespace varnel::test
