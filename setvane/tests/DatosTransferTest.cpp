// What the transfer window does to the project file between the control's sections: the
// threshold recomputation and the filling of short texts.
#include "DatosTransfer.h"
#include "ProjectFixtures.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

using namespace setvane;

namespace {

// Each test gets a fresh temporary folder that holds a copy of the project template at ruta_.
// QTemporaryDir removes the folder, copy included, when the fixture is destroyed.
class DatosTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs without a
        // template copy to work on.
        ASSERT_TRUE(dir_.isValid());
        ruta_ = dir_.filePath(QStringLiteral("Obra.tmp"));
        ASSERT_TRUE(varnel::fixtures::copyTemplate(ruta_));
    }
    void ejecutar(const QStringList &sentencias)
    {
        // On failure the batch is printed joined by ';', so the statement that broke can be seen.
        ASSERT_TRUE(varnel::fixtures::execute(ruta_, sentencias)) << sentencias.join(u';').toStdString();
    }
    // The row's values joined by "|" (NULL as "NULL").
    std::string fila(const QString &sql)
    {
        // Each call uses a new unique connection name, so it can never collide with a connection
        // left registered by an earlier call.
        const QString nombre = QUuid::createUuid().toString();
        QStringList valores;
        {
            // db and q live in this inner scope so that both are gone before removeDatabase runs;
            // Qt warns when a connection is removed while still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
            db.setDatabaseName(ruta_);
            EXPECT_TRUE(db.open());
            QSqlQuery q(db);
            // Only the first row is read. A failed query or an empty result is reported here, and
            // the loop below then adds nothing, so the function returns an empty string.
            EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
            // isValid stops the loop from reading columns when no row was reached.
            for (int i = 0; q.isValid() && i < q.record().count(); ++i)
                valores << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        }
        QSqlDatabase::removeDatabase(nombre);
        return valores.join(QLatin1Char('|')).toStdString();
    }

    QTemporaryDir dir_;
    QString ruta_;
};

// Lazo and Direccion are filled by two arg calls in turn: kUmbrales.arg(2).arg(9) selects loop 2,
// address 9.
const QString kUmbrales = QStringLiteral(
    "SELECT PrealarmRange, AlarmRange, ConvertedPrealarm, ConvertedAlarm, ConvertedPrealarmRange, ConvertedAlarmRange "
    "FROM Elementos WHERE Lazo = %1 AND Direccion = %2");

} // namespace

