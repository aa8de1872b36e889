// The manual-language program: pagrel MANUAL_FOLDER.
#include "Pagrel.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    // mid(1) drops the program name, leaving the manual folder first, as run() expects.
    return pagrel::run(QCoreApplication::arguments().mid(1), err);
}
