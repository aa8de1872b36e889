/*
 * Implements the manoeuvre window. It reads a manoeuvre's zone rows from the Maniobras table,
 * merges them into runs with agruparTramos, shows one run per list line, and fills the edit boxes
 * from the chosen line. The Modificar button corrects the boxes, writes the mode and time to every
 * row in the zone range with one UPDATE, and reads the list again. cargar must run first: it opens
 * the connection, translates the form and sets the manoeuvre number that every query selects by.
 */
#include "SalManiobras.h"

#include "ImpresionRejilla.h"
#include "ModeloRejilla.h"
#include "Numero.h"
#include "ProjectStore.h"
#include "StringTable.h"
#include "TraducirFormulario.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStyleOptionGroupBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace setvane {

namespace {

// The line's four texts as a string list, drawn in columns by DelegadoLineas; the item's own text
// joins them with tabs.
constexpr int kRolCeldas = Qt::UserRole + 1; // the line's four texts
constexpr int kRolTramo = Qt::UserRole + 2;  // its index among the runs

// Draws a line's first zone, last zone, mode and time in columns under the heading of the
// frame around the list: the zones under the heading's first title, the mode and the time
// where the second and third titles begin.
class DelegadoLineas : public QStyledItemDelegate {
public:
    DelegadoLineas(QGroupBox *marco, QListWidget *lista) : QStyledItemDelegate(lista), marco_(marco), lista_(lista) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // The style draws background, selection and focus without any text; the four texts are
        // then drawn at the column edges.
        o.text.clear();
        const QWidget *w = option.widget;
        QStyle *estilo = w ? w->style() : lista_->style();
        estilo->drawControl(QStyle::CE_ItemViewItem, &o, p, w);

        const QStringList celdas = index.data(kRolCeldas).toStringList();
        const QList<int> x = columnas();
        p->save();
        p->setPen(o.palette.color(o.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled,
                                  o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        for (int i = 0; i < celdas.size() && i < x.size(); ++i) {
            // Each text ends 4 pixels before the next column's edge; the last text runs to the
            // item's right edge.
            const int derecha = i + 1 < x.size() ? x[i + 1] - 4 : option.rect.right();
            const QRect r(x[i], option.rect.top(), qMax(0, derecha - x[i]), option.rect.height());
            p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, celdas[i]);
        }
        p->restore();
    }

private:
    // Left edges of the four columns, in the list's viewport.
    QList<int> columnas() const
    {
        const QString titulo = marco_->title();
        // A title is a run of words split by single spaces, and two or more blanks separate
        // titles. "Zones  Mode  Time" thus gives three titles, starting at characters 0, 7 and 13.
        static const QRegularExpression separacion(QStringLiteral("\\S+(?: \\S+)*"));
        QList<qsizetype> inicios;
        QStringList titulos;
        for (auto it = separacion.globalMatch(titulo); it.hasNext();) {
            const auto m = it.next();
            inicios << m.capturedStart();
            titulos << m.captured();
        }
        const int ancho = lista_->viewport()->width();
        // With fewer than three titles, the edges are fixed shares of the list's width: 400 pixels
        // give 4, 48, 100 and 320.
        if (inicios.size() < 3)
            return {4, ancho * 12 / 100, ancho * 25 / 100, ancho * 80 / 100};
        QStyleOptionGroupBox opcion;
        opcion.initFrom(marco_);
        opcion.text = titulo;
        opcion.textAlignment = marco_->alignment();
        opcion.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        opcion.lineWidth = 1;
        const QRect etiqueta = marco_->style()->subControlRect(QStyle::CC_GroupBox, &opcion, QStyle::SC_GroupBoxLabel, marco_);
        // The label rectangle is in the frame's coordinates. Mapping its left edge into the list's
        // viewport makes text widths measured from it land under the heading.
        const int origen = lista_->viewport()->mapFrom(marco_, etiqueta.topLeft()).x();
        const QFontMetrics fm(marco_->font());
        auto en = [&](qsizetype k) { return origen + fm.horizontalAdvance(titulo.left(k)); };
        const int zonas = qMax(2, en(inicios[0]));
        // The last-zone column starts halfway into the first title, but at least four digits'
        // width after the first zone. With a title 60 pixels wide and "0000" measuring 28, it
        // starts 30 pixels after the first zone.
        const int mitad = zonas + qMax(fm.horizontalAdvance(titulos[0]) / 2, fm.horizontalAdvance(QStringLiteral("0000")));
        return {zonas, mitad, en(inicios[1]), en(inicios[2])};
    }

