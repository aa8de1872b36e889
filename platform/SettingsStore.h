#pragma once
// Settings that the Windows programs kept in the registry live in INI files under
// $XDG_CONFIG_HOME/Varnel. A key path names the file and the group:
//   HKEY_CURRENT_USER\Software\Varnel\Gramon\Settings  ->  Varnel/Gramon.ini, group "Settings"
//   HKEY_CURRENT_USER\Software\VARNEL                  ->  Varnel/VARNEL.ini, no group
// and the per-user store of the form programs (application, section) maps to
// Varnel/<application>.ini, group <section>. Like registry keys, file names are matched without
// regard to case: "Software\Varnel" and "Software\VARNEL" are one key and one file.
#include <QSettings>
#include <QString>

#include <memory>
#include <utility>

namespace varnel {

struct SettingsLocation {
    QString file;   // absolute path of the INI file
    QString group;  // empty for the file's top level
};

// The folder of every settings file: $XDG_CONFIG_HOME/Varnel (default ~/.config/Varnel).
QString settingsFolder();

// Maps a registry key path; throws varnel::HostError for a path that would leave the folder.
SettingsLocation locateKey(const QString &keyPath);
// The settings of a key path, with its group already entered.
std::unique_ptr<QSettings> openKey(const QString &keyPath);
// The same for a key whose file holds secrets (password or access-code verifiers): the file is
// kept readable and writable by its owner only, so a verifier cannot be read from another
// account and guessed offline. For writing, a missing file is made first, empty and with those
// rights; for reading, nothing is made, but a file left with wider rights is narrowed. Writes
// keep the mode: the file is replaced by a copy that takes the rights of the one it replaces.
enum class KeyAccess { Read, Write };
std::unique_ptr<QSettings> openPrivateKey(const QString &keyPath, KeyAccess access);
// Gives an existing settings file owner-only rights, or, with `create`, makes a missing one
// empty with them; false when that fails (a folder in its place, say).
bool makeOwnerOnly(const QString &file, bool create);
// Sets `values` in the settings' current group and writes them to the file; a value that is
// not valid (QVariant()) removes its key. False when the file could not be written. Then the
// values are also put back in memory as they were:
// QSettings keeps unsaved changes in a cache that every object of the same file shares, and a
// later, successful write of another value would save them too, although their writer was told
// that they were not saved.
bool writeSettings(QSettings &settings, const QList<std::pair<QString, QVariant>> &values);
// The per-user settings of a form program: application and section.
std::unique_ptr<QSettings> openAppSection(const QString &application, const QString &section);

// Device name for serial port number n: key "COM<n>" of Ports.ini, else /dev/ttyS<n-1>.
QString serialDeviceForPort(int portNumber);

} // namespace varnel
