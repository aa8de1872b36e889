// The editing grid's column kinds, checks and row writes, on the panel outputs of a template copy.
#include "EditorPrueba.h"

#include "Database.h"

#include <QSignalSpy>
#include <QTest>

using namespace setvane;
using namespace setvane::prueba;

namespace {

// Loads rows 0 to 2 of Locales through a ModeloRejilla with five columns, one of them naming a
// field that does not exist, and shows them in a RejillaEditor.
class RejillaTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Con_Evacuacion takes -1, 0 and 2 to show that any non-zero value counts as yes. Tipo 7
        // deliberately has no item in the choice column.
        ejecutar({QStringLiteral("UPDATE Locales SET Con_Evacuacion = -1, Tipo = 6 WHERE id = 0"),
                  QStringLiteral("UPDATE Locales SET Con_Evacuacion = 0, Tipo = 7 WHERE id = 1"),
                  QStringLiteral("UPDATE Locales SET Con_Evacuacion = 2, Tipo = 8 WHERE id = 2")});
        // The test's own connection name lets TearDown close exactly this connection.
        db_ = varnel::openExistingDatabase(copia(), QStringLiteral("prueba-rejilla"));
        modelo_ = std::make_unique<ModeloRejilla>(db_);
        Columna tipo = Columna::de(TipoColumna::Eleccion, QStringLiteral("Tipo"), 1069, 1500);
        tipo.valores = {{6, 1037, QStringLiteral("Relays")}, {8, 1036, QStringLiteral("Sounders")}};
        // A numeric column clamped to 1..100. boton adds a clickable area at the cell's right
        // edge.
        Columna esquema = Columna::numero(QStringLiteral("Esquema"), 1086, 900, RangoNumero{1, 100, 1});
        esquema.boton = true;
        const QList<Columna> columnas = {
            Columna::de(TipoColumna::Clave, QStringLiteral("Num"), 1085, 900),
            tipo,
            esquema,
            Columna::de(TipoColumna::SiNo, QStringLiteral("Con_Evacuacion"), 1092, 900),
            Columna::de(TipoColumna::Texto, QStringLiteral("NoSuchField"), 1067, 900),
        };
        // The filter's placeholder is bound to 2, so the rows with id up to 2 are loaded.
        ASSERT_TRUE(modelo_->cargar(QStringLiteral("Locales"), columnas, QStringLiteral("id <= ?"), {2},
                                    {QStringLiteral("id")}));
        rejilla_.setModelo(modelo_.get());
        rejilla_.resize(600, 300);
        rejilla_.show();
        // Events are processed so that the shown view has geometry for visualRect and mouse
        // clicks.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The view is detached before the model is destroyed. The fixture's handle is dropped
        // before the connection is closed by name.
        rejilla_.setModel(nullptr);
        modelo_.reset();
        db_ = QSqlDatabase();
        varnel::closeDatabase(QStringLiteral("prueba-rejilla"));
        EditorTest::TearDown();
    }
    // Turns a field name into the model's column index.
    int col(const char *campo) const { return modelo_->indiceCampo(QLatin1String(campo)); }
    QModelIndex celda(int fila, const char *campo) const { return modelo_->index(fila, col(campo)); }

    QSqlDatabase db_;
    std::unique_ptr<ModeloRejilla> modelo_;
    RejillaEditor rejilla_;
};

} // namespace

