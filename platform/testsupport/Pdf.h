#pragma once
// Reading back what a test printed to PDF, with poppler's tools (tests only).
#include <QProcess>
#include <QRegularExpression>
#include <QString>

namespace varnel::test {

// The text of a PDF file as `pdftotext -layout` gives it (each page ends with a form feed),
// runs of blanks squeezed to one; pages `first` to `last` only, when given (from 1).
inline QString pdfText(const QString &path, int first = 0, int last = 0)
{
    QStringList arguments{QStringLiteral("-layout")};
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first);
    if (last > 0)
        arguments << QStringLiteral("-l") << QString::number(last);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-"));
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return text.replace(blanks, QStringLiteral(" "));
}

// The page count of a PDF file and whether its first page is wider than high, from pdfinfo.
struct PdfPages {
    int count = 0;
    bool landscape = false;
};
inline PdfPages pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    PdfPages out;
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return out;
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    static const QRegularExpression size(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+)"),
                                         QRegularExpression::MultilineOption);
    out.count = pages.match(info).captured(1).toInt();
    const auto m = size.match(info);
    out.landscape = m.hasMatch() && m.captured(1).toDouble() > m.captured(2).toDouble();
    return out;
}

} // namespace varnel::test
