#pragma once
// The monitor's application object: its settings, read once at start, the interface
// language and its texts, the protocol library's name and road, the two user passwords (as
// verifiers, never as texts) and the panel-text converter.
#include "Language.h"
#include "ProgramFolder.h"
#include "ProtocolTable.h"
#include "SettingsStore.h"

#include <QSettings>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace gramon {

// The monitor's settings: "Software\VARNEL\gramon", section "Settings".
inline constexpr char kGramonKey[] = "Software\\VARNEL\\gramon";
inline constexpr char kSettingsSection[] = "Settings";
// The language file: "gramonlen_<CODE>.txt".
inline constexpr char kLanguageFileStem[] = "gramonlen";

struct GramonSettings {
    int ComPort = 0;
    int SoftDir = 0;
    int HardDir = 0;
    QString InitSheet;
    QString Ps1;  // verifier of user password 1 ("" for none stored: the empty password)
    QString Ps2;  // verifier of user password 2
    int UseModem = 0;
    QString MCommand;
    QString NTelf;
    int IconSize = 24;
};

// Reads the section; a missing value, or one that is not a number where a number is due, takes
// its default. Writes no value.
GramonSettings readSettings();
// The monitor's settings file holds the password verifiers: every opening of it goes through
// here, which keeps the file readable by its owner only (see openPrivateKey).
std::unique_ptr<QSettings> openMonitorSettings(varnel::KeyAccess access,
                                               const QString &section = QLatin1String(kSettingsSection));
// The path of that file, for messages.
QString monitorSettingsFile();

// Stores a salted one-way verifier of `text` as value `entry` of `section` under the monitor's
// key. False when the section name is not usable or the settings file cannot be written.
bool WriteProtectedSetting(const QString &section, const QString &entry, const QString &text);
// True when `text` is the password stored as `entry` of `section`; a missing or empty value is
// the empty password.
bool CheckProtectedSetting(const QString &section, const QString &entry, const QString &text);
// The same check against a verifier already read.
bool matchesProtected(const QString &verifier, const QString &text);

class CGramonApp {
public:
    // The main window, made by the caller's factory; null when it could not be made (then the
    // start fails and the program ends).
    using MainWindowFactory = std::function<std::unique_ptr<QWidget>(CGramonApp &)>;

    CGramonApp(varnel::ProgramFolder folder, ProtocolFunctions protocol);
    ~CGramonApp();
    CGramonApp(const CGramonApp &) = delete;
    CGramonApp &operator=(const CGramonApp &) = delete;

    // The start, in order: the settings, the Language value, the language file, the protocol
    // name (asked once), then the main window, shown maximised without a maximise box. False
    // when the main window could not be made. Without a factory the start ends after the
    // protocol name.
    bool InitInstance(const MainWindowFactory &createMainWindow = {});
    // Frees the language file; the texts are English again.
    void ExitInstance();

    const varnel::ProgramFolder &programFolder() const { return folder_; }
    const GramonSettings &settings() const { return settings_; }
    // The panel address changes at run time (autosearch).
    void setHardDir(int address) { settings_.HardDir = address; }
    // The settings as the configuration dialogs show them: those read at start with every
    // change written since. The program keeps running on `settings()` but for the passwords,
    // which the keypad uses at once, and the icon size, which the view takes once when first
    // shown.
    const GramonSettings &configuredSettings() const { return configured_; }
    void setConfiguredSettings(const GramonSettings &written);

    // The Language value as read at start ("" when missing or not usable).
    const QString &languageCode() const { return languageCode_; }
    const varnel::LanguageLibrary &languageLibrary() const { return *library_; }

    const ProtocolFunctions &protocol() const { return protocol_; }
    const QString &protocolName() const { return protocolName_; }
    ProtocolRoad road() const { return road_; }

    // The user passwords, checked against the verifiers read at start.
    bool isPassword1(const QString &text) const { return matchesProtected(settings_.Ps1, text); }
    bool isPassword2(const QString &text) const { return matchesProtected(settings_.Ps2, text); }

    // Panel texts are converted from the panel's Cyrillic set when the language is Russian.
    using PanelTextConverter = std::function<QString(const QString &)>;
    bool cyrillicConversion() const { return languageCode_ == QLatin1String("RUS"); }
    void setPanelTextConverter(PanelTextConverter converter) { converter_ = std::move(converter); }
    // `text` through the converter when the conversion is on and a converter is set.
    QString panelTextToAnsi(const QString &text) const;

    QWidget *mainWindow() const { return mainWindow_.get(); }

private:
    varnel::ProgramFolder folder_;
    ProtocolFunctions protocol_;
    GramonSettings settings_;
    GramonSettings configured_;
    QString languageCode_;
    std::unique_ptr<varnel::LanguageLibrary> library_;
    QString protocolName_;
    ProtocolRoad road_ = ProtocolRoad::None;
    PanelTextConverter converter_;
    std::unique_ptr<QWidget> mainWindow_;
};

} // namespace gramon