// NoSuchField yields no shown column, so four columns remain. A choice code without an item shows
// as its number. The key column cannot be edited.
TEST_F(RejillaTest, KindsShowTheirValuesAndAMissingFieldIsNoColumn)
{
    ASSERT_EQ(modelo_->rowCount(), 3);
    EXPECT_EQ(rejilla_.columnasMostradas(), (QList<int>{col("Num"), col("Tipo"), col("Esquema"), col("Con_Evacuacion")}));
    EXPECT_EQ(rejilla_.textoCelda(0, col("Tipo")), QStringLiteral("Relays"));
    EXPECT_EQ(rejilla_.textoCelda(1, col("Tipo")), QStringLiteral("7")) << "a code without an item";
    // Any non-zero value is ticked.
    EXPECT_EQ(celda(0, "Con_Evacuacion").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(celda(1, "Con_Evacuacion").data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(celda(2, "Con_Evacuacion").data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(rejilla_.textoCelda(0, col("Con_Evacuacion")), QStringLiteral("\u2713"));
    EXPECT_EQ(rejilla_.textoCelda(1, col("Con_Evacuacion")), QString());
    EXPECT_FALSE(modelo_->flags(celda(0, "Num")).testFlag(Qt::ItemIsEditable));
}

// Moving the current index from row 1 to row 0 writes row 1, whose "150" was clamped to 100 and
// whose tick was stored as 1. terminarEdicion writes the pending row 0, where "2.5" becomes 2
// because halves go to the even neighbour.
TEST_F(RejillaTest, YesNoStoresOneOrZeroAndNumbersStoreWholeNumbersInRange)
{
    EXPECT_TRUE(modelo_->setData(celda(1, "Con_Evacuacion"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(modelo_->setData(celda(1, "Esquema"), QStringLiteral("150"), Qt::EditRole));
    rejilla_.setCurrentIndex(celda(1, "Esquema"));
    rejilla_.setCurrentIndex(celda(0, "Esquema"));
    EXPECT_EQ(valor(QStringLiteral("SELECT Con_Evacuacion FROM Locales WHERE id = 1")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT Esquema FROM Locales WHERE id = 1")).toInt(), 100);
    EXPECT_TRUE(modelo_->setData(celda(0, "Con_Evacuacion"), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(modelo_->setData(celda(0, "Esquema"), QStringLiteral("2.5"), Qt::EditRole));
    EXPECT_TRUE(rejilla_.terminarEdicion());
    EXPECT_EQ(valor(QStringLiteral("SELECT Con_Evacuacion FROM Locales WHERE id = 0")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT Esquema FROM Locales WHERE id = 0")).toInt(), 2);
}

// The check gets each change by reference. Setting cancelar makes setData return false, emits one
// message request, keeps the old value 1 and leaves no pending edit. Changing nuevo replaces the
// stored value: 40 becomes 41. Entries put in fila are written with the row even for a field that
// is not a grid column, here Evento1. fila also shows the row's other values, here Tipo 8.
TEST_F(RejillaTest, TheCheckSeesOldAndNewValueAndMayCorrectCancelOrSetOtherCells)
{
    QList<CambioCelda> vistos;
    modelo_->setComprobacion([&](CambioCelda &c) {
        vistos << c;
        if (c.nuevo.toInt() == 13) {
            c.cancelar = true;
            c.mensaje = 1126;
        } else if (c.nuevo.toInt() == 40) {
            c.nuevo = 41;
            c.fila[QStringLiteral("Evento1")] = 999;
        }
    });
    QSignalSpy mensajes(modelo_.get(), &ModeloRejilla::mensajeSolicitado);
    EXPECT_FALSE(modelo_->setData(celda(2, "Esquema"), 13, Qt::EditRole));
    EXPECT_EQ(mensajes.count(), 1);
    EXPECT_EQ(celda(2, "Esquema").data().toInt(), 1);
    EXPECT_FALSE(modelo_->hayEdiciones());
    EXPECT_TRUE(modelo_->setData(celda(2, "Esquema"), QStringLiteral("40"), Qt::EditRole));
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[1].campo, QStringLiteral("Esquema"));
    EXPECT_EQ(vistos[1].anterior.toInt(), 1);
    EXPECT_EQ(vistos[1].nuevo.toInt(), 40);
    EXPECT_EQ(vistos[1].fila.value(QStringLiteral("Tipo")).toInt(), 8);
    EXPECT_TRUE(rejilla_.terminarEdicion());
    EXPECT_EQ(valor(QStringLiteral("SELECT Esquema FROM Locales WHERE id = 2")).toInt(), 41);
    EXPECT_EQ(valor(QStringLiteral("SELECT Evento1 FROM Locales WHERE id = 2")).toInt(), 999);
}

TEST_F(RejillaTest, TheCellButtonReportsItsRowAndColumn)
{
    QSignalSpy botones(&rejilla_, &RejillaEditor::botonCelda);
    const QRect r = rejilla_.visualRect(celda(1, "Esquema"));
    // Three pixels inside the right edge fall on the button. The signal carries row and column.
    QTest::mouseClick(rejilla_.viewport(), Qt::LeftButton, {}, QPoint(r.right() - 3, r.center().y()));
    ASSERT_EQ(botones.count(), 1);
    EXPECT_EQ(botones[0][0].toInt(), 1);
    EXPECT_EQ(botones[0][1].toInt(), col("Esquema"));
    QTest::mouseClick(rejilla_.viewport(), Qt::LeftButton, {}, QPoint(r.left() + 3, r.center().y()));
    EXPECT_EQ(botones.count(), 1) << "the rest of the cell is no button";
}

// The vertical header shows U+25B6 on the current row and U+270E once that row has an edit. After
// moving to another row, the edited row's mark is cleared.
TEST_F(RejillaTest, TheRowHeaderMarksTheCurrentAndTheEditedRow)
{
    rejilla_.setCurrentIndex(celda(1, "Esquema"));
    EXPECT_EQ(modelo_->headerData(1, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
    EXPECT_EQ(modelo_->headerData(0, Qt::Vertical).toString(), QString());
    modelo_->setData(celda(1, "Esquema"), 9);
    EXPECT_EQ(modelo_->headerData(1, Qt::Vertical).toString(), QStringLiteral("\u270E"));
    rejilla_.setCurrentIndex(celda(2, "Esquema"));
    EXPECT_EQ(modelo_->headerData(1, Qt::Vertical).toString(), QString());
    EXPECT_EQ(modelo_->headerData(2, Qt::Vertical).toString(), QStringLiteral("\u25B6"));
}
