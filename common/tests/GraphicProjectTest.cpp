/*
 * Tests GraphicProject against files that the GraphicFolder fixture builds in a temporary folder.
 * Each test opens a project for one Binding and works through its Dispositivos, Planos and
 * Simbolos recordsets. It then checks the outcome through a separate OtherConnection on the same
 * file, or by comparing the file's bytes. The tests cover the template's schema, the FileName
 * column upgrade and the projects it refuses, which columns each binding needs, id allocation,
 * find and move rules, partial updates, and deleting rows during a walk. The calls follow the
 * fixture's open helper: project database, then symbol library, then recordsets.
 */
#include "GraphicTestSupport.h"

#include "HostError.h"
#include "Lookups.h"

#include <QFile>

using namespace varnel;

namespace {

// One Dispositivos row to write. The defaulted members let a test give only id, plan and type, as
// in {first, 0, kAnalogueDevice}, which leaves the sub-plan, Central, Lazo, Direccion and Puerto
// at zero or false.
struct Device {
    qint32 id;
    qint32 plan;
    qint16 tipo;
    qint32 subPlan = 0;
    qint16 central = 0, lazo = 0, direccion = 0;
    bool puerto = false;
};

// Appends a row with addNew and sets every field of v plus a Denominacion built from the id, such
// as "device 41". It returns update's result so the caller can assert on it; the monitor's state
// and value columns are left unset.
bool add(DispositivosActivos &d, const Device &v)
{
    d.addNew();
    d.ID_Dispositivo = v.id;
    d.ID_Plano = v.plan;
    d.Tipo = v.tipo;
    d.ID_SubPlano = v.subPlan;
    d.Central = v.central;
    d.Lazo = v.lazo;
    d.Direccion = v.direccion;
    d.Puerto = v.puerto;
    d.Denominacion = QStringLiteral("device %1").arg(v.id);
    return d.update();
}

// Appends a Planos row whose Fondo comes from planDocumentName, the same scheme that gives the
// template's home plan "XX0.prt". It returns update's result.
bool addPlan(PlanoActivo &p, qint32 id, qint32 nivel)
{
    p.addNew();
    p.ID_Plano = id;
    p.Fondo = graphic::planDocumentName(id);
    p.Denominacion = QStringLiteral("plan %1").arg(id);
    p.Nivel = nivel;
    return p.update();
}

using fixtures::columnNames;

} // namespace

// The template must hold only these two tables with these columns in this order, no devices, and
// one home plan with id 0 at level 0.
TEST_F(GraphicFolder, TemplateHoldsTheTablesColumnsAndHomePlan)
{
    OtherConnection t(folder().file("gramon.bin"));
    // group_concat over a sorted subquery turns the table list into one string. The ordering makes
    // the comparison independent of the order in which the tables were created.
    EXPECT_EQ(t.one("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                    "ORDER BY name)").toString(),
              QString("Dispositivos,Planos"));
    EXPECT_EQ(columnNames(t.db, "Dispositivos"),
              QStringList({"ID_Dispositivo", "ID_Simbolo", "ID_Plano", "Tipo", "Central", "Lazo", "Direccion",
                           "Puerto", "X", "Y", "Denominacion", "DenominacionZona", "ID_SubPlano", "Estado",
                           "DenominacionPunto", "ValorAlarma", "ValorPreAlarma", "ValorPunto", "FileName"}));
    EXPECT_EQ(columnNames(t.db, "Planos"), QStringList({"ID_Plano", "Fondo", "Denominacion", "Nivel"}));
    EXPECT_EQ(t.one("SELECT count(*) FROM Dispositivos").toInt(), 0);
    EXPECT_EQ(t.one("SELECT count(*) FROM Planos").toInt(), 1);
    EXPECT_EQ(t.one("SELECT Fondo FROM Planos WHERE ID_Plano = 0").toString(), QString("XX0.prt"));
    EXPECT_EQ(t.one("SELECT Nivel FROM Planos WHERE ID_Plano = 0").toInt(), 0);
    // 16-bit columns refuse what a Long would hold; ids are unique.
    EXPECT_FALSE(t.exec("INSERT INTO Dispositivos (ID_Dispositivo, Central) VALUES (1, 40000)"));
    // Plan 0 already exists as the home plan counted above, so this insert must fail.
    EXPECT_FALSE(t.exec("INSERT INTO Planos (ID_Plano) VALUES (0)"));
}

