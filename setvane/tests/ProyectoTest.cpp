// The project commands through the main window: New, Open, Save, Delete and the probes.
#include "VentanaPrueba.h"
#include "ModalWatch.h"

#include "CopiaArchivo.h"
#include "Database.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace setvane;
using namespace setvane::prueba;

namespace {

// Names in a folder sorted by name, hidden files included and . and .. left out, so leftover
// journals and working copies show up in comparisons.
QStringList listado(const QString &carpeta)
{
    return QDir(carpeta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class ProyectoTest : public VentanaTest {
protected:
    // The template's bytes; a new project and its working copy are expected to equal them.
    QByteArray plantilla() const { return contenido(fixtures::templatePath()); }
    // The state a failed or refused command must leave unchanged.
    struct Estado {
        QString ruta;
        ArchivosProyecto archivos;
        bool saved, open, blocked;
        QString panel1;
        bool save, gen;
        // Of the project files only proyecto and copia are compared.
        bool operator==(const Estado &o) const
        {
            return ruta == o.ruta && archivos.proyecto == o.archivos.proyecto &&
                   archivos.copia == o.archivos.copia && saved == o.saved && open == o.open &&
                   blocked == o.blocked && panel1 == o.panel1 && save == o.save && gen == o.gen;
        }
    };
    // Opens a project from before the general events, "Viejo.vr7" in Config.
    QString abrirSinEventosGenerales()
    {
        // Config may not exist yet in a fresh program folder, hence the mkpath before writing.
        const QString viejo = config() + QStringLiteral("/Viejo.vr7");
        QDir().mkpath(config());
        EXPECT_TRUE(fixtures::makeProjectWithoutGeneralEvents(viejo));
        abrir(viejo);
        return viejo;
    }
    Estado estado() const
    {
        const ProjectStore &s = ventana_->store();
        // The store's path, files and flags, plus what the user sees: panel 1's text and whether
        // Save and GeneralEvents are enabled.
        return {s.RutaProyecto(), s.archivos(), s.isSaved(), s.isProjectOpen(), s.genEventsBlocked(),
                panel(1)->text(), accion("Save")->isEnabled(), accion("GeneralEvents")->isEnabled()};
    }
};

TEST_F(ProyectoTest, NewThroughItsDialogCreatesProjectAndWorkingCopyFromTheTemplate)
{
    Inicio &v = arrancar(true);
    QString titulo;
    int maximo = 0;
    // AlAbrirseModal runs the callback on the dialog that opens modally and records that one was
    // seen; the callback types a name with spaces at both ends and accepts.
    AlAbrirseModal dialogo([&](QWidget *w) {
        EXPECT_EQ(w->objectName(), QStringLiteral("NvoProyecto"));
        titulo = w->windowTitle();
        auto *nombre = w->findChild<QLineEdit *>(QStringLiteral("NomProyecto"));
        maximo = nombre->maxLength();
        QTest::keyClicks(nombre, QStringLiteral("  Edificio A  "));
        w->findChild<QPushButton *>(QStringLiteral("Aceptar"))->click();
    });
    accion("ArchNuevo")->trigger();
    ASSERT_TRUE(dialogo.visto());
    EXPECT_EQ(titulo, texto(1041, kEnglish));
    EXPECT_EQ(maximo, 45);

    // The typed spaces are trimmed: the project is "Edificio A.vr7" and its working copy "Edificio
    // A.tmp".
    const QString proyecto = config() + QStringLiteral("/Edificio A.vr7");
    const QString copia = config() + QStringLiteral("/Edificio A.tmp");
    EXPECT_EQ(listado(config()), (QStringList{QStringLiteral("Edificio A.tmp"), QStringLiteral("Edificio A.vr7")}));
    EXPECT_EQ(contenido(proyecto), plantilla());
    EXPECT_EQ(contenido(copia), plantilla());
    EXPECT_EQ(v.store().NombreProyecto(), QStringLiteral("Edificio A"));
    // The store works on the copy, while panel 1 shows the project file.
    EXPECT_EQ(v.store().RutaProyecto(), copia);
    EXPECT_EQ(panel(1)->text(), proyecto);
    EXPECT_TRUE(v.isSaved());
    EXPECT_TRUE(v.store().isProjectOpen());
    EXPECT_FALSE(v.genEventsBlocked());
    // Every project command named in these two loops must be enabled once a project is open.
    for (const char *n : {"Save", "Delete", "ZonasTextos", "Lazo5", "GeneralEvents", "ComRecibir"})
        EXPECT_TRUE(accion(n)->isEnabled()) << n;
    for (const char *n : {"save", "gen_events", "pccent"})
        EXPECT_TRUE(boton(n)->isEnabled()) << n;
}

TEST_F(ProyectoTest, NameBoxTakesFortyFiveCharactersAndTheCloseBoxCancels)
{
    arrancar(true);
    // 46 characters against a limit of 45: only the first 45 reach the file name.
    const QString largo(46, QLatin1Char('n'));
    AlAbrirseModal lleno([&](QWidget *w) {
        QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("NomProyecto")), largo);
        w->findChild<QPushButton *>(QStringLiteral("Aceptar"))->click();
    });
    accion("ArchNuevo")->trigger();
    EXPECT_TRUE(QFileInfo::exists(config() + QLatin1Char('/') + largo.left(45) + QStringLiteral(".vr7")));

    const QStringList antes = listado(config());
    AlAbrirseModal cerrado([&](QWidget *w) {
        QTest::keyClicks(w->findChild<QLineEdit *>(QStringLiteral("NomProyecto")), QStringLiteral("Otro"));
        // Closing the dialog through its close box counts as a cancel, so no file appears.
        w->close();
    });
    accion("ArchNuevo")->trigger();
    EXPECT_TRUE(cerrado.visto());
    EXPECT_EQ(listado(config()), antes);
    EXPECT_TRUE(ventana_->store().NombreProyecto().isEmpty());
}

TEST_F(ProyectoTest, NewRefusesNamesThatLeaveTheConfigFolderOrReplaceAProject)
{
    arrancar();
    // The open project, with an edit, must survive every refused name byte for byte.
    const QString abierto = proyectoAbierto(QStringLiteral("Existente"));
    ASSERT_TRUE(fixtures::execute(abierto, {QStringLiteral("UPDATE Zonas SET txtzona='KEEP' WHERE Zona=2")}));
    const QByteArray original = contenido(abierto);
    const Estado antes = estado();
    const QStringList archivosAntes = listado(config());
    // The temporary root is listed too, to catch names such as "../fuera" that would create a file
    // above Config.
    const QStringList fueraAntes = listado(tmp_.path());

    // Control characters at either end are part of the name too: only spaces are trimmed.
    const char *const nombres[] = {"../fuera", "a/b", "a\\b", ".", "..", "tab\there", "nl\nx", "bell\x07",
                                   "\tlead", "trail\n", "\r", "  ..  ", " ../x ", "Existente", " Existente "};
    for (const char *n : nombres) {
        SCOPED_TRACE(n);
        guion_.mensajes.clear();
        // Each name is queued for the name dialog; every one must be refused with
        // kStrNoSePuedeCrear.
        guion_.nombres << QString::fromLatin1(n);
        accion("ArchNuevo")->trigger();
        EXPECT_EQ(guion_.mensajes, QList<int>{kStrNoSePuedeCrear});
        EXPECT_EQ(listado(config()), archivosAntes);
        EXPECT_EQ(listado(tmp_.path()), fueraAntes);
        EXPECT_TRUE(estado() == antes);
    }
    EXPECT_EQ(contenido(abierto), original);
}

TEST_F(ProyectoTest, NewCancelledOrUnconfirmedChangesNothing)
{
    Inicio &v = arrancar();
    proyectoAbierto();
    // Unsaved, so New must first ask the unsaved-changes question.
    v.setSaved(false);
    const Estado antes = estado();
    const QStringList archivos = listado(config());

    guion_.perdida << false; // Cancel at question 1195: the dialog is not even shown
    guion_.nombres << QStringLiteral("Uno");
    accion("ArchNuevo")->trigger();
    // dialogosNombre counts how often the name dialog was shown.
    EXPECT_EQ(guion_.dialogosNombre, 0);

    guion_.perdida << true; // OK, then the name dialog cancelled
    guion_.nombres.clear();
    accion("ArchNuevo")->trigger();
    EXPECT_EQ(guion_.dialogosNombre, 1);

    EXPECT_TRUE(estado() == antes);
    EXPECT_EQ(listado(config()), archivos);
    EXPECT_TRUE(guion_.mensajes.isEmpty());
}

TEST_F(ProyectoTest, FailedCopiesInNewLeaveThePreviousProjectAsItWas)
{
    arrancar();
    proyectoAbierto();
    const Estado antes = estado();

    // The working copy cannot be written: the project file made a moment ago goes again.
    ASSERT_TRUE(QDir().mkpath(config() + QStringLiteral("/Bloqueado.tmp")));
    // The test expects the project file just made to be removed again and the previous project to
    // stay open.
    guion_.nombres << QStringLiteral("Bloqueado");
    accion("ArchNuevo")->trigger();
    EXPECT_EQ(guion_.mensajes, QList<int>{kStrNoSePuedeCrear});
    EXPECT_FALSE(QFileInfo::exists(config() + QStringLiteral("/Bloqueado.vr7")));
    EXPECT_TRUE(estado() == antes);

    // No template.
    guion_.mensajes.clear();
    // Norix700.BIN in the program folder is the template; without it New fails and leaves no
    // project file.
    ASSERT_TRUE(QFile::remove(programa_ + QStringLiteral("/Norix700.BIN")));
    guion_.nombres << QStringLiteral("SinPlantilla");
    accion("ArchNuevo")->trigger();
    EXPECT_EQ(guion_.mensajes, QList<int>{kStrNoSePuedeCrear});
    EXPECT_FALSE(QFileInfo::exists(config() + QStringLiteral("/SinPlantilla.vr7")));
    EXPECT_TRUE(estado() == antes);
}

TEST_F(ProyectoTest, NewOverAnOpenProjectWithoutGeneralEventsUnblocksThem)
{
    Inicio &v = arrancar();
    const QString viejo = abrirSinEventosGenerales();
    ASSERT_TRUE(v.genEventsBlocked());
    ASSERT_FALSE(accion("GeneralEvents")->isEnabled());
    guion_.nombres << QStringLiteral("Nuevo");
    accion("ArchNuevo")->trigger();
    EXPECT_FALSE(v.genEventsBlocked());
    EXPECT_TRUE(accion("GeneralEvents")->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(viejo)); // New replaces the open project without touching it
}

TEST_F(ProyectoTest, OpenThroughTheFileDialogCopiesToAWorkingCopyBesideTheFile)
{
    Inicio &v = arrancar(true);
    // A folder outside Config, with a space in its name, so the working copy must go beside the
    // chosen file.
    const QString otro = tmp_.filePath(QStringLiteral("otra carpeta"));
    QDir().mkpath(otro);
    const QString proyecto = otro + QStringLiteral("/Planta.vr7");
    ASSERT_TRUE(fixtures::copyTemplate(proyecto));
    // The edit makes this project differ from the template, so the copy comparison shows the copy
    // came from this file.
    ASSERT_TRUE(fixtures::execute(proyecto, {QStringLiteral("UPDATE Zonas SET txtzona='PLANTA' WHERE Zona=1")}));

    QString titulo, carpeta;
    QStringList filtros;
    AlAbrirseModal dialogo([&](QWidget *w) {
        auto *fd = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(fd, nullptr);
        EXPECT_EQ(fd->objectName(), QStringLiteral("CommonDialog1"));
        titulo = fd->windowTitle();
        carpeta = fd->directory().absolutePath();
        filtros = fd->nameFilters();
        // typeFileName enters the path in the dialog, which is then accepted through QDialog
        // directly.
        varnel::test::typeFileName(fd, proyecto);
        static_cast<QDialog *>(fd)->accept();
    });
    accion("ArchAbrir")->trigger();
    ASSERT_TRUE(dialogo.visto());
    EXPECT_EQ(titulo, texto(1025, kEnglish));
    // The dialog opens in the Config folder even though the project lies elsewhere.
    EXPECT_EQ(carpeta, config());
    EXPECT_EQ(filtros, QStringList{QStringLiteral("Configuration Files (*.vr7)")});

    const QString copia = otro + QStringLiteral("/Planta.tmp");
    EXPECT_EQ(contenido(copia), contenido(proyecto));
    EXPECT_EQ(v.store().RutaProyecto(), copia);
    EXPECT_EQ(panel(1)->text(), proyecto);
    EXPECT_TRUE(v.store().isProjectOpen());
    EXPECT_TRUE(v.isSaved());
    EXPECT_FALSE(v.genEventsBlocked());
    EXPECT_TRUE(accion("GeneralEvents")->isEnabled());
    EXPECT_TRUE(accion("Delete")->isEnabled());
}

TEST_F(ProyectoTest, OpenRefusesWhatIsNoProjectSilentlyAndProbesTheOpenOne)
{
    Inicio &v = arrancar();
    const QString viejo = abrirSinEventosGenerales();
    ASSERT_TRUE(v.genEventsBlocked());

    const QString sinExtension = config() + QStringLiteral("/datos.bin");
    const QString enMedio = config() + QStringLiteral("/x.vr7.bak");
    const QString carpeta = config() + QStringLiteral("/carpeta.vr7");
    ASSERT_TRUE(fixtures::copyTemplate(sinExtension));
    ASSERT_TRUE(fixtures::copyTemplate(enMedio));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QStringList archivos = listado(config());
    // Wrong extension, .vr7 not last, a folder with a .vr7 name and a missing file: each is
    // refused without a message and leaves the open project in place.
    for (const QString &ruta : {sinExtension, enMedio, carpeta, config() + QStringLiteral("/falta.vr7")}) {
        SCOPED_TRACE(qPrintable(ruta));
        // The probe runs again on the open project: a flag set by someone else is corrected.
        v.setGenEventsBlocked(false);
        const Estado antes = estado();
        abrir(ruta);
        EXPECT_EQ(listado(config()), archivos);
        EXPECT_TRUE(guion_.mensajes.isEmpty());
        // Viejo has no general events, so the repeated probe sets the flag again.
        EXPECT_TRUE(v.genEventsBlocked());
        EXPECT_EQ(v.store().RutaProyecto(), antes.ruta);
        EXPECT_EQ(v.store().archivos().proyecto, viejo);
    }

    // Cancelling the dialog ends the command before the probe.
    v.setGenEventsBlocked(false);
    accion("ArchAbrir")->trigger();
    EXPECT_FALSE(v.genEventsBlocked());
}

TEST_F(ProyectoTest, OpenWithUnsavedChangesAsksFirst)
{
    Inicio &v = arrancar();
    proyectoAbierto();
    // carpetasAbrir lists the folder each open dialog was shown in; cleared so only this test's
    // dialogs count.
    guion_.carpetasAbrir.clear();
    v.setSaved(false);
    guion_.perdida << false;
    accion("ArchAbrir")->trigger();
    // Cancel at the unsaved question ends Open before its dialog.
    EXPECT_TRUE(guion_.carpetasAbrir.isEmpty());
    guion_.perdida << true;
    accion("ArchAbrir")->trigger();
    EXPECT_EQ(guion_.carpetasAbrir, QStringList{config()});
}

TEST_F(ProyectoTest, FailedCopyInOpenLeavesTheOpenProject)
{
    arrancar();
    proyectoAbierto();
    const Estado antes = estado();
    const QString otro = config() + QStringLiteral("/Otro.vr7");
    ASSERT_TRUE(fixtures::copyTemplate(otro));
    // A folder holding the name Otro.tmp makes the working copy impossible; Open gives up without
    // a message and the open project untouched.
    ASSERT_TRUE(QDir().mkpath(config() + QStringLiteral("/Otro.tmp")));
    abrir(otro);
    EXPECT_TRUE(estado() == antes);
    EXPECT_TRUE(guion_.mensajes.isEmpty());
}

TEST_F(ProyectoTest, SaveCopiesTheWorkingCopyOverTheProjectFile)
{
    Inicio &v = arrancar();
    const QString proyecto = proyectoAbierto();
    const QString copia = v.store().RutaProyecto();
    // Unchanged: copies all the same (the project file was damaged behind our back).
    ASSERT_TRUE(fixtures::execute(proyecto, {QStringLiteral("UPDATE Zonas SET txtzona='STALE' WHERE Zona=3")}));
    accion("Save")->trigger();
    // Save copies even when the project is marked saved, so the stale edit in the project file is
    // overwritten.
    EXPECT_EQ(contenido(proyecto), contenido(copia));

    ASSERT_TRUE(fixtures::execute(copia, {QStringLiteral("UPDATE Zonas SET txtzona='SAVED' WHERE Zona=3")}));
    v.setSaved(false);
    // An editor's connection to the working copy is closed before the copy.
    QSqlDatabase editor = varnel::openExistingDatabase(copia, QStringLiteral("prueba-editor"));
    boton("save")->trigger();
    // The save must have closed this connection before it copied.
    EXPECT_FALSE(editor.isOpen());
    // The handle is dropped before closeDatabase is called with the connection's name, so no copy
    // of it is left.
    editor = QSqlDatabase();
    varnel::closeDatabase(QStringLiteral("prueba-editor"));
    EXPECT_EQ(contenido(proyecto), contenido(copia));
    EXPECT_TRUE(v.isSaved());
    // Only the project and its copy: a save leaves no temporary or journal file behind.
    EXPECT_EQ(listado(config()), (QStringList{QStringLiteral("Obra.tmp"), QStringLiteral("Obra.vr7")}));
}

TEST_F(ProyectoTest, FailedSaveSaysSoAndKeepsTheProjectUnsaved)
{
    Inicio &v = arrancar();
    const QString proyecto = proyectoAbierto();
    const QByteArray original = contenido(proyecto);
    v.setSaved(false);
    // Without its working copy the save has nothing to copy and must fail.
    ASSERT_TRUE(QFile::remove(v.store().RutaProyecto()));
    accion("Save")->trigger();
    EXPECT_EQ(guion_.mensajes, QList<int>{kStrNoSePuedeCrear});
    EXPECT_FALSE(v.isSaved());
    EXPECT_EQ(contenido(proyecto), original);
    // The project file is untouched and nothing is recreated beside it.
    EXPECT_EQ(listado(config()), QStringList{QStringLiteral("Obra.vr7")});
}

TEST_F(ProyectoTest, UpperCaseExtensionIsSavedAndDeletedAsTheFileThatWasOpened)
{
    Inicio &v = arrancar();
    QDir().mkpath(config());
    const QString mayusculas = config() + QStringLiteral("/Torre.VR7");
    const QString minusculas = config() + QStringLiteral("/Torre.vr7");
    ASSERT_TRUE(fixtures::copyTemplate(mayusculas));
    // Two projects differ only in the case of their extension; the lower-case one holds a
    // different edit and must not be touched.
    ASSERT_TRUE(fixtures::copyTemplate(minusculas));
    ASSERT_TRUE(fixtures::execute(minusculas, {QStringLiteral("UPDATE Zonas SET txtzona='OTHER' WHERE Zona=1")}));
    const QByteArray otro = contenido(minusculas);
    abrir(mayusculas);
    ASSERT_TRUE(v.store().isProjectOpen());
    const QString copia = config() + QStringLiteral("/Torre.tmp");
    EXPECT_EQ(v.store().RutaProyecto(), copia);

    ASSERT_TRUE(fixtures::execute(copia, {QStringLiteral("UPDATE Zonas SET txtzona='UPPER' WHERE Zona=1")}));
    v.setSaved(false);
    accion("Save")->trigger();
    EXPECT_EQ(contenido(mayusculas), contenido(copia));
    EXPECT_EQ(contenido(minusculas), otro);

    guion_.borrado << true;
    accion("Delete")->trigger();
    // Delete removes Torre.VR7 and Torre.tmp, leaving only the lower-case file.
    EXPECT_EQ(listado(config()), QStringList{QStringLiteral("Torre.vr7")});
}

TEST_F(ProyectoTest, DeleteRemovesBothFilesOnlyWhenConfirmed)
{
    Inicio &v = arrancar(true);
    // Open through the real dialogs is covered elsewhere; here the delete question is real.
    const QString proyecto = config() + QStringLiteral("/Borrable.vr7");
    QDir().mkpath(config());
    ASSERT_TRUE(fixtures::copyTemplate(proyecto));
    AlAbrirseModal abrirDialogo([&](QWidget *w) {
        auto *fd = qobject_cast<QFileDialog *>(w);
        varnel::test::typeFileName(fd, proyecto);
        static_cast<QDialog *>(fd)->accept();
    });
    accion("ArchAbrir")->trigger();
    ASSERT_TRUE(v.store().isProjectOpen());

    QMessageBox::StandardButton porDefecto = QMessageBox::NoButton;
    AlAbrirseModal no([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        // Reads which standard button is the box's default; the test expects No.
        porDefecto = box->standardButton(box->defaultButton());
        EXPECT_EQ(box->text(), texto(1197, kEnglish));
        box->button(QMessageBox::No)->click();
    });
    accion("Delete")->trigger();
    EXPECT_EQ(porDefecto, QMessageBox::No);
    EXPECT_EQ(listado(config()), (QStringList{QStringLiteral("Borrable.tmp"), QStringLiteral("Borrable.vr7")}));
    EXPECT_TRUE(v.store().isProjectOpen());

    v.setSaved(false); // nothing is asked about unsaved changes on the way
    AlAbrirseModal si([&](QWidget *w) { qobject_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
    accion("Delete")->trigger();
    // Yes removes both the project file and its working copy, leaving Config empty.
    EXPECT_TRUE(listado(config()).isEmpty());
    EXPECT_FALSE(v.store().isProjectOpen());
    EXPECT_TRUE(v.isSaved());
    // With nothing open the project commands are disabled, panel 1 is empty and the path falls
    // back to Config with a trailing slash, while the window stays shown.
    EXPECT_FALSE(accion("Delete")->isEnabled());
    EXPECT_FALSE(accion("Save")->isEnabled());
    EXPECT_FALSE(accion("Lazo1")->isEnabled());
    EXPECT_TRUE(panel(1)->text().isEmpty());
    EXPECT_EQ(v.store().RutaProyecto(), config() + QLatin1Char('/'));
    EXPECT_TRUE(v.isVisible());
}

TEST_F(ProyectoTest, ProbesReadTheWorkingCopy)
{
    struct Caso {
        const char *nombre;
        std::function<bool(const QString &)> hacer;
        qint16 version;
        bool bloqueado;
    };
    // Builds a maker that copies the template and then runs the given SQL on the copy.
    auto con = [](QStringList sentencias) {
        return [sentencias](const QString &r) { return fixtures::copyTemplate(r) && fixtures::execute(r, sentencias); };
    };
    // Each row gives a maker, the version GetDBVersion should return and whether general events
    // should be blocked. The version is accepted as text '2' or integer 3, and -1 is expected for
    // anything but a whole number within qint16: '70000' is above 32767. An empty GeneralEvents
    // table blocks like a missing one.
    const Caso casos[] = {
        {"template", fixtures::copyTemplate, 1, false},
        {"without general events", fixtures::makeProjectWithoutGeneralEvents, 1, true},
        {"without version", fixtures::makeProjectWithoutVersion, -1, false},
        {"empty general events", con({QStringLiteral("DELETE FROM GeneralEvents")}), 1, true},
        {"version 2", con({QStringLiteral("UPDATE DB_Properties SET Value='2' WHERE Name='DB_VERSION'")}), 2, false},
        {"version as a number", con({QStringLiteral("UPDATE DB_Properties SET Value=3 WHERE Name='DB_VERSION'")}), 3, false},
        {"version not whole", con({QStringLiteral("UPDATE DB_Properties SET Value='1.5' WHERE Name='DB_VERSION'")}), -1, false},
        {"version text", con({QStringLiteral("UPDATE DB_Properties SET Value='one' WHERE Name='DB_VERSION'")}), -1, false},
        {"version too big", con({QStringLiteral("UPDATE DB_Properties SET Value='70000' WHERE Name='DB_VERSION'")}), -1, false},
        {"version empty", con({QStringLiteral("UPDATE DB_Properties SET Value='' WHERE Name='DB_VERSION'")}), -1, false},
        {"no version row", con({QStringLiteral("DELETE FROM DB_Properties")}), -1, false},
    };
    Inicio &v = arrancar();
    QDir().mkpath(config());
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The case name becomes the file name, so each case gets its own project in Config.
        const QString ruta = config() + QLatin1Char('/') + QLatin1String(c.nombre) + QStringLiteral(".vr7");
        ASSERT_TRUE(c.hacer(ruta));
        abrir(ruta);
        ASSERT_EQ(v.store().archivos().proyecto, ruta);
        EXPECT_EQ(v.GetDBVersion(), c.version);
        EXPECT_EQ(v.genEventsBlocked(), c.bloqueado);
        EXPECT_EQ(accion("GeneralEvents")->isEnabled(), !c.bloqueado);
        EXPECT_EQ(boton("gen_events")->isEnabled(), !c.bloqueado); // the menu entry's own action
        // Every probe must close its database connection; none may remain afterwards.
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), 0) << "probe left a connection open";
    }
    // A working copy that is no database (Open takes no such file, but the copy may be
    // damaged afterwards): the probes fail, and a refused Open probes it again.
    {
        // Overwrites the working copy of the last project opened with 4096 bytes that form no
        // database.
        QFile f(v.store().RutaProyecto());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(QByteArray(4096, 'x')), 4096);
    }
    // The test expects -1 and a blocked flag from the probes rerun by this refused Open, with no
    // connection left.
    abrir(config() + QStringLiteral("/no es proyecto.txt"));
    EXPECT_EQ(v.GetDBVersion(), -1);
    EXPECT_TRUE(v.genEventsBlocked());
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), 0);
    // No project open: the working copy path is the Config folder, which is no database.
    ventana_.reset();
    arrancar();
    EXPECT_EQ(ventana_->GetDBVersion(), -1);
}

