// panelsim: a panel on a pseudo-terminal or a loopback TCP port, or a panel's boot loader on a
// pseudo-terminal, for trying the suite by hand.
#include "BootLoaderSimulator.h"
#include "PanelSimulator.h"
#include "PtyLink.h"
#include "TcpPanelServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QMap>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

const char *kindName(varnel::sim::BootFrameKind kind)
{
    using K = varnel::sim::BootFrameKind;
    switch (kind) {
    case K::Wake: return "wake";
    case K::Query: return "query";
    case K::KernelHeader: return "kernel header";
    case K::KernelEnd: return "kernel";
    case K::Erase: return "erase";
    case K::ProgramHeader: return "program header";
    case K::ProgramBlock: return "block";
    case K::Any:
    case K::Unknown: break;
    }
    return "unknown byte";
}

int serveBootLoader(QCoreApplication &app, bool kernelResident, QTextStream &out)
{
    varnel::PtyLink link;
    varnel::sim::BootLoaderSimulator loader;
    loader.setKernelResident(kernelResident);
    loader.attach(&link);
    out << link.slavePath() << Qt::endl;
    QObject::connect(&loader, &varnel::sim::BootLoaderSimulator::frameReceived, [&] {
        const auto &f = loader.frames().last();
        out << kindName(f.kind) << " (" << f.bytes.size() << " bytes) " << f.bytes.left(6).toHex(' ')
            << (f.bytes.size() > 6 ? " ..." : "") << " -> " << f.reply.toHex(' ') << Qt::endl;
    });
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("panelsim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated fire-alarm panel (configuration link)."));
    parser.addHelpOption();
    const QCommandLineOption pty(QStringLiteral("pty"), QStringLiteral("Serve on a new pseudo-terminal."));
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Serve on 127.0.0.1:<port>."),
                                 QStringLiteral("port"));
    const QCommandLineOption modem(QStringLiteral("modem"), QStringLiteral("Answer AT dialling first."));
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Panel address (default 1)."),
                                     QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption model(QStringLiteral("model"), QStringLiteral("Model and version text."),
                                   QStringLiteral("text"),
                                   QString::fromLatin1(varnel::sim::PanelSimulator::kDefaultModelText));
    const QCommandLineOption boot(QStringLiteral("boot"),
                                  QStringLiteral("Be the panel's boot loader (with --pty), for the firmware upgrader."));
    const QCommandLineOption resident(QStringLiteral("kernel-resident"),
                                      QStringLiteral("Boot loader: the kernel is already loaded."));
    const QCommandLineOption delay(QStringLiteral("delay"),
                                   QStringLiteral("Answer every request <ms> milliseconds after it came."),
                                   QStringLiteral("ms"), QStringLiteral("0"));
    const QCommandLineOption late(QStringLiteral("late"),
                                  QStringLiteral("Answer request <n> (from 1) <ms> milliseconds later; may repeat."),
                                  QStringLiteral("n:ms"));
    const QCommandLineOption neverEcho(QStringLiteral("never-echo"),
                                       QStringLiteral("Reply with sequence number 0 whatever the request's."));
    const QCommandLineOption replySequence(QStringLiteral("reply-sequence"),
                                           QStringLiteral("Reply with this sequence number whatever the request's."),
                                           QStringLiteral("n"));
    parser.addOptions({pty, tcp, modem, address, model, boot, resident, delay, late, neverEcho, replySequence});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (parser.isSet(pty) == parser.isSet(tcp)) {
        err << "panelsim: choose one of --pty or --tcp PORT\n";
        return 2;
    }
    if (parser.isSet(boot)) {
        if (!parser.isSet(pty)) {
            err << "panelsim: --boot serves on --pty only\n";
            return 2;
        }
        return serveBootLoader(app, parser.isSet(resident), out);
    }
    bool ok = false;
    const int panelAddress = parser.value(address).toInt(&ok);
    if (!ok || panelAddress < 0 || panelAddress > 255) {
        err << "panelsim: --address takes 0 to 255\n";
        return 2;
    }

    const int replyDelay = parser.value(delay).toInt(&ok);
    if (!ok || replyDelay < 0) {
        err << "panelsim: --delay takes milliseconds, 0 or more\n";
        return 2;
    }
    QMap<int, int> lateRequests;
    for (const QString &entry : parser.values(late)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        bool okN = false, okMs = false;
        const int n = parts.value(0).toInt(&okN);
        const int ms = parts.value(1).toInt(&okMs);
        if (parts.size() != 2 || !okN || !okMs || n < 1 || ms < 0) {
            err << "panelsim: --late takes n:ms, with n from 1\n";
            return 2;
        }
        lateRequests[n] = ms;
    }
    int sequence = parser.isSet(neverEcho) ? 0 : -1;
    if (parser.isSet(replySequence)) {
        sequence = parser.value(replySequence).toInt(&ok);
        if (!ok || sequence < 0 || sequence > 255) {
            err << "panelsim: --reply-sequence takes 0 to 255\n";
            return 2;
        }
    }

    varnel::sim::PanelSimulator panel;
    panel.setAddress(panelAddress);
    panel.setReplyDelay(replyDelay);
    panel.setReplySequence(sequence);
    if (!lateRequests.isEmpty()) {
        QList<int> delays(lateRequests.lastKey(), 0);
        for (auto it = lateRequests.cbegin(); it != lateRequests.cend(); ++it)
            delays[it.key() - 1] = it.value();
        panel.queueDelays(delays);
    }
    panel.setModelText(parser.value(model).toLatin1());
    panel.setModem(parser.isSet(modem));

    std::unique_ptr<varnel::PtyLink> link;
    std::unique_ptr<varnel::sim::TcpPanelServer> server;
    if (parser.isSet(pty)) {
        link = std::make_unique<varnel::PtyLink>();
        panel.attach(link.get());
        out << link->slavePath() << Qt::endl;
    } else {
        const int port = parser.value(tcp).toInt(&ok);
        if (!ok || port < 1 || port > 65535) {
            err << "panelsim: --tcp takes a port from 1 to 65535\n";
            return 2;
        }
        server = std::make_unique<varnel::sim::TcpPanelServer>(&panel);
        if (!server->listen(static_cast<quint16>(port))) {
            err << "panelsim: cannot listen on 127.0.0.1:" << port << "\n";
            return 1;
        }
        out << "listening on 127.0.0.1:" << server->port() << Qt::endl;
    }
    QObject::connect(&panel, &varnel::sim::PanelSimulator::frameReceived, [&] {
        const auto &f = panel.received().last();
        out << "frame " << f.header.toHex(' ') << (f.data.isEmpty() ? "" : " | ") << f.data.toHex(' ')
            << (f.headerOk && f.dataOk ? "" : "  (CRC error)") << Qt::endl;
    });
    return app.exec();
}