TEST_F(DatosTransfer, RecomputationSetsTheRangesOfEachDetectorTypeAndLeavesTheRest)
{
    // All six range columns of every element are first set to the markers 'old' and 1, so any row
    // the recomputation skips still shows them afterwards.
    ejecutar({
        QStringLiteral("UPDATE Elementos SET PrealarmRange = 'old', AlarmRange = 'old', ConvertedPrealarm = 1, "
                       "ConvertedAlarm = 1, ConvertedPrealarmRange = 'old', ConvertedAlarmRange = 'old'"),
        QStringLiteral("UPDATE Elementos SET Tipo = 10, Pre_alarma = 30, Alarma = 50 WHERE Lazo = 1 AND Direccion = 1"),
        QStringLiteral("UPDATE Elementos SET Tipo = 20, Pre_alarma = 40, Alarma = 120 WHERE Lazo = 2 AND Direccion = 9"),
        QStringLiteral("UPDATE Elementos SET Tipo = 30, Pre_alarma = 0, Alarma = 60 WHERE Lazo = 5 AND Direccion = 125"),
        QStringLiteral("UPDATE Elementos SET Tipo = 50, Pre_alarma = 3, Alarma = 4 WHERE Lazo = 3 AND Direccion = 7"),
        // Both thresholds 0, or beyond the detector addresses: untouched.
        QStringLiteral("UPDATE Elementos SET Tipo = 10, Pre_alarma = 0, Alarma = 0 WHERE Lazo = 1 AND Direccion = 2"),
        QStringLiteral("UPDATE Elementos SET Tipo = 10, Pre_alarma = 30, Alarma = 50 WHERE Lazo = 1 AND Direccion = 126"),
        // A threshold that is no number leaves only what needs it.
        QStringLiteral("UPDATE Elementos SET Tipo = 10, Pre_alarma = 'abc', Alarma = 50 WHERE Lazo = 4 AND Direccion = 3"),
    });
    ASSERT_TRUE(recalcularUmbrales(ruta_));
    // Each expected string lists the six columns in kUmbrales's order, separated by '|', with the
    // range columns written as three values joined by '<'.
    EXPECT_EQ(fila(kUmbrales.arg(1).arg(1)), "55<60<64|60<70<70|70|90|95<100<104|100<110<110");
    EXPECT_EQ(fila(kUmbrales.arg(2).arg(9)), "29<31<44|30<39<45|112|250|90<94<120|92<110<122");
    EXPECT_EQ(fila(kUmbrales.arg(5).arg(125)), "45<45<54|55<55<55|0|120|90<90<108|110<110<110");
    EXPECT_EQ(fila(kUmbrales.arg(3).arg(7)), "255<255<255|255<255<255|250|250|250<250<250|250<250<250");
    // Both thresholds at 0 keep the markers, and so does address 126, which lies beyond the
    // detector addresses.
    EXPECT_EQ(fila(kUmbrales.arg(1).arg(2)), "old|old|1|1|old|old");
    EXPECT_EQ(fila(kUmbrales.arg(1).arg(126)), "old|old|1|1|old|old");
    // Pre_alarma 'abc' leaves only ConvertedPrealarm at its marker 1. The other five columns equal
    // those of the Tipo 10 row at 1/1, which also has Alarma 50.
    EXPECT_EQ(fila(kUmbrales.arg(4).arg(3)), "55<60<64|60<70<70|1|90|95<100<104|100<110<110");
}

TEST_F(DatosTransfer, RecomputationWithoutTheColumnsChangesNothing)
{
    // The copy is replaced by the fixture's version-less project. Recomputation must still report
    // success there but write nothing.
    ASSERT_TRUE(varnel::fixtures::makeProjectWithoutVersion(ruta_));
    ejecutar({QStringLiteral("UPDATE Elementos SET Tipo = 10, Pre_alarma = 30, Alarma = 50")});
    // group_concat folds Tipo, Pre_alarma and Alarma of all rows into one string, which serves as
    // a fingerprint to compare before and after.
    const std::string antes = fila(QStringLiteral("SELECT group_concat(Tipo || Pre_alarma || Alarma) FROM Elementos"));
    EXPECT_TRUE(recalcularUmbrales(ruta_));
    EXPECT_EQ(fila(QStringLiteral("SELECT group_concat(Tipo || Pre_alarma || Alarma) FROM Elementos")), antes);
    // A file that does not exist makes recalcularUmbrales return false, unlike a file that merely
    // lacks the columns.
    EXPECT_FALSE(recalcularUmbrales(dir_.filePath(QStringLiteral("missing.tmp"))));
}