TEST(CopiaArchivo, NewOnlyCopyNeverReplacesAndReplaceIsWhole)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
    QFile fa(a);
    ASSERT_TRUE(fa.open(QIODevice::WriteOnly));
    fa.write(QByteArray(200000, 'a'));
    fa.close();
    QFile fb(b);
    ASSERT_TRUE(fb.open(QIODevice::WriteOnly));
    fb.write("old");
    fb.close();
    // SoloNuevo refuses an existing target and leaves "old" in it; Reemplazar then replaces the
    // 200000 bytes whole.
    EXPECT_FALSE(copiarArchivo(a, b, Destino::SoloNuevo));
    EXPECT_EQ(contenido(b), QByteArray("old"));
    EXPECT_TRUE(copiarArchivo(a, b, Destino::Reemplazar));
    EXPECT_EQ(contenido(b), contenido(a));
    const QString c = dir.filePath(QStringLiteral("c"));
    EXPECT_TRUE(copiarArchivo(a, c, Destino::SoloNuevo));
    EXPECT_EQ(contenido(c), contenido(a));
    // A missing source fails and leaves the target as it was.
    EXPECT_FALSE(copiarArchivo(dir.filePath(QStringLiteral("missing")), c, Destino::Reemplazar));
    EXPECT_EQ(contenido(c), contenido(a));
    // No temporary files are left beside the targets.
    EXPECT_EQ(listado(dir.path()), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}