TEST_F(GraphicFolder, FileNameUpgradeAddsTheColumnOnceAndSilently)
{
    const QString path = project();
    {
        // Dropping FileName makes this file look like an older project, and device 4 checks that
        // existing data survives the upgrade.
        OtherConnection old(path);
        ASSERT_TRUE(old.exec("ALTER TABLE Dispositivos DROP COLUMN FileName"));
        ASSERT_TRUE(old.exec("INSERT INTO Dispositivos (ID_Dispositivo, Denominacion) VALUES (4, 'kept')"));
    }
    auto schema = [&] {
        OtherConnection c(path);
        // The concatenated CREATE statements act as a fingerprint of the whole schema.
        return c.one("SELECT group_concat(sql, ';') FROM sqlite_master").toString();
    };
    // Three opens of the same file: the first must add the column and the next two must report it
    // present. The schema captured after the first open must not change, so a repeat open neither
    // re-adds nor rewrites anything.
    const SchemaUpgrade expected[] = {SchemaUpgrade::Added, SchemaUpgrade::AlreadyThere, SchemaUpgrade::AlreadyThere};
    QString after;
    for (const SchemaUpgrade e : expected) {
        GraphicProject p(Binding::Monitor, "upgrade");
        EXPECT_EQ(p.openProjectDatabase(path), e);
        if (e == SchemaUpgrade::Added)
            after = schema();
        else
            EXPECT_EQ(schema(), after);
        open(p, path);
        ASSERT_TRUE(FindDevice(*p.dispositivos(), 4));
        EXPECT_EQ(p.dispositivos()->Denominacion.value(), QString("kept"));
        // The column added to an existing row has no value and reads as an empty string.
        EXPECT_EQ(p.dispositivos()->FileName.value(), QString());
    }
    {
        OtherConnection c(path);
        // Exactly one FileName column after three opens.
        EXPECT_EQ(columnNames(c.db, "Dispositivos").count("FileName"), 1);
    }

    // A file without the table: the upgrade says nothing, the recordset's open reports it.
    const QString bare = dir.path() + "/bare.prj";
    {
        OtherConnection c(bare);
        ASSERT_TRUE(c.exec("CREATE TABLE Other (x INTEGER)"));
    }
    GraphicProject p(Binding::PlanEditor, "bare");
    // With no Dispositivos table the upgrade returns Failed instead of throwing. The error
    // surfaces from openRecordsets as TableNotFound, and both recordset pointers stay null
    // afterwards.
    EXPECT_EQ(p.openProjectDatabase(bare), SchemaUpgrade::Failed);
    p.openSymbolLibrary(graphic::symbolLibrary(folder(), "ENG"));
    try {
        p.openRecordsets();
        ADD_FAILURE() << "opened without Dispositivos";
    } catch (const HostError &e) {
        EXPECT_EQ(e.number(), HostError::TableNotFound);
    }
    EXPECT_EQ(p.dispositivos(), nullptr);
    EXPECT_EQ(p.planos(), nullptr);
}