    QGroupBox *marco_;
    QListWidget *lista_;
};

QLineEdit *caja(QWidget *parent, const char *nombre, const QString &texto)
{
    auto *e = new QLineEdit(texto, parent);
    e->setObjectName(QLatin1String(nombre));
    // Three characters hold the largest zone, 100, and the largest time, 600.
    e->setMaxLength(3);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    return e;
}

} // namespace

SalManiobras::SalManiobras(ProjectStore &store, QWidget *owner)
    : VentanaEditor(store, owner, QStringLiteral("SalManiobras"), kStrManiobras)
{
    auto *marcoNumero = new QGroupBox(this);
    marcoNumero->setObjectName(QStringLiteral("Frame2"));
    auto *etiqueta = new QLabel(marcoNumero);
    etiqueta->setObjectName(QStringLiteral("Label1"));
    etiqueta->setProperty(kTextIdProperty, kStrManiobra);
    lbManiobra_ = new QLabel(marcoNumero);
    lbManiobra_->setObjectName(QStringLiteral("LbManiobra"));
    QFont negrita = lbManiobra_->font();
    negrita.setBold(true);
    lbManiobra_->setFont(negrita);
    auto *enNumero = new QHBoxLayout(marcoNumero);
    enNumero->addWidget(etiqueta);
    enNumero->addWidget(lbManiobra_);
    enNumero->addStretch();

    marcoLista_ = new QGroupBox(this);
    marcoLista_->setObjectName(QStringLiteral("Frame1"));
    marcoLista_->setProperty(kTextIdProperty, kStrCabeceraLista);
    lista_ = new QListWidget(marcoLista_);
    lista_->setObjectName(QStringLiteral("ListManiobras"));
    lista_->setItemDelegate(new DelegadoLineas(marcoLista_, lista_));
    lista_->setUniformItemSizes(true);
    auto *enLista = new QVBoxLayout(marcoLista_);
    // The list starts where the heading does, so that its columns can stand under the titles.
    const QMargins margenes = enLista->contentsMargins();
    enLista->setContentsMargins(0, margenes.top(), margenes.right(), margenes.bottom());
    enLista->addWidget(lista_);

    zonaIni_ = caja(this, "ZonaIni", QStringLiteral("1"));
    zonaFin_ = caja(this, "ZonaFin", QStringLiteral("100"));
    modos_ = new QComboBox(this);
    modos_->setObjectName(QStringLiteral("Modos"));
    for (int m = 0; m < kModosManiobra; ++m) {
        // Each item's text starts as its string id's number, with the id kept under kTextIdRole.
        // Each item's index equals its mode, which elegirLinea and modificar rely on.
        modos_->addItem(QString::number(kStrModos[m]), m);
        modos_->setItemData(m, kStrModos[m], kTextIdRole);
    }
    tiempo_ = caja(this, "Tiempo", QStringLiteral("000"));
    tiempo_->setEnabled(false);

    modificar_ = new QPushButton(this);
    modificar_->setObjectName(QStringLiteral("Modificar"));
    modificar_->setProperty(kTextIdProperty, kStrModificar);
    modificar_->setAutoDefault(false);
    // The print document is a single table of the runs, titled with the manoeuvre word and its
    // number.
    QPushButton *imprimir = crearBotonImprimir(this, [this] {
        return QList<DocumentoRejilla>{{tablaImpresion(), text(kStrManiobra).value_or(QString()) + QStringLiteral("  ") +
                                                              QString::number(maniobra_)}};
    });
    QPushButton *salir = crearBotonCerrar(this);

    auto *edicion = new QHBoxLayout;
    edicion->addWidget(zonaIni_);
    edicion->addWidget(zonaFin_);
    edicion->addWidget(modos_, 1);
    edicion->addWidget(tiempo_);
    auto *botones = new QHBoxLayout;
    botones->addWidget(modificar_);
    botones->addStretch();
    botones->addWidget(imprimir);
    botones->addWidget(salir);
    auto *todo = new QVBoxLayout(this);
    todo->addWidget(marcoNumero);
    todo->addWidget(marcoLista_, 1);
    todo->addLayout(edicion);
    todo->addLayout(botones);
    fijarTamano(kTamanoManiobras);

    connect(lista_, &QListWidget::currentRowChanged, this, &SalManiobras::elegirLinea);
    // currentRowChanged does not fire when the current line is clicked again. itemClicked then
    // reloads the boxes from that line, replacing what was typed.
    connect(lista_, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { elegirLinea(lista_->row(item)); });
    // activated fires only on a user's choice, not on setCurrentIndex, so elegirLinea calls
    // elegirModo itself.
    connect(modos_, &QComboBox::activated, this, &SalManiobras::elegirModo);
    // Correction runs on leaving a box or pressing Enter, so "250" in a zone box becomes "100".
    for (QLineEdit *zona : {zonaIni_, zonaFin_})
        connect(zona, &QLineEdit::editingFinished, this, [zona] { zona->setText(corregirZona(zona->text())); });
    connect(tiempo_, &QLineEdit::editingFinished, this, [this] { tiempo_->setText(corregirTiempo(tiempo_->text())); });
    connect(modificar_, &QPushButton::clicked, this, &SalManiobras::modificar);
}

