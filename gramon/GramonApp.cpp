/*
 * Reads and writes the monitor's settings section and runs the application object's start and end.
 * readSettings fills a GramonSettings whose defaults are overridden one value at a time.
 * InitInstance copies the result into both the running and the configured copies, then replaces
 * the English-only language library with one that also asks the language file, and works out the
 * protocol road. The protected-setting helpers store and check password verifiers through
 * openMonitorSettings and turn a HostError into false. The destructor drops the main window first,
 * then runs ExitInstance.
 */
#include "GramonApp.h"

#include "GramonTexts.h"
#include "HostError.h"
#include "PasswordVerifier.h"
#include "QtTranslations.h"
#include "SettingsStore.h"

#include <QLoggingCategory>

namespace gramon {

namespace {

Q_LOGGING_CATEGORY(lcMonitor, "varnel.monitor", QtCriticalMsg) // off unless QT_LOGGING_RULES switch it on

QString sectionKey(const QString &section)
{
    // For section "Settings" the key becomes Software\VARNEL\gramon\Settings.
    return QLatin1String(kGramonKey) + QLatin1Char('\\') + section;
}

// A stored value counts only when its trimmed text is a whole number: " 24 " gives 24, while
// "24px" or a missing value gives the fallback.
int intValue(const QSettings &s, const char *name, int fallback)
{
    const QVariant v = s.value(QLatin1String(name));
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? n : fallback;
}

QString textValue(const QSettings &s, const QString &name)
{
    const QVariant v = s.value(name);
    // An unquoted comma in a hand-edited file splits the value into a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    // A missing value, or one of any other type, reads as the empty text.
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

} // namespace

std::unique_ptr<QSettings> openMonitorSettings(varnel::KeyAccess access, const QString &section)
{
    return varnel::openPrivateKey(sectionKey(section), access);
}

QString monitorSettingsFile()
{
    try {
        // A HostError from locating the key yields an empty path instead of leaving this function.
        return varnel::locateKey(sectionKey(QLatin1String(kSettingsSection))).file;
    } catch (const varnel::HostError &) {
        return QString();
    }
}

GramonSettings readSettings()
{
    GramonSettings out;
    const auto s = openMonitorSettings(varnel::KeyAccess::Read);
    // Each field starts at its GramonSettings default, which intValue returns as the fallback.
    out.ComPort = intValue(*s, "ComPort", out.ComPort);
    out.SoftDir = intValue(*s, "SoftDir", out.SoftDir);
    out.HardDir = intValue(*s, "HardDir", out.HardDir);
    out.InitSheet = textValue(*s, QStringLiteral("InitSheet"));
    out.Ps1 = textValue(*s, QStringLiteral("Ps1"));
    out.Ps2 = textValue(*s, QStringLiteral("Ps2"));
    out.UseModem = intValue(*s, "UseModem", out.UseModem);
    out.MCommand = textValue(*s, QStringLiteral("MCommand"));
    out.NTelf = textValue(*s, QStringLiteral("NTelf"));
    out.IconSize = intValue(*s, "IconSize", out.IconSize);
    return out;
}

bool WriteProtectedSetting(const QString &section, const QString &entry, const QString &text)
{
    try {
        const auto s = openMonitorSettings(varnel::KeyAccess::Write, section);
        // Only the verifier from makePasswordVerifier is written, never the text itself; the
        // result is whatever writeSettings reports.
        return varnel::writeSettings(*s, {{entry, varnel::makePasswordVerifier(text)}});
    } catch (const varnel::HostError &e) {
        qCWarning(lcMonitor) << "protected setting not written:" << e.description();
        return false;
    }
}

bool matchesProtected(const QString &verifier, const QString &text)
{
    // No stored verifier means the empty password, so only empty text matches it.
    if (verifier.isEmpty())
        return text.isEmpty();
    return varnel::checkPasswordVerifier(text, verifier);
}

bool CheckProtectedSetting(const QString &section, const QString &entry, const QString &text)
{
    try {
        const auto s = openMonitorSettings(varnel::KeyAccess::Read, section);
        // A missing entry reads as "" through textValue, and so counts as the empty password.
        return matchesProtected(textValue(*s, entry), text);
    } catch (const varnel::HostError &e) {
        qCWarning(lcMonitor) << "protected setting not read:" << e.description();
        return false;
    }
}

ProtocolRoad roadOfProtocol(const QString &name)
{
    if (name == QLatin1String(kVarnelProtocol))
        return ProtocolRoad::Varnel;
    if (name == QLatin1String(kDuvaneProtocol))
        return ProtocolRoad::Duvane;
    return ProtocolRoad::None;
}

// Until InitInstance the library is built from the English table alone.
CGramonApp::CGramonApp(varnel::ProgramFolder folder, ProtocolFunctions protocol)
    : folder_(std::move(folder)), protocol_(protocol),
      library_(std::make_unique<varnel::LanguageLibrary>(texts().english()))
{
}

CGramonApp::~CGramonApp()
{
    // The main window goes before ExitInstance swaps the language library back to English.
    mainWindow_.reset();
    ExitInstance();
}

bool CGramonApp::InitInstance(const MainWindowFactory &createMainWindow)
{
    settings_ = readSettings();
    // Both copies start out equal; after this only setConfiguredSettings changes configured_.
    configured_ = settings_;
    languageCode_ = varnel::Language();
    library_ = std::make_unique<varnel::LanguageLibrary>(texts().english(), folder_, QLatin1String(kLanguageFileStem),
                                                         languageCode_);
    // texts() asks this library from now on, until ExitInstance passes nullptr.
    texts().setLanguage(library_.get());
    varnel::applyInterfaceLanguage(languageCode_);
    qCDebug(lcMonitor) << "language" << languageCode_ << "file" << library_->fileName() << "loaded"
                       << library_->loaded();

    // A missing ProtocolName function, or a null name from it, leaves the name empty, so the road
    // is None.
    const char *name = protocol_.ProtocolName ? protocol_.ProtocolName() : nullptr;
    protocolName_ = name ? QString::fromLatin1(name) : QString();
    road_ = roadOfProtocol(protocolName_);
    qCDebug(lcMonitor) << "protocol" << protocolName_;

    if (!createMainWindow)
        return true;
    mainWindow_ = createMainWindow(*this);
    if (!mainWindow_)
        return false;
    mainWindow_->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    mainWindow_->showMaximized();
    return true;
}

void CGramonApp::setConfiguredSettings(const GramonSettings &written)
{
    configured_ = written;
    // Only the passwords and the icon size reach the running copy; the other written values wait
    // for the next start.
    settings_.Ps1 = written.Ps1;
    settings_.Ps2 = written.Ps2;
    settings_.IconSize = written.IconSize;
}

void CGramonApp::ExitInstance()
{
    // The texts are detached before the library they point at is replaced.
    texts().setLanguage(nullptr);
    library_ = std::make_unique<varnel::LanguageLibrary>(texts().english());
    varnel::installQtTranslations(QString());
}

QString CGramonApp::panelTextToAnsi(const QString &text) const
{
    // The text comes back unchanged unless the language is RUS and a converter is set.
    return cyrillicConversion() && converter_ ? converter_(text) : text;
}

} // namespace gramon