namespace {

// A rollback journal as a crash in the middle of a large write leaves it beside a database:
// taken while a transaction that has already spilled pages to the file is still open.
QByteArray diarioCaliente(const QString &carpeta)
{
    const QString base = carpeta + QStringLiteral("/caida.db");
    // An empty result when the template cannot be copied; the caller's size check then fails.
    if (!fixtures::copyTemplate(base))
        return {};
    QByteArray diario;
    {
        QSqlDatabase db = varnel::openExistingDatabase(base, QStringLiteral("prueba-caida"));
        QSqlQuery q(db);
        // A one-page cache pushes the update's changed pages out to the file during the
        // transaction, so the journal is read before ROLLBACK ends it.
        q.exec(QStringLiteral("PRAGMA cache_size=1"));
        q.exec(QStringLiteral("BEGIN"));
        q.exec(QStringLiteral("UPDATE Maniobras SET Tiempo=Tiempo+7"));
        diario = contenido(base + QStringLiteral("-journal"));
        q.exec(QStringLiteral("ROLLBACK"));
    }
    // The connection is closed by name after its QSqlDatabase handle has gone out of scope.
    varnel::closeDatabase(QStringLiteral("prueba-caida"));
    QFile::remove(base);
    return diario;
}

} // namespace

TEST_F(ProyectoTest, AJournalLeftBesideTheWorkingCopyIsNotPlayedIntoTheFreshCopy)
{
    Inicio &v = arrancar();
    QDir().mkpath(config());
    const QByteArray diario = diarioCaliente(tmp_.path());
    // Guards against an empty or near-empty capture, which would leave the test proving nothing.
    ASSERT_GT(diario.size(), 512);
    const QString proyecto = config() + QStringLiteral("/Obra.vr7");
    ASSERT_TRUE(fixtures::copyTemplate(proyecto));
    // The saved project differs from the template, so pages replayed from the journal would show
    // as a mismatch.
    ASSERT_TRUE(fixtures::execute(proyecto, {QStringLiteral("UPDATE Maniobras SET Tiempo=30")}));
    const QByteArray guardado = contenido(proyecto);

    // The program died while a transfer wrote the working copy; the project is opened again.
    QFile j(config() + QStringLiteral("/Obra.tmp-journal"));
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write(diario);
    j.close();
    // A stale working copy from the template sits beside the journal, as a crash would leave it.
    ASSERT_TRUE(fixtures::copyTemplate(config() + QStringLiteral("/Obra.tmp")));
    abrir(proyecto);
    ASSERT_TRUE(v.store().isProjectOpen());
    EXPECT_EQ(v.GetDBVersion(), 1);
    // The working copy must equal the saved project byte for byte, and the stale journal must be
    // gone.
    EXPECT_EQ(contenido(v.store().RutaProyecto()), guardado);
    EXPECT_FALSE(QFileInfo::exists(config() + QStringLiteral("/Obra.tmp-journal")));
}