// A project whose tables the recordsets would refuse is refused as it is: the upgrade writes
// nothing into it, for either program.
TEST_F(GraphicFolder, ARefusedProjectIsLeftAsItWas)
{
    // Each case damages a fresh project in a way that one binding's recordsets reject. FileName is
    // dropped first so that the upgrade would have something to write.
    const struct {
        const char *what;
        Binding binding;
        std::vector<const char *> damage;
    } cases[] = {
        {"editor, Dispositivos without Estado", Binding::PlanEditor, {"ALTER TABLE Dispositivos DROP COLUMN Estado"}},
        {"monitor, Dispositivos without ValorPunto", Binding::Monitor, {"ALTER TABLE Dispositivos DROP COLUMN ValorPunto"}},
        {"monitor, Planos without Nivel", Binding::Monitor, {"ALTER TABLE Planos DROP COLUMN Nivel"}},
        {"editor, no Planos", Binding::PlanEditor, {"DROP TABLE Planos"}},
        // Every column there, but no rowid for the read's tie-break order.
        {"monitor, Planos without rowid", Binding::Monitor,
         {"ALTER TABLE Planos RENAME TO Old",
          "CREATE TABLE Planos (ID_Plano INTEGER PRIMARY KEY, Fondo VARCHAR(255), Denominacion VARCHAR(255), "
          "Nivel INTEGER) WITHOUT ROWID",
          "INSERT INTO Planos SELECT ID_Plano, Fondo, Denominacion, Nivel FROM Old", "DROP TABLE Old"}},
    };
    int n = 0;
    for (const auto &c : cases) {
        // n gives each case its own project, Refused0, Refused1 and so on, so the damage from one
        // case never carries into the next.
        const QString path = project(QStringLiteral("Refused%1").arg(n++));
        {
            OtherConnection old(path);
            ASSERT_TRUE(old.exec("ALTER TABLE Dispositivos DROP COLUMN FileName")) << c.what;
            for (const char *statement : c.damage)
                ASSERT_TRUE(old.exec(statement)) << c.what << ": " << statement;
        }
        // The whole file is read before the open. A byte-for-byte match afterwards shows that the
        // upgrade wrote nothing, not even the FileName column.
        QFile before(path);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();
        {
            // The project is closed and destroyed inside this scope, before the file is read back.
            GraphicProject p(c.binding, "refused");
            EXPECT_EQ(p.openProjectDatabase(path), SchemaUpgrade::Failed) << c.what;
            p.openSymbolLibrary(graphic::symbolLibrary(folder(), "ENG"));
            EXPECT_THROW(p.openRecordsets(), HostError) << c.what;
            p.close();
        }
        QFile after(path);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes) << c.what;
    }
}

TEST_F(GraphicFolder, EachBindingNeedsOnlyItsOwnColumns)
{
    // A library without the editor's two last columns serves the monitor only.
    const QString library = folder().file("Objects/LibreriaObjetos_ENG.bdo");
    {
        OtherConnection c(library);
        // Puerto is dropped from the shared English library, which both projects below open
        // through the fixture.
        ASSERT_TRUE(c.exec("ALTER TABLE Simbolos DROP COLUMN Puerto"));
    }
    const QString path = project();
    GraphicProject monitor(Binding::Monitor, "monitor");
    EXPECT_NO_THROW(open(monitor, path));
    ASSERT_TRUE(FindSymbol(*monitor.simbolos(), 2));
    EXPECT_FALSE(monitor.simbolos()->BitmapNormal.value().isEmpty());

    GraphicProject editor(Binding::PlanEditor, "editor");
    try {
        open(editor, path);
        ADD_FAILURE() << "the editor opened a library without Puerto";
    } catch (const HostError &e) {
        // The editor's open fails with ItemNotFound, and simbolos stays null, so no half-bound set
        // is left behind.
        EXPECT_EQ(e.number(), HostError::ItemNotFound);
    }
    EXPECT_EQ(editor.simbolos(), nullptr);
}

TEST_F(GraphicFolder, DatabasesAreNeverCreated)
{
    GraphicProject p(Binding::Monitor, "missing");
    const QString missing = dir.path() + "/Projects/None/None.prj";
    // A missing project or library throws, and the checks below confirm that no file was created
    // and the project database is not reported open.
    EXPECT_THROW(p.openProjectDatabase(missing), HostError);
    EXPECT_THROW(p.openSymbolLibrary(dir.path() + "/Objects/LibreriaObjetos_FR.bdo"), HostError);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(QFile::exists(dir.path() + "/Objects/LibreriaObjetos_FR.bdo"));
    EXPECT_FALSE(p.projectDatabaseOpen());
}

