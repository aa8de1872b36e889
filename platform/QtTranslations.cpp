#include "QtTranslations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

namespace varnel {

namespace {
Q_LOGGING_CATEGORY(lcQtTranslations, "varnel.language.qt", QtCriticalMsg)

QPointer<QTranslator> &installed()
{
    static QPointer<QTranslator> translator;
    return translator;
}
} // namespace

bool installQtTranslations(const QString &locale, const QString &folder)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QTranslator *old = installed().data()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    if (locale.isEmpty())
        return false;
    const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    // The exact file only: QTranslator would fall back to a catalogue of a wider name.
    const QString path = dir + QStringLiteral("/qtbase_") + locale + QStringLiteral(".qm");
    if (!QFileInfo(path).isFile()) {
        qCInfo(lcQtTranslations) << "no Qt catalogue" << path;
        return false;
    }
    // Owned by the application, so it lives exactly as long as the texts it translates.
    auto *translator = new QTranslator(app);
    if (!translator->load(path)) {
        qCWarning(lcQtTranslations) << "Qt catalogue not readable:" << path;
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}

} // namespace varnel
