#pragma once
// What the block walks need to know of one section of a project: its rows, its blocks,
// where each record sits and how it maps onto a row, and its progress values.
#include "DatosBloque.h"
#include "HostError.h"
#include "Recordset.h"
#include "comunicaciones.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace linkor {

// The error number a host sees from a section that hides its errors' own numbers.
constexpr std::uint32_t kErrorGenerico = 0x80040001u;
// That error, carrying the cause's text.
varnel::HostError ErrorGenerico(const varnel::HostError &original);

struct Selector {
    int tipo = 0, p1 = 0, p2 = 0, p3 = 0;
};

struct Progreso {
    short max = 0;
    short valor = 0;
};

class Seccion {
public:
    virtual ~Seccion() = default;

    virtual QString tabla() const = 0;
    // "SELECT * FROM <tabla> ..." in the order the records pair with rows.
    virtual QString consulta() const = 0;
    virtual QVariantList parametros() const { return {}; }

    virtual int bloques() const = 0;
    virtual Selector selector(int bloque) const = 0;
    virtual int registros(int bloque) const = 0;
    virtual Progreso progreso(int bloque) const = 0;
    // False: the host's Cancel is ignored and every block moves.
    virtual bool cancelable() const { return true; }
    // True: once a block's rows are stored, every later error reaches the host as 0x80040001.
    virtual bool errorGenerico() const { return false; }
    // Rows passed over after a block's records (rows the panel does not have); passing
    // beyond the last row is an error.
    virtual int filasTrasBloque(int) const { return 0; }
    // A record that the panel has but no row takes (a loop's address 0): a receive decodes
    // it, so that a reply too short for it fails as such, and stores it nowhere; a send
    // builds it from the row that the next record takes.
    virtual bool sinFila(int, int) const { return false; }

    // Reading: decode record k, then (unless sinFila) put the current row in edit and assign
    // its fields. Decoding comes first, so a reply too short for the record fails as such
    // even where no row is left to edit.
    virtual void asignar(const DatosBloque &datos, int bloque, int registro, Recordset &fila) const = 0;

    // Writing: whole length of the block, buffer index of record k, and its encoder.
    virtual int longitud(int bloque) const = 0;
    virtual int posicion(int bloque, int registro) const = 0;
    virtual void codificar(comunicaciones::Bloque &buffer, int pos, const Recordset &fila, int bloque,
                           int registro) const = 0;
};

// The rows of one block are stored together or not at all; blocks stored before stay.
class TransaccionBloque {
public:
    explicit TransaccionBloque(QSqlDatabase db);
    ~TransaccionBloque();
    TransaccionBloque(const TransaccionBloque &) = delete;
    TransaccionBloque &operator=(const TransaccionBloque &) = delete;
    // Throws varnel::HostError when the rows cannot be stored.
    void commit();

private:
    QSqlDatabase db_;
    bool open_ = false;
};

} // namespace linkor
