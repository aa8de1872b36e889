// panelsim: a panel on a pseudo-terminal or a loopback TCP port, or a panel's boot loader on a
// pseudo-terminal, or a panel talking to the monitor from a scenario, for trying the suite by hand.
#include "BootLoaderSimulator.h"
#include "DuvanePanel.h"
#include "MonitorPanel.h"
#include "PanelSimulator.h"
#include "PtyLink.h"
#include "TcpPanelServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// Names a boot frame kind for the log; Any and Unknown both print as "unknown byte".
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

// Serves a boot loader on a new pseudo-terminal and prints the slave path for the upgrader to
// open. It then logs each frame as its kind, its size, up to six bytes in hex and the reply, and
// returns the event loop's exit code.
int serveBootLoader(QCoreApplication &app, bool kernelResident, QTextStream &out)
{
    varnel::PtyLink link;
    varnel::sim::BootLoaderSimulator loader;
    loader.setKernelResident(kernelResident);
    loader.attach(&link);
    out << link.slavePath() << Qt::endl;
    // The lambda captures locals by reference; they live until app.exec() returns, and nothing
    // runs it after that.
    QObject::connect(&loader, &varnel::sim::BootLoaderSimulator::frameReceived, [&] {
        // Reads the newest of the recorded frames, which is the one this signal reports.
        const auto &f = loader.frames().last();
        out << kindName(f.kind) << " (" << f.bytes.size() << " bytes) " << f.bytes.left(6).toHex(' ')
            << (f.bytes.size() > 6 ? " ..." : "") << " -> " << f.reply.toHex(' ') << Qt::endl;
    });
    return app.exec();
}

// The scenario played when none is given: the panel makes itself known, then goes through the
// kinds of message a monitor shows, with a silence and a broken frame on the way.
constexpr const char *kDefaultScenario = R"(# The panel makes itself known: the monitor takes its address.
autosearch
display "NORIX-700  FIRE PANEL" "ALL THE DEVICES NORMAL"
quiet 3000
prealarm loop=1 zone=3 address=12 zonetext="ZONE 3 OFFICES" pointtext="DETECTOR 1.12"
quiet 2000
alarm loop=1 zone=3 address=12 detail=87 zonetext="ZONE 3 OFFICES" pointtext="DETECTOR 1.12"
display "ALARM  ZONE 3" "DETECTOR 1.12"
quiet 2000
alarm loop=2 zone=5 address=17 detail=90 zonetext="ZONE 5 STORE" pointtext="DETECTOR 2.17"
quiet 2000
callpoint loop=1 zone=4 address=30 zonetext="ZONE 4 HALL" pointtext="CALL POINT 1.30"
quiet 2000
fault loop=2 zone=6 address=5 detail=4 zonetext="ZONE 6 GARAGE" pointtext="DETECTOR 2.5"
fault loop=0 detail=102
disable loop=0 zone=7
disable loop=1 zone=2 address=9 zonetext="ZONE 2 KITCHEN" pointtext="DETECTOR 1.9"
quiet 2000
# The same message again: the monitor answers it the same way and shows nothing new.
repeat
noise 3
bad-data-crc display "BROKEN" "FRAME"
display "ALARM  ZONE 3" "DETECTOR 1.12"
quiet 3000
silence
quiet 2000
reset
display "NORIX-700  FIRE PANEL" "ALL THE DEVICES NORMAL"
)";