TEST_F(GraphicFolder, NextIdsStartAfterTheLargestAndAreNotReused)
{
    const QString path = project();
    GraphicProject p(Binding::PlanEditor, "ids");
    open(p, path);
    // On a fresh project there are no devices, so the next device id is 0; the home plan 0 makes
    // the next plan id 1.
    EXPECT_EQ(p.nextDeviceId(), 0);
    EXPECT_EQ(p.nextPlanId(), 1);

    DispositivosActivos &d = *p.dispositivos();
    const qint32 first = p.takeNextDeviceId();
    ASSERT_TRUE(add(d, {first, 0, kAnalogueDevice}));
    ASSERT_TRUE(FindDevice(d, first));
    ASSERT_TRUE(d.deleteRow());
    EXPECT_EQ(d.recordCount(), 0);
    // takeNextDeviceId consumes the id: after 0 is taken and its row deleted, the next take gives
    // 1 even though the table is now empty.
    EXPECT_EQ(p.takeNextDeviceId(), 1);

    ASSERT_TRUE(add(d, {41, 0, kAnalogueDevice}));
    ASSERT_TRUE(add(d, {7, 0, kAnalogueDevice}));
    ASSERT_TRUE(addPlan(*p.planos(), 5, 1));
    p.close();
    EXPECT_FALSE(p.projectOpen());
    open(p, path);
    // After reopening with devices 41 and 7 and plan 5, the next ids are one past the largest: 42
    // and 6, whatever order the rows were written in.
    EXPECT_EQ(p.nextDeviceId(), 42);
    EXPECT_EQ(p.nextPlanId(), 6);
    EXPECT_EQ(p.planos()->ID_Plano.value(), 0); // the home plan is current after open
}

TEST_F(GraphicFolder, FindsMoveOnlyWhenTheyFind)
{
    const QString path = project();
    GraphicProject p(Binding::Monitor, "find");
    open(p, path);
    DispositivosActivos &d = *p.dispositivos();
    // Written in the order 3, 1, 2, 4. Devices 3 and 4 share Central 1, Lazo 1, Direccion 5;
    // device 1 differs by Direccion 7, and device 2 is on plan 1 with Central 2.
    for (const Device &v : {Device{3, 0, 1, 0, 1, 1, 5}, Device{1, 0, 1, 0, 1, 1, 7}, Device{2, 1, 1, 0, 2, 1, 5},
                            Device{4, 0, 1, 0, 1, 1, 5}})
        ASSERT_TRUE(add(d, v));
    ASSERT_TRUE(addPlan(*p.planos(), 1, 1));

    // Sorted by id whatever the order of the writes.
    QList<qint32> ids;
    for (d.moveFirst(); !d.isEOF(); d.moveNext())
        ids << d.ID_Dispositivo;
    EXPECT_EQ(ids, QList<qint32>({1, 2, 3, 4}));

    // find-next walks the matches in id order.
    ASSERT_TRUE(d.findFirst(DispositivosActivos::byAddress(1, 1, 5)));
    EXPECT_EQ(d.ID_Dispositivo.value(), 3);
    ASSERT_TRUE(d.findNext(DispositivosActivos::byAddress(1, 1, 5)));
    EXPECT_EQ(d.ID_Dispositivo.value(), 4);
    EXPECT_FALSE(d.findNext(DispositivosActivos::byAddress(1, 1, 5)));
    EXPECT_EQ(d.ID_Dispositivo.value(), 4);

    // A miss leaves each set on its row: same values, and move-next goes on from there.
    ASSERT_TRUE(FindDevice(d, 2));
    EXPECT_FALSE(FindDevice(d, 99));
    // No row here matches this filter. The set keeps device 2's values, and moveNext continues
    // from there to device 3.
    EXPECT_FALSE(d.findFirst(DispositivosActivos::byZoneModule(1, 1, 5)));
    EXPECT_EQ(d.ID_Dispositivo.value(), 2);
    EXPECT_EQ(d.Central.value(), 2);
    d.moveNext();
    EXPECT_EQ(d.ID_Dispositivo.value(), 3);

    PlanoActivo &pl = *p.planos();
    ASSERT_TRUE(FindPlan(pl, 1));
    EXPECT_FALSE(FindPlan(pl, 7));
    EXPECT_EQ(pl.ID_Plano.value(), 1);
    EXPECT_EQ(pl.Nivel.value(), 1);

    // The symbols come from the shipped library: id 5 exists and -3 does not.
    Simbolos &s = *p.simbolos();
    ASSERT_TRUE(FindSymbol(s, 5));
    const QString name = s.Denominacion;
    EXPECT_FALSE(FindSymbol(s, -3));
    EXPECT_EQ(s.ID_Simbolo.value(), 5);
    EXPECT_EQ(s.Denominacion.value(), name);
}

