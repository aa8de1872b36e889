#pragma once
// Numbers of a compiled-in text table that it holds twice (tests only).
#include <QList>
#include <QSet>

namespace varnel::test {

inline QList<int> repeatedNumbers(const QList<int> &numbers)
{
    QList<int> repeated;
    QSet<int> seen;
    for (int n : numbers) {
        if (seen.contains(n))
            repeated << n;
        seen.insert(n);
    }
    return repeated;
}

} // namespace varnel::test