// Plays a scenario against the monitor on a new pseudo-terminal. It returns 1 when the file cannot
// be read and 2 when the script does not parse, both before any path is printed; otherwise it
// returns the event loop's code.
int playMonitorScenario(QCoreApplication &app, const QString &scenarioFile, int address, int timeout,
                        int attempts, int byteGap, QTextStream &out, QTextStream &err)
{
    // The built-in script is the fallback; a given file replaces it entirely and is read as UTF-8.
    QString script = QString::fromLatin1(kDefaultScenario);
    if (!scenarioFile.isEmpty()) {
        QFile file(scenarioFile);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            err << "panelsim: cannot read " << scenarioFile << "\n";
            return 1;
        }
        script = QString::fromUtf8(file.readAll());
    }
    varnel::PtyLink link;
    varnel::sim::MonitorPanel panel;
    panel.setAddress(address);
    panel.setReplyTimeout(timeout);
    panel.setMaxAttempts(attempts);
    panel.setByteGap(byteGap);
    // The script is parsed before the panel is attached, so a bad script never sends a byte.
    const varnel::sim::ScenarioParse parsed = panel.parseScenario(script);
    if (!parsed.error.isEmpty()) {
        err << "panelsim: " << parsed.error << "\n";
        return 2;
    }
    panel.attach(&link);
    out << link.slavePath() << Qt::endl;
    // attempt counts from 1: a first send prints up to ten bytes in hex, and each later send of
    // the same frame is reported only as a resend with its number.
    QObject::connect(&panel, &varnel::sim::MonitorPanel::frameSent, [&](const QByteArray &frame, int attempt) {
        if (attempt > 1)
            out << "  no reply: sent again (" << attempt << ")" << Qt::endl;
        else
            out << "> " << frame.left(10).toHex(' ') << (frame.size() > 10 ? " ..." : "") << Qt::endl;
    });
    QObject::connect(&panel, &varnel::sim::MonitorPanel::stepFinished,
                     [&](int index, const varnel::sim::MonitorExchange &ex) {
        // index points into parsed.steps, which stays alive while the event loop runs, so the
        // reference is valid.
        const varnel::sim::ScenarioStep &step = parsed.steps[index];
        out << "[" << index + 1 << "] " << step.label;
        if (step.kind == varnel::sim::ScenarioStep::Send) {
            if (ex.answered)
                out << "  <- " << ex.reply.bytes.toHex(' ') << " (command " << ex.reply.command << ")";
            else
                out << (ex.expectReply ? "  <- no reply" : "  (no reply, as it should)");
            if (ex.faults != 0)
                out << "  FAULTS 0x" << QString::number(ex.faults, 16);
        }
        out << Qt::endl;
    });
    QObject::connect(&panel, &varnel::sim::MonitorPanel::scenarioFinished, [&] {
        out << "scenario done; the pseudo-terminal stays open until Ctrl-C" << Qt::endl;
    });
    // play only queues the steps; they are carried out once the event loop runs.
    panel.play(parsed.steps);
    return app.exec();
}