TEST_F(GraphicFolder, AddNewWritesOnlyWhatWasSetAndDeletedSymbolsStayFindable)
{
    const QString path = project();
    GraphicProject p(Binding::PlanEditor, "symbols");
    open(p, path);
    Simbolos &s = *p.simbolos();
    ASSERT_TRUE(FindSymbol(s, 3));
    const qint32 was = s.ID_Simbolo;

    // The symbol editor's New: Activo is not written.
    s.moveLast();
    // The new id is one past the ID_Simbolo of the last row. Symbol 3 is then made current so the
    // check after update can show the set returned to it.
    const qint32 id = s.ID_Simbolo + 1;
    ASSERT_TRUE(FindSymbol(s, 3));
    ASSERT_TRUE(s.addNew());
    s.ID_Simbolo = id;
    s.Tipo = kAnalogueDevice;
    s.Denominacion = "Beam detector";
    s.BitmapNormal = "defaultNO.ico";
    s.Puerto = false;
    ASSERT_TRUE(s.update()) << s.lastError().toStdString();
    EXPECT_EQ(s.ID_Simbolo.value(), was); // the set stays on the row it stood on
    ASSERT_TRUE(FindSymbol(s, id));
    // Activo was never set, yet after a re-find it reads true. The file stores -1 for Activo and 0
    // for Puerto false.
    EXPECT_TRUE(s.Activo.value());
    EXPECT_EQ(s.BitmapAlarma.value(), QString());
    {
        OtherConnection c(folder().file("Objects/LibreriaObjetos_ENG.bdo"));
        EXPECT_EQ(c.one("SELECT Activo FROM Simbolos WHERE ID_Simbolo = ?", {id}).toInt(), -1);
        EXPECT_EQ(c.one("SELECT Puerto FROM Simbolos WHERE ID_Simbolo = ?", {id}).toInt(), 0);
    }

    // Deleting a symbol clears Activo and keeps the row, so its devices still find it.
    ASSERT_TRUE(s.edit());
    s.Activo = false;
    ASSERT_TRUE(s.update());
    ASSERT_TRUE(s.requery());
    ASSERT_TRUE(FindSymbol(s, id));
    EXPECT_FALSE(s.Activo.value());
    EXPECT_EQ(s.Denominacion.value(), QString("Beam detector"));

    // Cancel-update drops an edit; an overlong text is refused and nothing is written.
    ASSERT_TRUE(s.edit());
    // 256 characters is refused by update. cancelUpdate then restores the stored text and sets
    // edit mode to None, so a further update has nothing to write and fails.
    s.Denominacion = QString(256, 'x');
    EXPECT_FALSE(s.update());
    s.cancelUpdate();
    EXPECT_EQ(s.Denominacion.value(), QString("Beam detector"));
    EXPECT_EQ(s.editMode(), Recordset::EditMode::None);
    EXPECT_FALSE(s.update()); // nothing pending
}

