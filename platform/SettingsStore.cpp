/*
 * Maps registry-style key paths and (application, section) pairs to an INI file in settingsFolder
 * and a group inside it. locateKey drops a leading hive and "Software", checks every remaining
 * component with isPlainName, and takes the maker, then the file. fileStem chooses the spelling
 * already on disk, ignoring case. openLocation opens the file and enters the group. openPrivateKey
 * narrows the file's rights before it is opened. writeSettings saves several values and, if the
 * file cannot be written, puts the in-memory values back.
 */
#include "SettingsStore.h"

#include "HostError.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace varnel {

namespace {
// Registry key names are compared without regard to case, so every spelling of a key must
// name one file. The maker's own key keeps the spelling of its first file, VARNEL.ini; any
// other name takes the spelling of a file already there, or its own for a new file.
QString fileStem(const QString &name)
{
    static const QString maker = QStringLiteral("VARNEL");
    if (name.compare(maker, Qt::CaseInsensitive) == 0)
        return maker;
    const QString wanted = name + QStringLiteral(".ini");
    // The names are sorted, so if two files differ only in case, the first in that order is
    // chosen. Example: "gramon" with Gramon.ini present gives "Gramon".
    const QStringList present =
        QDir(settingsFolder()).entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    for (const QString &file : present) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return file.chopped(4);
    }
    // No matching file, or no folder at all, so the name keeps the spelling it was given.
    return name;
}

std::unique_ptr<QSettings> openLocation(const SettingsLocation &loc)
{
    auto s = std::make_unique<QSettings>(loc.file, QSettings::IniFormat);
    // Entering the group makes keys relative to it; a group from locateKey may be nested, as
    // "A/B".
    if (!loc.group.isEmpty())
        s->beginGroup(loc.group);
    return s;
}
} // namespace

QString settingsFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or empty XDG_CONFIG_HOME falls back to ~/.config.
    if (base.isEmpty())
        base = QDir::home().filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("Varnel"));
}

SettingsLocation locateKey(const QString &keyPath)
{
    // Empty parts are skipped, so leading, trailing or doubled backslashes are ignored.
    QStringList parts = keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    static const QStringList hives = {QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("HKCU"),
                                      QStringLiteral("HKEY_LOCAL_MACHINE"), QStringLiteral("HKLM")};
    // At most one hive and then one "Software" are removed, and only at the front. Example:
    // "HKCU\Software\Varnel\Gramon\Settings" becomes Varnel, Gramon, Settings.
    if (!parts.isEmpty() && hives.contains(parts.first(), Qt::CaseInsensitive))
        parts.removeFirst();
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    // Any component that fails isPlainName rejects the whole path before any file name is built.
    for (const QString &p : parts) {
        if (!isPlainName(p))
            throw HostError::runtime(HostError::PathNotFound,
                                     QStringLiteral("Invalid settings key: %1").arg(keyPath));
    }
    // A path that is all prefix, such as "HKCU\Software", names no maker.
    if (parts.isEmpty())
        throw HostError::runtime(HostError::PathNotFound,
                                 QStringLiteral("Invalid settings key: %1").arg(keyPath));
    // The first component is the maker; it is the folder itself.
    const QString maker = parts.takeFirst();
    // With only a maker, the file is named after it. Further parts become a nested group:
    // "...\Varnel\Gramon\A\B" gives Gramon.ini, group "A/B".
    const QString file = parts.isEmpty() ? maker : parts.takeFirst();
    return {QDir(settingsFolder()).filePath(fileStem(file) + QStringLiteral(".ini")),
            parts.join(QLatin1Char('/'))};
}

std::unique_ptr<QSettings> openKey(const QString &keyPath)
{
    return openLocation(locateKey(keyPath));
}

bool makeOwnerOnly(const QString &file, bool create)
{
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileInfo info(file);
    if (!info.exists()) {
        // A missing file that is only to be read has no rights to narrow, so this counts as
        // success.
        if (!create)
            return true;
        if (!QDir().mkpath(info.path()))
            return false;
        // Made with its final rights, so there is no moment at which others could open it.
        QFile made(file);
        // NewOnly fails if the file already exists, for example one made since the check above. An
        // existing regular file is then narrowed instead.
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            return QFileInfo(file).isFile() && QFile::setPermissions(file, ownerOnly);
        return true;
    }
    if (!info.isFile())
        return false;
    // Any bit beyond the owner's and user's read and write (group, other or execute) resets the
    // mode. Example: 0644 has group and other read, so it becomes 0600.
    return (QFile::permissions(file) & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) == 0 ||
           QFile::setPermissions(file, ownerOnly);
}

std::unique_ptr<QSettings> openPrivateKey(const QString &keyPath, KeyAccess access)
{
    const SettingsLocation loc = locateKey(keyPath);
    // A file that cannot be made fails at its first write, where it is told.
    makeOwnerOnly(loc.file, access == KeyAccess::Write);
    return openLocation(loc);
}

bool writeSettings(QSettings &settings, const QList<std::pair<QString, QVariant>> &values)
{
    QList<std::pair<QString, std::optional<QVariant>>> before;
    for (const auto &[key, value] : values) {
        // Each old value is taken just before that key changes. If a key is listed twice, the
        // second entry records the first entry's value.
        before.append({key, settings.contains(key) ? std::optional<QVariant>(settings.value(key)) : std::nullopt});
        if (value.isValid())
            settings.setValue(key, value);
        else
            settings.remove(key);
    }
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    // Restoring in reverse order leaves a key listed twice at the value it had before the call.
    // The rollback is in memory only; no further sync is made.
    for (auto it = before.crbegin(); it != before.crend(); ++it) {
        if (it->second)
            settings.setValue(it->first, *it->second);
        else
            settings.remove(it->first);
    }
    return false;
}

std::unique_ptr<QSettings> openAppSection(const QString &application, const QString &section)
{
    // The section becomes the group. The application goes through fileStem, so "varnel" maps to
    // VARNEL.ini.
    if (!isPlainName(application) || !isPlainName(section))
        throw HostError::runtime(HostError::PathNotFound,
                                 QStringLiteral("Invalid settings section: %1\\%2").arg(application, section));
    return openLocation({QDir(settingsFolder()).filePath(fileStem(application) + QStringLiteral(".ini")), section});
}

QString serialDeviceForPort(int portNumber)
{
    QSettings ports(QDir(settingsFolder()).filePath(QStringLiteral("Ports.ini")), QSettings::IniFormat);
    // A missing Ports.ini or key reads as empty. A value that is blank after trimming falls back
    // to the default.
    const QString named = ports.value(QStringLiteral("COM%1").arg(portNumber)).toString().trimmed();
    if (!named.isEmpty())
        return named;
    // The number is counted from 1 and ttyS from 0: port 1 gives /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}

} // namespace varnel