// A second-brand panel on a new pseudo-terminal: a text first, then a new incident every few
// seconds for the monitor to fetch; every frame from the PC is printed.
int serveSecondBrand(QCoreApplication &app, int address, QTextStream &out)
{
    // Serves a panel of the second brand: a text is queued before the panel is attached, then an
    // incident is added every few seconds while each request from the PC is printed.
    varnel::PtyLink link;
    varnel::sim::DuvanePanel panel;
    panel.setAddress(address);
    panel.setStatusCode('F');
    panel.queueText("DUVANE FIRE PANEL", "SYSTEM NORMAL");
    panel.attach(&link);
    out << link.slavePath() << Qt::endl;
    const QList<varnel::sim::DuvaneIncident> incidents{
        {30, 1, 1, 3, 12, 2, "ZONE 3 OFFICES      DETECTOR 1.12"},
        {70, 1, 1, 3, 12, 90, "ZONE 3 OFFICES      DETECTOR 1.12"},
        {66, 1, 2, 5, 17, 0, "ZONE 5 STORE        CALL POINT 2.17"},
        {22, 1, 1, 2, 9, 0, "ZONE 2 KITCHEN      DETECTOR 1.9"},
        {56, 1, 0, 0, 0, 0, "MAINS POWER FAULT"},
    };
    // Every five seconds the next entry is chosen by how many incidents the panel already holds;
    // with two held, incidents[2] is added. The timer stops at the first tick after all five are
    // in.
    QTimer next;
    QObject::connect(&next, &QTimer::timeout, [&] {
        if (panel.incidents().size() >= incidents.size()) {
            next.stop();
            return;
        }
        panel.addIncident(incidents[panel.incidents().size()]);
        out << "incident " << panel.incidents().size() << " waiting" << Qt::endl;
    });
    next.start(5000);
    QObject::connect(&panel, &varnel::sim::DuvanePanel::requestReceived, [&] {
        const varnel::sim::DuvaneRequest &r = panel.received().last();
        // A negative data value marks a request without a data byte, which prints no data part.
        out << "command " << r.command << (r.data >= 0 ? QStringLiteral(" data %1").arg(r.data) : QString())
            << " to " << r.destination << (r.crcOk ? "" : "  (CRC error)") << Qt::endl;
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
    const QCommandLineOption monitor(QStringLiteral("monitor"),
                                     QStringLiteral("Talk to the monitor on a new pseudo-terminal, playing a scenario "
                                                    "(the default without --pty, --tcp or --boot)."));
    const QCommandLineOption scenario(QStringLiteral("scenario"),
                                      QStringLiteral("Monitor: the scenario file to play instead of the built-in one."),
                                      QStringLiteral("file"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Monitor: wait this long for each reply (default 2000)."),
                                     QStringLiteral("ms"), QStringLiteral("2000"));
    const QCommandLineOption attempts(QStringLiteral("attempts"),
                                      QStringLiteral("Monitor: send a message at most n times (0, the default: "
                                                     "until it is answered)."),
                                      QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption byteGap(QStringLiteral("byte-gap"),
                                     QStringLiteral("Monitor: pause between the bytes of a frame (default 1, "
                                                    "about 9600 baud)."),
                                     QStringLiteral("ms"), QStringLiteral("1"));
    const QCommandLineOption secondBrand(QStringLiteral("duvane"),
                                         QStringLiteral("Be a panel of the second brand on a new pseudo-terminal."));
    parser.addOptions({pty, tcp, modem, address, model, boot, resident, delay, late, neverEcho, replySequence,
                       monitor, scenario, timeout, attempts, byteGap, secondBrand});
    // process() handles --help and rejects unknown options before any mode is chosen.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // --duvane is checked first, so it overrides every other mode; its address range of 1 to 254
    // is narrower than in the other modes.
    if (parser.isSet(secondBrand)) {
        bool ok = false;
        const int a = parser.value(address).toInt(&ok);
        if (!ok || a < 1 || a > 254) {
            err << "panelsim: --address takes 1 to 254 for the second brand\n";
            return 2;
        }
        return serveSecondBrand(app, a, out);
    }
    // Without a link of its own to serve, the panel talks to the monitor.
    if (parser.isSet(monitor) || (!parser.isSet(pty) && !parser.isSet(tcp) && !parser.isSet(boot))) {
        bool okAddress = false, okTimeout = false, okAttempts = false, okGap = false;
        const int a = parser.value(address).toInt(&okAddress);
        const int t = parser.value(timeout).toInt(&okTimeout);
        const int n = parser.value(attempts).toInt(&okAttempts);
        const int g = parser.value(byteGap).toInt(&okGap);
        // Any bad value stops the program with code 2 before a pseudo-terminal is opened. For
        // example, --timeout 0 fails, while --attempts 0 means sending until an answer comes.
        if (!okAddress || a < 0 || a > 255 || !okTimeout || t < 1 || !okAttempts || n < 0 || !okGap || g < 0) {
            err << "panelsim: --address takes 0 to 255, --timeout 1 ms or more, --attempts and --byte-gap 0 or more\n";
            return 2;
        }
        return playMonitorScenario(app, parser.value(scenario), a, t, n, g, out, err);
    }
    // Monitor mode is ruled out here, so exactly one of --pty and --tcp must be set. Both or
    // neither are rejected, and so is --boot given without either.
    if (parser.isSet(pty) == parser.isSet(tcp)) {
        err << "panelsim: choose one of --pty or --tcp PORT\n";
        return 2;
    }
    // --boot with --tcp is rejected; the boot loader reads only --kernel-resident and ignores the
    // address, delay and sequence options.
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
    // Keys are request numbers from 1; the map keeps them sorted, and a repeated n keeps the last
    // value given.
    QMap<int, int> lateRequests;
    for (const QString &entry : parser.values(late)) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        bool okN = false, okMs = false;
        const int n = parts.value(0).toInt(&okN);
        const int ms = parts.value(1).toInt(&okMs);
        // A missing or extra colon fails the size check even when both numbers parse.
        if (parts.size() != 2 || !okN || !okMs || n < 1 || ms < 0) {
            err << "panelsim: --late takes n:ms, with n from 1\n";
            return 2;
        }
        lateRequests[n] = ms;
    }
    // The sequence is -1 when neither option is given; --reply-sequence overrides --never-echo.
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
        // Turns the map into a list indexed by request number minus one, with 0 for requests that
        // were not named: --late 2:300 --late 4:50 gives [0, 300, 0, 50].
        QList<int> delays(lateRequests.lastKey(), 0);
        for (auto it = lateRequests.cbegin(); it != lateRequests.cend(); ++it)
            delays[it.key() - 1] = it.value();
        panel.queueDelays(delays);
    }
    panel.setModelText(parser.value(model).toLatin1());
    panel.setModem(parser.isSet(modem));

    // Only one of the two is created; both are declared here so they stay alive through app.exec()
    // below.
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
        // Failing to listen exits with 1, like an unreadable scenario file, while bad arguments
        // exit with 2.
        if (!server->listen(static_cast<quint16>(port))) {
            err << "panelsim: cannot listen on 127.0.0.1:" << port << "\n";
            return 1;
        }
        // Prints the port the server reports rather than the one requested.
        out << "listening on 127.0.0.1:" << server->port() << Qt::endl;
    }
    // Logs each received frame: the header in hex, the data after a bar if there is any, and a CRC
    // note when either check failed.
    QObject::connect(&panel, &varnel::sim::PanelSimulator::frameReceived, [&] {
        const auto &f = panel.received().last();
        out << "frame " << f.header.toHex(' ') << (f.data.isEmpty() ? "" : " | ") << f.data.toHex(' ')
            << (f.headerOk && f.dataOk ? "" : "  (CRC error)") << Qt::endl;
    });
    return app.exec();
}