TEST_F(GraphicFolder, UpdatesWriteOnlySetColumnsOfTheRowTheyName)
{
    const QString path = project();
    GraphicProject editor(Binding::PlanEditor, "editor");
    open(editor, path);
    ASSERT_TRUE(add(*editor.dispositivos(), {1, 0, kAnalogueDevice, 0, 1, 1, 1}));
    ASSERT_TRUE(add(*editor.dispositivos(), {2, 0, kAnalogueDevice, 0, 1, 1, 2}));

    GraphicProject monitor(Binding::Monitor, "monitor");
    open(monitor, path);
    DispositivosActivos &m = *monitor.dispositivos();

    // Another program renames the device after the monitor read it.
    OtherConnection other(path);
    // The rename happens after the monitor read device 1. The check below shows that the monitor's
    // update wrote only Estado and ValorPunto and did not overwrite Denominacion with the stale
    // value it had read.
    ASSERT_TRUE(other.exec("UPDATE Dispositivos SET Denominacion = 'Hall' WHERE ID_Dispositivo = 1"));
    ASSERT_TRUE(FindDevice(m, 1));
    ASSERT_TRUE(m.edit());
    m.Estado = kStateAlarm;
    m.ValorPunto = 87;
    ASSERT_TRUE(m.update()) << m.lastError().toStdString();
    EXPECT_EQ(other.one("SELECT Denominacion FROM Dispositivos WHERE ID_Dispositivo = 1").toString(), QString("Hall"));
    EXPECT_EQ(other.one("SELECT Estado FROM Dispositivos WHERE ID_Dispositivo = 1").toInt(), kStateAlarm);
    EXPECT_EQ(other.one("SELECT ValorPunto FROM Dispositivos WHERE ID_Dispositivo = 1").toInt(), 87);

    // The editor does not bind the monitor's columns: it neither reads nor clears them.
    DispositivosActivos &e = *editor.dispositivos();
    ASSERT_TRUE(e.requery());
    ASSERT_TRUE(FindDevice(e, 1));
    // The file holds 87, but the editor reads 0 because its binding does not read ValorPunto.
    EXPECT_EQ(e.ValorPunto.value(), 0);
    ASSERT_TRUE(e.edit());
    e.X = 120;
    e.ValorPunto = 5; // not bound: not written
    ASSERT_TRUE(e.update());
    EXPECT_EQ(other.one("SELECT ValorPunto FROM Dispositivos WHERE ID_Dispositivo = 1").toInt(), 87);
    EXPECT_EQ(other.one("SELECT X FROM Dispositivos WHERE ID_Dispositivo = 1").toInt(), 120);

    // A row another program deleted is not written, and no other row is touched.
    ASSERT_TRUE(other.exec("DELETE FROM Dispositivos WHERE ID_Dispositivo = 2"));
    ASSERT_TRUE(FindDevice(m, 2));
    ASSERT_TRUE(m.edit());
    m.Estado = kStateFault;
    EXPECT_FALSE(m.update());
    EXPECT_FALSE(m.lastError().isEmpty());
    EXPECT_EQ(other.one("SELECT count(*) FROM Dispositivos WHERE Estado = 2").toInt(), 0);

    // The open resets every state in one go.
    ASSERT_TRUE(monitor.resetDeviceStates());
    EXPECT_EQ(other.one("SELECT count(*) FROM Dispositivos WHERE Estado <> 0").toInt(), 0);
    // The monitor's current row already shows kStateNormal, without a requery.
    ASSERT_TRUE(FindDevice(m, 1));
    EXPECT_EQ(m.Estado.value(), kStateNormal);
}

// All three devices are on plan 1 and are deleted during a findFirst/findNext walk. After each
// deleteRow no row is current and edit fails, yet findNext still reaches the next match. At the
// end the set is empty, so both EOF and BOF hold.
TEST_F(GraphicFolder, DeleteThenMoveNextReachesTheFollowingRow)
{
    const QString path = project();
    GraphicProject p(Binding::PlanEditor, "delete");
    open(p, path);
    DispositivosActivos &d = *p.dispositivos();
    for (qint32 id : {1, 2, 3})
        ASSERT_TRUE(add(d, {id, 1, kAnalogueDevice}));
    // Delete the devices of plan 1 while walking them, as a plan's deletion does.
    QList<qint32> deleted;
    for (bool found = d.findFirst(DispositivosActivos::byPlan(1)); found;
         found = d.findNext(DispositivosActivos::byPlan(1))) {
        deleted << d.ID_Dispositivo;
        ASSERT_TRUE(d.deleteRow());
        EXPECT_FALSE(d.hasCurrent());
        EXPECT_FALSE(d.edit());
    }
    EXPECT_EQ(deleted, QList<qint32>({1, 2, 3}));
    EXPECT_TRUE(d.isEOF());
    EXPECT_TRUE(d.isBOF()); // empty
}
