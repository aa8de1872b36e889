/*
 * Loads the active rows of a catalogue's FirmwareFiles table, ordered by language, into a language
 * list and a matching list of image names per model. nombre looks up one name; modelos gives the
 * model titles. On any failure both lists are left empty.
 */
#include "Catalogo.h"

#include "Database.h"
#include "HostError.h"
#include "Textos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace flashor {

bool Catalogo::cargar(const QString &archivo)
{
    idiomas_.clear();
    nombres_.clear();
    const QString conexion = QStringLiteral("flashor-catalogue-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    try {
        QSqlDatabase db = varnel::openReadOnlyDatabase(archivo, conexion);
        QSqlQuery q(db);
        // Fields by position: 0 language, 2 to 4 the images of the three models.
        if (q.exec(QStringLiteral("SELECT * FROM FirmwareFiles WHERE active <> 0 ORDER BY language")) &&
            q.record().count() >= 2 + kModelos) {
            ok = true;
            while (q.next()) {
                idiomas_.append(q.value(0).toString());
                QStringList fila;
                for (int m = 0; m < kModelos; ++m)
                    fila.append(q.value(2 + m).isNull() ? QString() : q.value(2 + m).toString());
                nombres_.append(fila);
            }
            // A query that stopped on an error rather than at its end fails the load.
            ok = !q.lastError().isValid();
        }
    } catch (const varnel::HostError &) {
        ok = false;
    }
    // Closed whether the load worked, failed or threw.
    varnel::closeDatabase(conexion);
    if (!ok) {
        idiomas_.clear();
        nombres_.clear();
    }
    return ok;
}

QString Catalogo::nombre(int idioma, int modelo) const
{
    // Either index out of range gives an empty name, as a null field does.
    if (idioma < 0 || idioma >= nombres_.size() || modelo < 0 || modelo >= kModelos)
        return {};
    return nombres_[idioma][modelo];
}

QStringList Catalogo::modelos()
{
    return {texto(1044), texto(1045), texto(1047)};
}

} // namespace flashor