TEST(CopiaArchivo, LeftoverJournalsOfTheTargetGoAndOneThatCannotGoStopsTheCopy)
{
    struct Caso {
        const char *nombre;
        Destino modo;
        const char *sufijo;
        bool carpeta; // a journal that cannot be removed
        bool copia;
    };
    // A removable -journal, -wal or -shm file is cleared and the copy goes ahead; one made a
    // non-empty folder stays and the copy fails.
    const Caso casos[] = {
        {"replace, journal", Destino::Reemplazar, "-journal", false, true},
        {"replace, wal", Destino::Reemplazar, "-wal", false, true},
        {"replace, shm", Destino::Reemplazar, "-shm", false, true},
        {"new, journal", Destino::SoloNuevo, "-journal", false, true},
        {"replace, stuck journal", Destino::Reemplazar, "-journal", true, false},
        {"new, stuck wal", Destino::SoloNuevo, "-wal", true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
        QFile fa(a);
        ASSERT_TRUE(fa.open(QIODevice::WriteOnly));
        fa.write("new");
        fa.close();
        // Only Reemplazar cases get an existing target to overwrite.
        if (c.modo == Destino::Reemplazar) {
            QFile fb(b);
            ASSERT_TRUE(fb.open(QIODevice::WriteOnly));
            fb.write("old");
        }
        const QString diario = b + QLatin1String(c.sufijo);
        if (c.carpeta) {
            ASSERT_TRUE(QDir().mkpath(diario + QStringLiteral("/dentro")));
        } else {
            QFile fj(diario);
            ASSERT_TRUE(fj.open(QIODevice::WriteOnly));
            fj.write(QByteArray(1024, 'j'));
        }
        EXPECT_EQ(copiarArchivo(a, b, c.modo), c.copia);
        EXPECT_EQ(QFileInfo::exists(diario), !c.copia);
        // When the copy fails the target keeps "old" under Reemplazar; under SoloNuevo it was
        // never created, and the test expects contenido to give "<unreadable>" for it.
        const QByteArray esperado = c.copia ? QByteArray("new")
                                  : c.modo == Destino::Reemplazar ? QByteArray("old")
                                                                  : QByteArray("<unreadable>");
        EXPECT_EQ(contenido(b), esperado);
    }
}

TEST_F(ProyectoTest, SaveThatCannotReplaceTheProjectFileSaysSoAndChangesNothing)
{
    struct Caso {
        const char *nombre;
        std::function<bool(const QString &proyecto)> estorbar;
    };
    const Caso casos[] = {
        // A journal beside the project file that cannot be cleared away.
        {"stuck journal", [](const QString &p) { return QDir().mkpath(p + QStringLiteral("-journal/x")); }},
        // The project file's name is taken by a folder.
        {"folder in its place",
         [](const QString &p) { return QFile::remove(p) && QDir().mkpath(p + QStringLiteral("/x")); }},
    };
    Inicio &v = arrancar();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Each case opens its own project, named after the case.
        const QString proyecto = proyectoAbierto(QString::fromLatin1(c.nombre));
        ASSERT_TRUE(fixtures::execute(v.store().RutaProyecto(),
                                      {QStringLiteral("UPDATE Zonas SET txtzona='EDIT' WHERE Zona=4")}));
        v.setSaved(false);
        // The obstacle comes after the edit, so Save has a changed working copy to write but
        // cannot reach the project file.
        ASSERT_TRUE(c.estorbar(proyecto));
        const QByteArray antes = contenido(proyecto);
        const QStringList archivos = listado(config());
        guion_.mensajes.clear();
        accion("Save")->trigger();
        EXPECT_EQ(guion_.mensajes, QList<int>{kStrNoSePuedeCrear});
        EXPECT_FALSE(v.isSaved());
        EXPECT_EQ(contenido(proyecto), antes);
        // No file is added or removed in Config by the failed attempt.
        EXPECT_EQ(listado(config()), archivos);
    }
}

