#pragma once
// A control with an open link to the panel simulator, for the section methods: the rows of
// the project, the frames the panel saw, and a progress handler that records and cancels.
#include "LinkFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace secciones {

// Rows of a query on a database file, through a connection of the test's own.
inline QList<QVariantList> filas(const QString &path, const QString &sql)
{
    QList<QVariantList> out;
    const QString name = QStringLiteral("filas-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        q.setForwardOnly(true);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        const int columns = q.record().count(); // a record is made anew at each call
        while (q.next()) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row << q.value(i);
            out << row;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// One statement with bound values.
inline bool ejecutar(const QString &path, const QString &sql, const QVariantList &valores)
{
    const QString name = QStringLiteral("ejecutar-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF")); // the test's own write
            QSqlQuery q(db);
            ok = q.prepare(sql);
            for (const QVariant &v : valores)
                q.addBindValue(v);
            ok = ok && q.exec();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

inline std::uint32_t hresultOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const varnel::HostError &e) {
        return e.hresult();
    }
    return 0;
}

inline int byte(const QByteArray &b, int i)
{
    return static_cast<std::uint8_t>(b.at(i));
}

inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace secciones

struct Secciones : LinkFixture {
    QList<QList<short>> progreso; // Min, Max, Valor of each Paquetes
    int cancelarEn = -1;          // the Valor at which the handler sets Cancel

    Secciones()
    {
        QObject::connect(&conf, &linkor::VrConf::Paquetes, [this](short min, short max, short valor, bool &cancel) {
            progreso.append({min, max, valor});
            cancel = valor == cancelarEn;
        });
        conf.setConfOpen(true);
    }

    QList<QVariantList> filas(const QString &sql) const { return secciones::filas(database, sql); }
    QVariant valor(const QString &sql) const
    {
        const auto f = filas(sql);
        return f.isEmpty() ? QVariant() : f.first().value(0);
    }
    void ejecutar(const QStringList &statements)
    {
        ASSERT_TRUE(varnel::fixtures::execute(database, statements)) << statements.join(u';').toStdString();
    }
    void ejecutar(const QString &sql, const QVariantList &valores)
    {
        ASSERT_TRUE(secciones::ejecutar(database, sql, valores)) << sql.toStdString();
    }
    // Changes of the schema, made while the control has the database closed.
    void cambiarEsquema(const QStringList &statements)
    {
        conf.setConfOpen(false);
        ejecutar(statements);
        conf.setConfOpen(true);
    }
    // Makes the control read the model of this text.
    void modelo(const char *text)
    {
        panel.setModelText(text);
        QString cadena;
        QVariant nvers, ntipo;
        ASSERT_TRUE(conf.GetVersionStringEx(cadena, nvers, ntipo));
        panel.clearLog();
    }
    // The frames of one kind the panel saw, in order.
    QList<varnel::sim::ReceivedFrame> frames(bool escritos) const
    {
        QList<varnel::sim::ReceivedFrame> out;
        for (const auto &f : panel.received()) {
            const int command = secciones::byte(f.header, 6);
            if ((command == 150 || command == 160) == escritos)
                out << f;
        }
        return out;
    }
    QList<varnel::sim::ReceivedFrame> escritos() const { return frames(true); }
    QList<varnel::sim::ReceivedFrame> lecturas() const { return frames(false); }
    void reiniciar()
    {
        panel.clearLog();
        progreso.clear();
    }
};