bool SalManiobras::cargar(int n)
{
    if (!abrirConexion())
        return false;
    TraducirFormulario(this);
    // The table keeps the mode texts padded with blanks.
    for (int m = 0; m < modos_->count(); ++m)
        modos_->setItemText(m, modos_->itemText(m).trimmed());
    // The number is set before the list is read, because the query selects by it.
    NumManiobra(qint16(n));
    ActualizaLista();
    return true;
}

void SalManiobras::NumManiobra(qint16 n)
{
    maniobra_ = n;
    lbManiobra_->setText(QString::number(n));
}

QString SalManiobras::textoModo(int modo) const
{
    return modo >= 0 && modo < modos_->count() ? modos_->itemText(modo).trimmed() : QString::number(modo);
}

void SalManiobras::ActualizaLista()
{
    QList<FilaManiobra> filas;
    QSqlQuery consulta(baseDatos());
    // The rows are ordered by zone, so agruparTramos merges neighbouring zones.
    consulta.prepare(QStringLiteral("SELECT Zona, Modo, Tiempo FROM Maniobras WHERE Maniobra = ? ORDER BY Maniobra, Zona"));
    consulta.addBindValue(maniobra_);
    if (consulta.exec()) {
        while (consulta.next())
            filas.append({consulta.value(0).toInt(), consulta.value(1).toInt(), consulta.value(2).toInt()});
    } else {
        // After a failed query the error is shown and the list is built from no rows. It stays
        // empty and Modificar is disabled.
        mostrarErrorBaseDatos(textoError(consulta.lastError()));
    }
    tramos_ = agruparTramos(filas);

    // Clearing and refilling raise no currentRowChanged; the first line is then chosen explicitly.
    const QSignalBlocker sinAviso(lista_);
    lista_->clear();
    for (int i = 0; i < tramos_.size(); ++i) {
        const TramoManiobra &t = tramos_[i];
        const QStringList celdas{QString::number(t.zonaIni), QString::number(t.zonaFin), textoModo(t.modo), textoTiempo(t)};
        auto *item = new QListWidgetItem(celdas.join(QLatin1Char('\t')), lista_);
        item->setData(kRolCeldas, celdas);
        item->setData(kRolTramo, i);
    }
    // A manoeuvre without rows has nothing to change.
    modificar_->setEnabled(!tramos_.isEmpty());
    if (!tramos_.isEmpty()) {
        lista_->setCurrentRow(0);
        elegirLinea(0);
    }
}