TEST_F(ProyectoTest, OpenTakesOnlyASoundProjectAndSaysSoOtherwise)
{
    Inicio &v = arrancar();
    const QString viejo = abrirSinEventosGenerales();
    ASSERT_TRUE(v.store().isProjectOpen());
    v.setSaved(false);
    // Nine OK answers, enough for every unsaved-changes question the opens below ask.
    guion_.perdida = QList<bool>(9, true);
    const QByteArray plantilla = this->plantilla();
    QByteArray azar(8192, 0);
    // A fixed seed gives the same bytes on every run.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(azar.data()), azar.size() / 4);

    struct Caso {
        const char *nombre;
        QByteArray bytes;          // the file, when it is not made from the template
        QStringList sentencias;    // run on a copy of the template otherwise
    };
    // Raw bytes that are no project (empty, half the template, random, CSV text) and template
    // copies altered by a dropped table, an added trigger or an added view; each must be refused.
    const Caso casos[] = {
        {"empty", QByteArray(), {}},
        {"truncated", plantilla.left(plantilla.size() / 2), {}},
        {"random bytes", azar, {}},
        {"text", QByteArray("Zona;Texto\n1;Planta baja\n"), {}},
        {"no Elementos", QByteArray(), {"DROP TABLE Elementos"}},
        {"a trigger", QByteArray(), {"CREATE TRIGGER borrar AFTER UPDATE ON Zonas BEGIN DELETE FROM Elementos; END"}},
        {"a view", QByteArray(), {"CREATE VIEW Vista AS SELECT * FROM Zonas"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = config() + QStringLiteral("/Ajeno.vr7");
        // The same path is reused, so any earlier file is removed first.
        QFile::remove(ruta);
        if (c.sentencias.isEmpty()) {
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        } else {
            ASSERT_TRUE(fixtures::copyTemplate(ruta));
            ASSERT_TRUE(fixtures::execute(ruta, c.sentencias));
        }
        const QByteArray archivo = contenido(ruta);
        const Estado antes = estado();
        guion_.mensajes.clear();
        abrir(ruta);
        // Unlike a file with the wrong name, a .vr7 file that is no sound project is reported with
        // kStrNoEsProyecto.
        EXPECT_EQ(guion_.mensajes, QList<int>{kStrNoEsProyecto});
        EXPECT_TRUE(estado() == antes);
        EXPECT_FALSE(v.isSaved()); // the open project keeps its flags
        // No working copy is made for a refused file.
        EXPECT_FALSE(QFileInfo::exists(config() + QStringLiteral("/Ajeno.tmp")));
        EXPECT_EQ(contenido(ruta), archivo); // looked at, never changed
    }
    // Pins the English text of that message.
    EXPECT_EQ(texto(kStrNoEsProyecto, kEnglish), QStringLiteral("The file is not a configuration project"));

    // Projects from before the general events and before the schema version open as ever.
    guion_.mensajes.clear();
    // Both old formats open, each getting its working copy at Antiguo.tmp and the saved flag, with
    // no message shown.
    for (const auto &hacer : {&fixtures::makeProjectWithoutGeneralEvents, &fixtures::makeProjectWithoutVersion}) {
        const QString ruta = config() + QStringLiteral("/Antiguo.vr7");
        ASSERT_TRUE(hacer(ruta));
        abrir(ruta);
        EXPECT_EQ(v.store().RutaProyecto(), config() + QStringLiteral("/Antiguo.tmp"));
        EXPECT_TRUE(v.isSaved());
    }
    EXPECT_TRUE(guion_.mensajes.isEmpty());
}
