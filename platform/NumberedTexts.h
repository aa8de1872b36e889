#pragma once
// Numbered texts read from data files: the one reader of string tables and language files.
// A file holds lines `id "text"` in UTF-8; the quotes keep leading and trailing blanks visible
// and safe from editors. Blank lines and lines starting with '#' are skipped. A text writes a
// line break as "\n" (between a command's status prompt and its tool tip, or the lines of a
// message) and a tab as "\t" (before a menu entry's key); they are decoded as the file is read,
// so every text held has its real line breaks and tabs.
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace varnel {

class NumberedTexts {
public:
    // Adds the lines of `data`; `source` names it in the errors. A malformed line or an id
    // given twice is reported in `errors` and skipped. False when any line was skipped.
    bool addData(const QString &data, const QString &source, QStringList *errors = nullptr);
    // Adds the lines of a file. False when the file cannot be read (then `errors` says why)
    // or when a line was skipped.
    bool addFile(const QString &path, QStringList *errors = nullptr);

    std::optional<QString> string(qint64 id) const;
    // Every id held, in ascending order.
    QList<int> ids() const;
    qsizetype size() const { return strings_.size(); }
    bool isEmpty() const { return strings_.isEmpty(); }

private:
    QHash<int, QString> strings_;
};

} // namespace varnel