TablaImpresa SalManiobras::tablaImpresion() const
{
    TablaImpresa tabla;
    for (const int id : kStrCabecerasImpresion)
        tabla.columnas.append({text(id).value_or(QString()), 1, false});
    for (const TramoManiobra &t : tramos_)
        tabla.filas.append({QString::number(t.zonaIni), QString::number(t.zonaFin), textoModo(t.modo), textoTiempo(t)});
    // Rows of four empty cells are added up to the printed size: 4 runs give 13 rows, 12 runs give
    // 21.
    while (tabla.filas.size() < filasTablaImpresion(int(tramos_.size())))
        tabla.filas.append(QStringList{QString(), QString(), QString(), QString()});
    return tabla;
}

void SalManiobras::elegirLinea(int fila)
{
    if (fila < 0 || fila >= tramos_.size())
        return;
    const TramoManiobra &t = tramos_[fila];
    zonaIni_->setText(QString::number(t.zonaIni));
    zonaFin_->setText(QString::number(t.zonaFin));
    modos_->setCurrentIndex(t.modo >= 0 && t.modo < modos_->count() ? t.modo : 0);
    // elegirModo is called directly, since setCurrentIndex emits no activated signal. The time box
    // is then set from the run itself.
    elegirModo(modos_->currentIndex());
    if (modoConTiempo(t.modo)) {
        tiempo_->setText(textoTiempo(t));
        tiempo_->setEnabled(true);
    } else {
        tiempo_->clear();
        tiempo_->setEnabled(false);
    }
}

void SalManiobras::elegirModo(int modo)
{
    if (modoConTiempo(modo)) {
        // A timed mode keeps a time already typed. A box with no readable number starts at "000".
        if (!varnel::leerNumero(QStringView(tiempo_->text())))
            tiempo_->setText(QStringLiteral("000"));
        tiempo_->setEnabled(true);
    } else {
        tiempo_->setEnabled(false);
    }
}

void SalManiobras::modificar()
{
    // The project is marked unsaved on every press, even when the range is refused.
    store().setSaved(false);
    modificar_->setEnabled(false);
    // What the boxes hold is corrected as on leaving them, whether or not they were left.
    zonaIni_->setText(corregirZona(zonaIni_->text()));
    zonaFin_->setText(corregirZona(zonaFin_->text()));
    tiempo_->setText(corregirTiempo(tiempo_->text()));
    const int desde = leerCaja(zonaIni_->text());
    const int hasta = leerCaja(zonaFin_->text());
    const int modo = qMax(0, modos_->currentIndex());
    // When the range runs backwards, for example from 50 to 20, the message is shown and nothing
    // is written; the boxes keep their corrected texts.
    if (hasta < desde) {
        mostrarMensaje(kStrParametros);
    } else {
        QSqlQuery cambio(baseDatos());
        cambio.prepare(QStringLiteral("UPDATE Maniobras SET Modo = ?, Tiempo = ? WHERE Maniobra = ? AND Zona >= ? AND Zona <= ?"));
        cambio.addBindValue(modo);
        // Untimed modes store 0 whatever the time box holds.
        cambio.addBindValue(modoConTiempo(modo) ? leerCaja(tiempo_->text()) : 0);
        cambio.addBindValue(maniobra_);
        cambio.addBindValue(desde);
        cambio.addBindValue(hasta);
        if (!cambio.exec())
            mostrarErrorBaseDatos(textoError(cambio.lastError()));
        // Reading back merges the runs again, so a change that joins or splits runs changes the
        // lines, and the first line is chosen again.
        ActualizaLista();
    }
    modificar_->setEnabled(!tramos_.isEmpty());
}

} // namespace setvane
