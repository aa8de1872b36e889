#pragma once
// The program's settings: application "VARNEL", section "Vexa700" of the per-user settings
// store. Every value is stored as text and held while the program runs as a program-wide
// value of the same name.
#include <QSettings>
#include <QString>
#include <array>
#include <memory>
#include <optional>

namespace setvane {

inline constexpr char kAplicacion[] = "VARNEL";
inline constexpr char kSeccion[] = "Vexa700";
// What a missing value reads as; a stored "none" therefore also counts as missing.
inline constexpr char kFaltante[] = "none";

// The connection values (the interface language is Idioma() of StringTable.h).
struct Ajustes {
    qint16 Central = 0;
    qint16 Puerto = 0;
    bool TcpIp = false;
    QString Ip;
    quint16 IpPort = 0; // a TCP port, 0 when none is set
    QString Telefono;
    QString AT;
    bool Modem = false;
};

// The program-wide values.
Ajustes &ajustes();

// Whole-number conversion of a stored text: a number, rounded half to even, that fits a
// signed 16-bit integer; nothing otherwise.
std::optional<qint16> aEntero(const QString &texto);
// The same for a TCP port: a whole number of 0 to 65535 after rounding.
std::optional<quint16> aPuertoTcp(const QString &texto);
// True exactly when the text's numeric value is 1; nothing when it is no number.
std::optional<bool> aBooleano(const QString &texto);

// Reads the nine values in their fixed order and takes each in the same order: a missing one
// is written with its default, a present one converted by its rule; a text that does not
// convert leaves the held value as it was. Returns the language index read (or the current
// Idioma() when the stored text is no number); the caller decides what to show for it.
int leerAjustes(QSettings &store, Ajustes &valores);

// Writes the eight connection values ("TcpIp" and "Modem" as "1" or "0"), as each transfer does.
void guardarAjustesConexion(QSettings &store, const Ajustes &valores);
// Writes "Idioma" as decimal text.
void guardarIdioma(QSettings &store, int indice);

// The settings section of this program, opened for reading and writing.
std::unique_ptr<QSettings> abrirSeccion();

// The seven interface languages in the order of their menu entries.
struct IdiomaMenu {
    const char *entrada;  // objectName of the menu entry
    int textId;           // base id of its caption
    int codePage;         // Windows code page that shows the language's texts
    const char *qtLocale; // Qt's own catalogue for it; "" English
};
inline constexpr std::array<IdiomaMenu, 7> kIdiomas = {{
    {"Castellano", 1046, 1252, "es"},
    {"Ingles", 1047, 1252, ""},
    {"Italiano", 1048, 1252, "it"},
    {"Russian", 1191, 1251, "ru"},
    {"Czech", 1199, 1250, "cs"},
    {"Polish", 1210, 1250, "pl"},
    {"Danish", 1212, 1252, "da"},
}};

bool idiomaValido(int indice);
// The language whose texts are shown for a stored index: English for one outside the table.
int idiomaMostrado(int indice);
int codePageDeIdioma(int indice);
// Installs Qt's own texts (standard buttons, file and print dialogs) for the language shown.
void traducirQt(int indice);

} // namespace setvane
