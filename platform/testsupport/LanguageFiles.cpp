/*
 * Checks translated numbered-text files against the English table. Both files are read into
 * NumberedTexts, whose reading problems land in the same list. Each English number is then
 * compared in its translation for placeholders, line breaks, the key after a tab and emptiness,
 * and a second pass reports numbers the English table lacks. languageFilesProblems runs this for
 * every non-English code of LanguageCodes.
 */
#include "LanguageFiles.h"

#include "Language.h"
#include "NumberedTexts.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

namespace varnel::test {

namespace {

QStringList placeholders(const QString &text)
{
    // `\d+` is greedy, so "%12" counts as one marker and not as "%1" followed by a digit.
    static const QRegularExpression marker(QStringLiteral(R"(%(\d+|s|d))"));
    QStringList out;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        out << it.next().captured(0);
    // Sorted, so a translation may reorder markers ("%2 … %1" matches "%1 … %2"), but a changed
    // count ("%1 %1" against "%1") still differs.
    out.sort();
    return out;
}

// The key shown after a menu entry's tab, which the accelerator table fixes.
QString keyText(const QString &text)
{
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    // Only the text after the first tab counts; an entry without a tab gives an empty key, which
    // matches only another entry without one.
    return tab < 0 ? QString() : text.mid(tab + 1);
}

// Texts as read are decoded: the parts of a prompt or a message are split by real line breaks.
qsizetype parts(const QString &text)
{
    // "a\nb" gives 2 parts and a text with no break gives 1.
    return text.count(QLatin1Char('\n')) + 1;
}

} // namespace

QStringList languageFileProblems(const QString &englishPath, const QString &path)
{
    QStringList problems;
    NumberedTexts english;
    english.addFile(englishPath, &problems);
    NumberedTexts translated;
    translated.addFile(path, &problems);
    // Only the last path section is used, so each reported problem names just the file.
    const QString file = path.section(QLatin1Char('/'), -1);
    for (int id : english.ids()) {
        const QString en = *english.string(id);
        const std::optional<QString> t = translated.string(id);
        if (!t) {
            problems << QStringLiteral("%1: %2 missing").arg(file).arg(id);
            continue;
        }
        if (placeholders(*t) != placeholders(en))
            problems << QStringLiteral("%1: %2 placeholders %3, English %4")
                            .arg(file).arg(id).arg(placeholders(*t).join(QLatin1Char(' ')),
                                                   placeholders(en).join(QLatin1Char(' ')));
        if (parts(*t) != parts(en))
            problems << QStringLiteral("%1: %2 splits into %3 parts, English %4")
                            .arg(file).arg(id).arg(parts(*t)).arg(parts(en));
        if (keyText(*t) != keyText(en))
            problems << QStringLiteral("%1: %2 shows the key \"%3\", English \"%4\"")
                            .arg(file).arg(id).arg(keyText(*t), keyText(en));
        if (t->trimmed().isEmpty() != en.trimmed().isEmpty())
            problems << QStringLiteral("%1: %2 empty where English is not, or the reverse").arg(file).arg(id);
    }
    // The English pass cannot see extra numbers, so this pass lists numbers that exist only in the
    // translation.
    for (int id : translated.ids()) {
        if (!english.string(id))
            problems << QStringLiteral("%1: %2 is no number of the English table").arg(file).arg(id);
    }
    return problems;
}

QStringList languageFilesProblems(const QString &englishPath, const QString &folder, const QString &stem)
{
    QStringList problems;
    for (const LanguageCode &language : LanguageCodes) {
        const QString code = QLatin1String(language.code);
        if (code == QLatin1String(kEnglishCode))
            continue;
        const QString path = QStringLiteral("%1/%2_%3.txt").arg(folder, stem, code);
        if (!QFileInfo(path).isFile())
            problems << path + QStringLiteral(": missing");
        else
            problems << languageFileProblems(englishPath, path);
    }
    // The English table is read again for every language, so its own reading problems would
    // otherwise repeat once per file.
    problems.removeDuplicates();  // the English table's own, once
    return problems;
}

bool copyLanguageFile(const QString &from, const QString &to, const QString &stem, const QString &code)
{
    if (code == QLatin1String(kEnglishCode))
        return true;
    const QString name = QStringLiteral("/%1_%2.txt").arg(stem, code);
    // The existing file is removed first because QFile::copy refuses to overwrite a target.
    QFile::remove(to + name);
    return QFile::copy(from + name, to + name);
}

QString qtCancelText()
{
    // The box is never shown; it is built only so the button's text comes from the translator
    // installed now.
    QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Cancel);
    return box.button(QMessageBox::Cancel)->text();
}

} // namespace varnel::test
