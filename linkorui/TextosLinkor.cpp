/*
 * Keeps the component's texts in a numbered table. lista holds the number and text pairs in order.
 * tabla builds a hash from that list once, which textoLinkor uses for lookups. numerosTextosLinkor
 * returns the list's numbers in order, duplicates included, so a test can detect a number given
 * twice.
 */
#include "TextosLinkor.h"

#include <QHash>
#include <QList>

namespace linkor {

namespace {

struct TextoNumerado {
    int numero;
    QString texto;
};

// In a list rather than straight in a hash, so that a number given twice can be seen.
const QList<TextoNumerado> &lista()
{
    // A function-local static, so it is built on first use, and C++ makes that initialisation
    // thread-safe. The five maker lines take 112 to 116, just before kTxtDerechos at 117.
    static const QList<TextoNumerado> textos{
        {kTxtGeneral, QStringLiteral("General")},
        {kTxtSerie, QStringLiteral("Serie")},
        {kTxtConfPort, QStringLiteral("&ConfPort:")},
        {kTxtTcp, QStringLiteral("TCP/IP ")},
        {kTxtActivarTcp, QStringLiteral("Activar TCP/IP")},
        {kTxtIp, QStringLiteral("&IP:")},
        {kTxtPuerto, QStringLiteral("&Port:")},
        {kTxtErrorAplicar, QStringLiteral("Error: Puerto no válido o parámetros incorrectos")},
        {kTxtTituloAplicacion, QStringLiteral("Norix700 Config.")},
        {kTxtAcercaDe, QStringLiteral("Acerca de ")},
        {kTxtVersion, QStringLiteral("Versión ")},
        {kTxtAceptar, QStringLiteral("&Aceptar")},
        {kTxtFabricante, QStringLiteral("Varnel")},
        {kTxtFabricante + 1, QStringLiteral("Sistemas de detección de incendios")},
        {kTxtFabricante + 2, QStringLiteral("Dirección: véase la documentación")},
        {kTxtFabricante + 3, QStringLiteral("Asistencia técnica: a través de su distribuidor")},
        {kTxtFabricante + 4, QStringLiteral("Correo: consulte a su distribuidor")},
        {kTxtDerechos, QStringLiteral("Copyright © 2002 Varnel")},
    };
    return textos;
}

const QHash<int, QString> &tabla()
{
    // The lambda runs only once. If a number appears twice, insert replaces the earlier entry, so
    // the later text wins.
    static const QHash<int, QString> textos = [] {
        QHash<int, QString> t;
        for (const TextoNumerado &e : lista())
            t.insert(e.numero, e.texto);
        return t;
    }();
    return textos;
}

} // namespace

QString textoLinkor(int numero)
{
    // value() returns a default-constructed, empty QString for a number not in the table.
    return tabla().value(numero);
}

QList<int> numerosTextosLinkor()
{
    QList<int> numeros;
    for (const TextoNumerado &e : lista())
        numeros << e.numero;
    return numeros;
}

} // namespace linkor
