// A whole project, edited in every section, sent to the panel simulator and received
// into a second copy of the template.
#include "SeccionesFixture.h"
#include "TiposElemento.h"

using namespace secciones;

namespace {
// The tables compared after the round trip. Each is ordered by its key, so the row lists compare
// position by position. The edits below touch the first six; DB_Properties is only compared.
const QStringList kTablas = {
    QStringLiteral("SELECT * FROM Elementos ORDER BY Lazo, Direccion"),
    QStringLiteral("SELECT * FROM Zonas ORDER BY Zona"),
    QStringLiteral("SELECT * FROM GeneralEvents ORDER BY EvNum"),
    QStringLiteral("SELECT * FROM Locales ORDER BY id"),
    QStringLiteral("SELECT * FROM Maniobras ORDER BY Maniobra, Zona"),
    QStringLiteral("SELECT * FROM Ev_Logicos ORDER BY Ev_logico"),
    QStringLiteral("SELECT * FROM DB_Properties ORDER BY Name"),
};

// Values a user could give, different in every row and from the template's. A detector
// has no second event, manoeuvre or output flags; a module's action byte carries its
// evacuation and virtual output flags in bits 0 and 1.
const QStringList kEdiciones = {
    QStringLiteral("UPDATE Elementos SET TxtPunto = printf('L%d D%-16d', Lazo, Direccion), "
                   "Zona = Direccion % 100 + 1, Evento = 3 * Direccion + Lazo"),
    QStringLiteral("UPDATE Elementos SET Tipo = 10 * (Direccion % 4), Pre_alarma = Direccion % 200, "
                   "Alarma = (2 * Direccion + Lazo) % 256, Accion = (2 * Direccion) % 256 WHERE Direccion < 128"),
    QStringLiteral("UPDATE Elementos SET Tipo = 40 + 10 * (Direccion % 9), Evento2 = Direccion + 1000 + Lazo, "
                   "Esquema = Direccion % 100 + 1, Con_Evacuacion = Direccion % 2, "
                   "SalidaVirtual = (Direccion / 2) % 2, Accion = (4 * Direccion) % 256 + Direccion % 4 "
                   "WHERE Direccion >= 128"),
    QStringLiteral("UPDATE Zonas SET txtzona = printf('Zona %-8d planta', Zona)"),
    QStringLiteral("UPDATE Zonas SET txtzona = 'Cocina ñ º ª é      ' WHERE Zona = 7"),
    QStringLiteral("UPDATE GeneralEvents SET Value = 100 * EvNum + 7"),
    QStringLiteral("UPDATE Locales SET Esquema = id + 3, Evento1 = 10 * id + 1, Evento2 = 999 - id, "
                   "Con_Evacuacion = id % 2, Modo_Inicial_Normal = (id + 1) % 2"),
    QStringLiteral("UPDATE Maniobras SET Modo = (Maniobra + Zona) % 9, Tiempo = 10 * ((Maniobra * Zona) % 61)"),
    QStringLiteral("UPDATE Ev_Logicos SET Condicion = Ev_logico % 3, "
                   "TxtCondicion = CASE Ev_logico % 3 WHEN 0 THEN '----' WHEN 1 THEN 'OR' ELSE 'AND' END, "
                   "Evento1 = Ev_logico, Evento2 = Ev_logico + 1, Evento3 = Ev_logico + 2, Evento4 = 300, "
                   "Evento5 = 400, Evento6 = 500, Evento7 = 600, Evento8 = 700, Evento9 = 800, "
                   "Evento10 = 999 - Ev_logico, Delay = 10 * Ev_logico, Nuevo_evento = 500 + Ev_logico, "
                   "Evento_cancelacion = 900 + Ev_logico"),
};
} // namespace

using Proyecto = Secciones;

TEST_F(Proyecto, WholeProjectSentAndReceivedGivesTheSameRows)
{
    // Every row of the first six tables gets a value unlike the template's, so a match at the end
    // can't just be the template coming back.
    ejecutar(kEdiciones);
    // Gives each element the type text that TiposElemento::Tabla lists for its Tipo code. A row
    // whose Tipo matches no entry keeps its text.
    for (const TiposElemento::TipoElemento &t : TiposElemento::Tabla())
        ejecutar(QStringLiteral("UPDATE Elementos SET TxtTipo = ? WHERE Tipo = ?"),
                 {QString::fromLatin1(t.nombre), int(t.tipo)});
    // Confirms each edited table now differs from the template file.
    const QString plantilla = varnel::fixtures::templatePath();
    for (const QString &t : kTablas.mid(0, 6))
        EXPECT_NE(filas(t), secciones::filas(plantilla, t)) << t.toStdString();

    // The order of the configuration program's send.
    ASSERT_TRUE(conf.CargarZonas());
    // Zones, panel outputs, five loops, manoeuvres, logic events and then general events, in the
    // order the configuration program sends them.
    ASSERT_TRUE(conf.CargarLocales());
    // Loops 0 to 4, one call each.
    for (short lazo = 0; lazo < 5; ++lazo)
        ASSERT_TRUE(conf.CargarLazos(lazo));
    ASSERT_TRUE(conf.CargarManiobras());
    ASSERT_TRUE(conf.CargarEvLogicos());
    ASSERT_TRUE(conf.SetGeneralEvents());

    // The fixture's database is what was sent. Its rows are what the received copy must match.
    const QString enviado = database;
    const QString recibido = dir.path() + QStringLiteral("/received.tmp");
    // A fresh template copy takes the receive, so every value in it must come from the panel.
    ASSERT_TRUE(varnel::fixtures::copyTemplate(recibido));
    // The link is closed around the change of database, then reopened on the fresh copy.
    conf.setConfOpen(false);
    conf.setDataBase(recibido);
    conf.setConfOpen(true);
    ASSERT_TRUE(conf.DescargaZonas());
    ASSERT_TRUE(conf.DescargaLocales());
    // The receive takes the sections in the same order as the send.
    for (short lazo = 0; lazo < 5; ++lazo)
        ASSERT_TRUE(conf.DescargaLazos(lazo));
    ASSERT_TRUE(conf.DescargaManiobras());
    ASSERT_TRUE(conf.DescargaEvLogicos());
    ASSERT_TRUE(conf.GetGeneralEvents());
    // Closes the link before both files are read through the test's own connections.
    conf.setConfOpen(false);

    // All seven tables must be equal row for row, DB_Properties included.
    for (const QString &t : kTablas)
        EXPECT_EQ(secciones::filas(recibido, t), secciones::filas(enviado, t)) << t.toStdString();
}