TEST_F(DatosTransfer, ShortTextsArePaddedToTwentyBlanksAndLongerOnesKept)
{
    // A project file that allows empty texts.
    ejecutar({QStringLiteral("CREATE TABLE Z2 (Zona INTEGER PRIMARY KEY, txtzona TEXT)"),
              QStringLiteral("INSERT INTO Z2 SELECT * FROM Zonas"), QStringLiteral("DROP TABLE Zonas"),
              QStringLiteral("ALTER TABLE Z2 RENAME TO Zonas"),
              QStringLiteral("UPDATE Zonas SET txtzona = NULL WHERE Zona = 1"),
              QStringLiteral("UPDATE Zonas SET txtzona = '' WHERE Zona = 2"),
              QStringLiteral("UPDATE Zonas SET txtzona = ' Б ' WHERE Zona = 3"),
              QStringLiteral("UPDATE Zonas SET txtzona = 'exactly twenty chars' WHERE Zona = 4"),
              QStringLiteral("UPDATE Zonas SET txtzona = 'more than twenty characters' WHERE Zona = 5"),
              QStringLiteral("UPDATE Elementos SET TxtPunto = 'P' || Direccion WHERE Lazo = 2")});
    // Zone texts are padded first. The point text 'P1' stays unpadded until RellenarTextosPuntos
    // runs, which shows that each function touches only its own table.
    ASSERT_TRUE(RellenarTextosZonas(ruta_));
    // A NULL text and an empty text both become twenty blanks.
    EXPECT_EQ(fila(QStringLiteral("SELECT txtzona FROM Zonas WHERE Zona = 1")), std::string(20, ' '));
    EXPECT_EQ(fila(QStringLiteral("SELECT txtzona FROM Zonas WHERE Zona = 2")), std::string(20, ' '));
    // Padding counts characters, not bytes: ' Б ' is three characters and gets 17 blanks, even
    // though Б takes two bytes in UTF-8.
    EXPECT_EQ(fila(QStringLiteral("SELECT txtzona FROM Zonas WHERE Zona = 3")), " Б " + std::string(17, ' '));
    // Texts of exactly twenty characters, or longer, are kept as they are; nothing is cut.
    EXPECT_EQ(fila(QStringLiteral("SELECT txtzona FROM Zonas WHERE Zona = 4")), "exactly twenty chars");
    EXPECT_EQ(fila(QStringLiteral("SELECT txtzona FROM Zonas WHERE Zona = 5")), "more than twenty characters");
    EXPECT_EQ(fila(QStringLiteral("SELECT TxtPunto FROM Elementos WHERE Lazo = 2 AND Direccion = 1")), "P1");
    ASSERT_TRUE(RellenarTextosPuntos(ruta_));
    EXPECT_EQ(fila(QStringLiteral("SELECT TxtPunto FROM Elementos WHERE Lazo = 2 AND Direccion = 1")),
              "P1" + std::string(18, ' '));
    // Every element's TxtPunto ends up exactly 20 characters long, so none in the template is
    // longer than twenty.
    EXPECT_EQ(fila(QStringLiteral("SELECT COUNT(*) FROM Elementos WHERE length(TxtPunto) <> 20")), "0");
}

TEST_F(DatosTransfer, ABusyDatabaseIsWaitedFor)
{
    // Every zone gets a one-character text, so all 100 rows need padding and the final count shows
    // whether any was skipped.
    ejecutar({QStringLiteral("UPDATE Zonas SET txtzona = 'x'")});
    // However late the other thread gets to its commit, the wait outlasts it; only a lock that
    // is never released runs it out.
    const int espera = esperaOcupadoTmpData();
    setEsperaOcupadoTmpData(60000);
    const auto restaurar = qScopeGuard([espera] { setEsperaOcupadoTmpData(espera); });
    // Another connection holds a write lock for a while, on a thread of its own.
    QSemaphore bloqueada;
    QThread *otra = QThread::create([this, &bloqueada] {
        const QString nombre = QStringLiteral("otra");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
            db.setDatabaseName(ruta_);
            db.open();
            // BEGIN IMMEDIATE takes the write lock at once instead of at the first write.
            QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
            QSqlQuery(db).exec(QStringLiteral("UPDATE Zonas SET txtzona = 'y' WHERE Zona = 100"));
            bloqueada.release();
            // The lock is held for 150 ms before the commit, far less than the 60000 ms wait set
            // above.
            QThread::msleep(150);
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
        }
        // The connection is removed on the thread that made it, after db has gone out of scope.
        QSqlDatabase::removeDatabase(nombre);
    });
    otra->start();
    bloqueada.acquire(); // the lock is taken
    // This call can succeed only by waiting out the other connection's lock.
    EXPECT_TRUE(RellenarTextosZonas(ruta_));
    // A thread from QThread::create has no parent, so it is joined here and then deleted by hand.
    otra->wait();
    delete otra;
    // Zone 100, written 'y' by the other connection, is among the 100 padded rows, which shows
    // that the padding ran after that commit.
    EXPECT_EQ(fila(QStringLiteral("SELECT COUNT(*) FROM Zonas WHERE length(txtzona) = 20")), "100");
}
