// Every text table and language file of the source tree: each line a number and a quoted
// text, and no number twice. The reader keeps the first of two, so a repeated number shows
// one text in the place of another.
#include "NumberedTexts.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

TEST(TextTables, EveryTableFileHoldsEachNumberOnce)
{
    const QDir source(QStringLiteral(VARNEL_SOURCE_DIR));
    QStringList files;
    // The programs' folders; a build folder inside the tree holds copies.
    for (const QString &top : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (top.startsWith(QLatin1String("build")))
            continue;
        QDirIterator it(source.filePath(top), {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QLatin1String("/resources/")))
                files << path;
        }
    }
    // The tables of every program that has them.
    for (const char *table : {"gramon/resources/strings/en.txt", "gramon/resources/languages/gramonlen_RUS.txt",
                              "setvane/resources/strings/en.txt", "chronel/resources/strings/en.txt",
                              "ledrix/resources/strings/en.txt",
                              "pagrel/resources/strings/en.txt"})
        EXPECT_TRUE(files.contains(source.filePath(QLatin1String(table)))) << table;
    for (const QString &path : std::as_const(files)) {
        varnel::NumberedTexts texts;
        QStringList errors;
        EXPECT_TRUE(texts.addFile(path, &errors)) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(texts.isEmpty()) << path.toStdString();
    }
}
