/*
 * Plays the panel's side of the monitoring link against a PC: frames are built with the panel's
 * address and a running sequence number, queued, written (optionally with a gap between bytes),
 * and each is paired with the reply that comes back, resent on time-out, and checked into a logged
 * MonitorExchange. queue_ holds frames not yet started and inFlight_ those awaiting replies; one
 * queued frame is in flight at a time, while burst() puts several in flight at once. Bytes that
 * arrive while no reply is awaited go to unsolicited_. play() runs a list of scenario steps on top
 * of this, and parseScenario() turns a text script into such steps.
 */
#include "MonitorPanel.h"

#include "EventWait.h"
#include "HostError.h"
#include "comunicaciones.h"

#include <QDateTime>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <string>

namespace varnel::sim {

namespace {

// The function code every PC reply must carry, checked in check().
constexpr std::uint8_t kPcFunction = FunctionPcReply;

QByteArray toBytes(const ::sim::Frame &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), static_cast<qsizetype>(frame.size()));
}

::sim::Frame toFrame(const QByteArray &bytes)
{
    return ::sim::Frame(bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> span(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), static_cast<std::size_t>(b.size())};
}

int at(const QByteArray &b, int i)
{
    return i < b.size() ? static_cast<std::uint8_t>(b[i]) : -1;
}

// The commands a PC may answer with: the range from LinkAcknowledge to LinkSilenceBuzzer plus the
// panel-view and autosearch answers.
bool isPcCommand(int command)
{
    return (command >= LinkAcknowledge && command <= LinkSilenceBuzzer) || command == LinkPanelView
        || command == LinkAutosearchAnswer;
}

} // namespace

// A key press comes as a panel-view reply whose 4 data bytes are FF FF FF and the key code; any
// other reply gives -1.
int MonitorReply::keyCode() const
{
    if (command != LinkPanelView || data.size() != 4 || !data.startsWith(QByteArray(3, '\xFF')))
        return -1;
    return static_cast<std::uint8_t>(data[3]);
}

MonitorPanel::MonitorPanel(QObject *parent)
    : QObject(parent), timer_(new QTimer(this)), byteTimer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &MonitorPanel::onTimeout);
    // Each tick sends one byte; when the bytes run out or the link is gone, the timer stops and
    // the completion is called once. It is taken out of outgoingDone_ before it runs, so a new
    // completion set from inside it is kept.
    connect(byteTimer_, &QTimer::timeout, this, [this] {
        if (link_ && !outgoing_.isEmpty()) {
            put(outgoing_.left(1));
            outgoing_.remove(0, 1);
        }
        if (!link_ || outgoing_.isEmpty()) {
            outgoing_.clear();
            byteTimer_->stop();
            if (auto done = std::exchange(outgoingDone_, nullptr))
                done();
        }
    });
}

MonitorPanel::~MonitorPanel() = default;

void MonitorPanel::attach(varnel::Link *link)
{
    detach();
    link_ = link;
    connect(link, &varnel::Link::readyRead, this, &MonitorPanel::onReadyRead);
}

void MonitorPanel::detach()
{
    if (link_)
        disconnect(link_, nullptr, this, nullptr);
    link_ = nullptr;
    input_.clear();
}

::sim::FrameHead MonitorPanel::head(int source)
{
    ::sim::FrameHead h;
    h.destination = static_cast<std::uint8_t>(destination_);
    // A negative source means the panel's own address. The sequence wraps after 255 back to 0.
    h.source = static_cast<std::uint8_t>(source < 0 ? address_ : source);
    h.sequence = static_cast<std::uint8_t>(sequence_);
    sequence_ = (sequence_ + 1) & 0xFF;
    return h;
}

QByteArray MonitorPanel::displayLines(std::string_view line1, std::string_view line2)
{
    return toBytes(::sim::displayLinesFrame(head(), line1, line2));
}

QByteArray MonitorPanel::panelTexts(const std::array<std::string_view, 4> &texts)
{
    return toBytes(::sim::panelTextsFrame(head(), texts));
}

QByteArray MonitorPanel::event(int subCode, const ::sim::PanelEvent &event)
{
    return toBytes(::sim::eventFrame(head(), static_cast<std::uint8_t>(subCode), event));
}

QByteArray MonitorPanel::message(int subCode)
{
    return toBytes(::sim::headerFrame(head(), FunctionPanelMessage, static_cast<std::uint8_t>(subCode)));
}

// The only builder that takes a source, so a script can make an autosearch look as if it came from
// another panel.
QByteArray MonitorPanel::autosearch(int source)
{
    return toBytes(::sim::autosearchFrame(head(source)));
}

QByteArray MonitorPanel::displayCommand(int command)
{
    return toBytes(::sim::displayCommandFrame(head(), static_cast<std::uint8_t>(command)));
}

QByteArray MonitorPanel::frame(int function, int subCode)
{
    return toBytes(::sim::headerFrame(head(), static_cast<std::uint8_t>(function), static_cast<std::uint8_t>(subCode)));
}

// Frames are sent in the order posted; startNext() does nothing while another is in flight or
// being written.
void MonitorPanel::post(const QByteArray &frame, bool expectReply)
{
    queue_.append({frame, expectReply});
    startNext();
}

// Writes one byte per call, the way the PC would see a panel that sends byte by byte.
void MonitorPanel::sendRaw(const QByteArray &bytes)
{
    for (char b : bytes)
        put(QByteArray(1, b));
}

void MonitorPanel::put(const QByteArray &bytes)
{
    if (!link_)
        return;
    try {
        link_->write(bytes);
    } catch (const varnel::HostError &) {
        // A line that is down loses what is sent on it; the reply's time-out follows.
    }
}

void MonitorPanel::drainToUnsolicited()
{
    if (link_)
        input_ += link_->readAll();
    unsolicited_ += input_;
    input_.clear();
}

void MonitorPanel::startNext()
{
    // Bytes that arrived while nothing was awaited are moved to unsolicited_ first, so they are
    // not taken as the reply to this frame.
    if (!inFlight_.isEmpty() || writing_ || queue_.isEmpty())
        return;
    // What came while no reply was awaited is not the next reply.
    drainToUnsolicited();
    const Pending next = queue_.takeFirst();
    Flight flight;
    flight.exchange.sent = next.frame;
    flight.exchange.expectReply = next.expectReply;
    inFlight_.append(flight);
    sendAttempt();
}

void MonitorPanel::sendAttempt()
{
    // Each attempt, resends included, is counted and reported through frameSent before the bytes
    // go out.
    MonitorExchange &ex = inFlight_.front().exchange;
    ++ex.attempts;
    emit frameSent(ex.sent, ex.attempts);
    writeAndWait(ex.sent);
}

void MonitorPanel::writeAndWait(const QByteArray &bytes)
{
    writing_ = true;
    // While writing_ is set, onReadyRead only buffers; after the last byte the link is read again
    // and any reply already there is taken. The timer waits replyTimeoutMs_ when a reply is
    // expected and noReplyWait() otherwise.
    writeBytes(bytes, [this] {
        writing_ = false;
        const bool expected = inFlight_.isEmpty() || inFlight_.front().exchange.expectReply;
        timer_->start(expected ? replyTimeoutMs_ : noReplyWait());
        if (link_) {
            const QByteArray chunk = link_->readAll();
            if (!chunk.isEmpty()) {
                input_ += chunk;
                emit bytesReceived(chunk);
            }
        }
        takeReplies();
    });
}

void MonitorPanel::writeBytes(const QByteArray &bytes, std::function<void()> done)
{
    // Without a link the completion runs at once, so the reply timer still starts and the exchange
    // ends by time-out.
    if (!link_) {
        done();
        return;
    }
    if (byteGapMs_ <= 0) {
        sendRaw(bytes);
        done();
        return;
    }
    // The first byte goes now and the byte timer sends the rest, byteGapMs_ apart; a one-byte
    // frame completes here without starting the timer.
    outgoing_ = bytes;
    outgoingDone_ = std::move(done);
    put(outgoing_.left(1));
    outgoing_.remove(0, 1);
    if (outgoing_.isEmpty()) {
        if (auto finished = std::exchange(outgoingDone_, nullptr))
            finished();
        return;
    }
    byteTimer_->start(byteGapMs_);
}

void MonitorPanel::onReadyRead()
{
    if (!link_)
        return;
    const QByteArray chunk = link_->readAll();
    if (chunk.isEmpty())
        return;
    input_ += chunk;
    emit bytesReceived(chunk);
    // With nothing in flight, incoming bytes are unsolicited, unless a write is under way, when
    // writeAndWait collects them.
    if (inFlight_.isEmpty()) {
        if (!writing_)
            drainToUnsolicited();
        return;
    }
    if (!writing_)
        takeReplies();
}

void MonitorPanel::takeReplies()
{
    // One chunk may hold replies for several frames of a burst, so replies are taken until one is
    // incomplete or no flight is left.
    while (!inFlight_.isEmpty() && takeReply()) {
    }
}

bool MonitorPanel::takeReply()
{
    MonitorExchange &ex = inFlight_.front().exchange;
    const int sync = int(input_.indexOf(QByteArray("\xA5\x53", 2)));
    // Returns false and waits for more input until there is a sync pair and a whole header after
    // it.
    if (sync < 0 || input_.size() < sync + 10)
        return false;
    MonitorReply &reply = ex.reply;
    const QByteArray header = input_.mid(sync, 10);
    comunicaciones::Cabecera checked{};
    const bool headerOk = comunicaciones::ComprobarCabecera(checked, span(header));
    int length = 0;
    if (headerOk) {
        length = at(header, 4);
        if (input_.size() < sync + 10 + length)
            return false;
    } else {
        // With a bad header only the 10 header bytes are taken as the reply and the rest stays in
        // input_.
        ex.faults |= ReplyHeaderCrc;  // its length byte cannot be trusted: the header alone
    }
    // Bytes before the sync pair are kept as the exchange's stray bytes.
    ex.stray += input_.left(sync);
    reply.bytes = input_.mid(sync, 10 + length);
    reply.destination = at(header, 2);
    reply.source = at(header, 3);
    reply.length = at(header, 4);
    reply.function = at(header, 5);
    reply.command = at(header, 6);
    reply.sequence = at(header, 7);
    if (length > 0) {
        const QByteArray part = input_.mid(sync + 10, length);
        if (!comunicaciones::ComprobarBloque(span(part), length))
            ex.faults |= ReplyDataCrc;
        // The data keeps the part without its 2 CRC bytes even when that CRC fails, and the fault
        // is recorded.
        reply.data = part.left(std::max(0, length - 2));
    }
    input_.remove(0, sync + 10 + length);
    finishFront(true);
    return true;
}

void MonitorPanel::onTimeout()
{
    if (inFlight_.isEmpty())
        return;
    Flight &front = inFlight_.front();
    MonitorExchange &ex = front.exchange;
    // Resent only when the flight allows it (burst flights do not), a reply is expected, and
    // attempts are left; with maxAttempts_ 3 the first two time-outs resend and the third ends the
    // exchange unanswered. maxAttempts_ 0 or below never gives up.
    const bool again = front.resend && ex.expectReply && (maxAttempts_ <= 0 || ex.attempts < maxAttempts_);
    // Bytes that made no reply in time are stray, whatever comes next.
    ex.stray += input_;
    input_.clear();
    if (again)
        sendAttempt();
    else
        finishFront(false);
}

// The exchange is checked and logged before exchangeFinished is emitted. When the last flight
// ends, leftover input becomes unsolicited and the next queued frame starts on a later event-loop
// pass, after the signal handlers have run; a running scenario moves on the same way.
void MonitorPanel::finishFront(bool answered)
{
    MonitorExchange done = inFlight_.takeFirst().exchange;
    done.answered = answered;
    check(done);
    exchanges_.append(done);
    if (inFlight_.isEmpty()) {
        timer_->stop();
        // Whatever followed the last awaited reply is not part of it.
        unsolicited_ += input_;
        input_.clear();
        QTimer::singleShot(0, this, &MonitorPanel::startNext);
    } else {
        timer_->start(replyTimeoutMs_);  // the next of a burst gets its own time
    }
    emit exchangeFinished(done);
    if (playing_ && step_ >= 0) {
        emit stepFinished(step_, done);
        QTimer::singleShot(0, this, &MonitorPanel::playNext);
    }
}

void MonitorPanel::check(MonitorExchange &exchange) const
{
    // Stray bytes are a fault even when nothing answered; the remaining checks need an answer.
    if (!exchange.stray.isEmpty())
        exchange.faults |= ReplyStrayBytes;
    if (!exchange.answered)
        return;
    if (!exchange.expectReply)
        exchange.faults |= ReplyUnexpected;
    // After a bad header none of the header fields can be relied on, so nothing else is compared.
    if (exchange.faults & ReplyHeaderCrc)
        return;
    const MonitorReply &reply = exchange.reply;
    const QByteArray &sent = exchange.sent;
    if (reply.function != kPcFunction)
        exchange.faults |= ReplyFunction;
    // The reply must go to the sent source (byte 3) and come from the sent destination (byte 2),
    // unless the frame was sent to 0xFF, when any source is accepted; the sequence must be echoed.
    if (reply.destination != at(sent, 3))
        exchange.faults |= ReplyDestination;
    if (at(sent, 2) != 0xFF && reply.source != at(sent, 2))
        exchange.faults |= ReplySource;
    if (reply.sequence != at(sent, 7))
        exchange.faults |= ReplySequence;
    const bool autosearch = at(sent, 5) == FunctionPanelMessage && at(sent, 6) == PanelMessageAutosearch;
    // An autosearch must be answered with the autosearch answer and nothing else; any other frame
    // with a PC command that is not the autosearch answer.
    if (autosearch ? reply.command != LinkAutosearchAnswer
                   : !isPcCommand(reply.command) || reply.command == LinkAutosearchAnswer)
        exchange.faults |= ReplyCommand;
    // The only reply allowed to carry data is a panel-view key of 4 bytes plus 2 CRC bytes, 6 in
    // all, with a valid key code.
    const bool dataOk = reply.length == 0
        || (reply.command == LinkPanelView && reply.length == 6 && reply.keyCode() >= 0);
    if (!dataOk)
        exchange.faults |= ReplyData;
}

bool MonitorPanel::waitIdle(int ms)
{
    return varnel::EventWait(ms).wakeOn(this, &MonitorPanel::exchangeFinished).until([this] { return !busy(); });
}

// Exchanges are logged in order, so this frame's exchange lands at index before, counting
// everything already logged, queued or in flight.
MonitorExchange MonitorPanel::exchange(const QByteArray &frame, bool expectReply)
{
    const qsizetype before = exchanges_.size() + queue_.size() + inFlight_.size();
    post(frame, expectReply);
    // The time to wait is per attempt times attempts plus 2 s: with a 1000 ms reply time-out above
    // noReplyWait(), a 2 ms byte gap, 12 bytes and 3 attempts, (1000 + 24 + 100) × 3 + 2000 = 5372
    // ms. Unlimited attempts are counted as 100.
    const int attempts = expectReply ? (maxAttempts_ > 0 ? maxAttempts_ : 100) : 1;
    const int perAttempt = std::max(replyTimeoutMs_, noReplyWait()) + byteGapMs_ * int(frame.size()) + 100;
    varnel::EventWait(perAttempt * attempts + 2000)
        .wakeOn(this, &MonitorPanel::exchangeFinished)
        .until([&] { return exchanges_.size() > before; });
    if (exchanges_.size() > before)
        return exchanges_[before];
    // Gave up waiting (a panel sending for ever to a monitor that never answers).
    abort();
    return exchanges_.value(before);
}

// Writes all frames back to back in one write, each with one attempt and no resend, and pairs
// replies with them in order. Returns nothing if the panel is still busy after waiting or there
// are no frames.
QList<MonitorExchange> MonitorPanel::burst(const QList<QByteArray> &frames)
{
    waitIdle(replyTimeoutMs_ * std::max(1, maxAttempts_) + 2000);
    if (busy() || frames.isEmpty())
        return {};
    drainToUnsolicited();
    const qsizetype before = exchanges_.size();
    QByteArray all;
    for (const QByteArray &f : frames) {
        Flight flight;
        flight.exchange.sent = f;
        flight.exchange.attempts = 1;
        flight.resend = false;
        inFlight_.append(flight);
        all += f;
        emit frameSent(f, 1);
    }
    writeAndWait(all);
    // Allows each frame one reply time-out, plus the byte gaps of the whole write, plus 2 s.
    const int total = replyTimeoutMs_ * int(frames.size()) + byteGapMs_ * int(all.size()) + 2000;
    varnel::EventWait(total)
        .wakeOn(this, &MonitorPanel::exchangeFinished)
        .until([&] { return exchanges_.size() >= before + frames.size(); });
    if (exchanges_.size() < before + frames.size())
        abort();
    return exchanges_.mid(before);
}

// Stops any byte-by-byte write and drops the queue, then ends each in-flight flight as unanswered
// so each is logged and reported.
void MonitorPanel::abort()
{
    queue_.clear();
    byteTimer_->stop();
    outgoing_.clear();
    outgoingDone_ = nullptr;
    writing_ = false;
    while (!inFlight_.isEmpty())
        finishFront(false);
}

void MonitorPanel::stayQuiet(int ms)
{
    // The condition never holds, so this waits the full ms.
    varnel::EventWait(ms).until([] { return false; });
}

void MonitorPanel::clearLog()
{
    exchanges_.clear();
    unsolicited_.clear();
}

// step_ starts at -1 because playNext() increments it before use.
void MonitorPanel::play(const QList<ScenarioStep> &steps)
{
    steps_ = steps;
    step_ = -1;
    playing_ = true;
    playNext();
}

void MonitorPanel::playNext()
{
    if (!playing_)
        return;
    ++step_;
    if (step_ >= steps_.size()) {
        playing_ = false;
        step_ = -1;
        emit scenarioFinished();
        return;
    }
    const ScenarioStep &s = steps_[step_];
    // A send step moves on when its exchange finishes, through finishFront(); a quiet step moves
    // on from its own timer.
    if (s.kind == ScenarioStep::Send) {
        post(s.bytes, s.expectReply);
        return;
    }
    const int index = step_;
    QTimer::singleShot(s.ms, this, [this, index] {
        // The timer is ignored if playing stopped or another step is current, for example after
        // play() restarted the scenario.
        if (!playing_ || step_ != index)
            return;
        MonitorExchange quiet;
        quiet.expectReply = false;
        emit stepFinished(index, quiet);
        playNext();
    });
}

namespace {

struct EventKind {
    const char *word;
    int subCode;
};
constexpr EventKind kEventWords[] = {
    {"event", PanelMessageOtherEvent},  {"fault", PanelMessageFault},
    {"disable", PanelMessageDisablement}, {"prealarm", PanelMessagePreAlarm},
    {"alarm", PanelMessageAlarm},       {"callpoint", PanelMessageCallPointAlarm},
};

// Base 0 accepts C notation, so 0x1F and 31 give the same value; only 0 to 255 is accepted.
bool byteValue(const QString &text, int &value)
{
    bool ok = false;
    value = text.toInt(&ok, 0);
    return ok && value >= 0 && value <= 255;
}

} // namespace

// Steps are built while parsing, so each frame takes its sequence number now and repeat resends
// the same bytes. The first bad line stops the parse, sets error with its 1-based line number, and
// returns the steps parsed before it.
ScenarioParse MonitorPanel::parseScenario(const QString &text)
{
    ScenarioParse out;
    QByteArray previous;
    bool previousExpects = true;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList words = QProcess::splitCommand(line);
        const auto fail = [&](const QString &why) {
            out.error = QStringLiteral("line %1: %2").arg(n + 1).arg(why);
            return out;
        };
        // A non-blank line that splits into no words is reported as unbalanced quotes.
        if (words.isEmpty())
            return fail(QStringLiteral("unbalanced quotes"));
        // A spoiled checksum applies to the message that follows on the line.
        int spoil = 0;  // 1 header, 2 data
        if (words[0] == QLatin1String("bad-header-crc") || words[0] == QLatin1String("bad-data-crc")) {
            spoil = words[0] == QLatin1String("bad-header-crc") ? 1 : 2;
            words.removeFirst();
            if (words.isEmpty())
                return fail(QStringLiteral("a message must follow the bad checksum"));
        }
        const QString word = words[0];
        const QStringList args = words.mid(1);
        ScenarioStep step;
        step.label = line;
        // value starts at 0 because the reset and silence branches rely on it being set there, not
        // by byteValue.
        int value = 0;
        if (word == QLatin1String("quiet")) {
            bool ok = false;
            step.kind = ScenarioStep::Quiet;
            step.ms = args.value(0).toInt(&ok);
            if (args.size() != 1 || !ok || step.ms < 0)
                return fail(QStringLiteral("quiet takes milliseconds"));
            out.steps.append(step);
            continue;
        }
        if (word == QLatin1String("repeat")) {
            // Repeats the previous message step, quiet steps not counted, with the same
            // expectation of a reply.
            if (previous.isEmpty())
                return fail(QStringLiteral("nothing to repeat"));
            step.bytes = previous;
            step.expectReply = previousExpects;
        } else if (word == QLatin1String("noise")) {
            bool ok = false;
            const int count = args.value(0).toInt(&ok);
            if (args.size() != 1 || !ok || count < 1)
                return fail(QStringLiteral("noise takes a number of bytes"));
            // 0x55 never starts a frame: each byte is a sync error of its own.
            step.bytes = QByteArray(count, '\x55');
            step.expectReply = false;
        } else if (word == QLatin1String("display")) {
            if (args.size() != 2)
                return fail(QStringLiteral("display takes two texts"));
            step.bytes = displayLines(args[0].toLatin1().toStdString(), args[1].toLatin1().toStdString());
        } else if (word == QLatin1String("texts")) {
            if (args.size() != 4)
                return fail(QStringLiteral("texts takes four texts"));
            std::array<std::string, 4> t;
            for (int i = 0; i < 4; ++i)
                t[std::size_t(i)] = args[i].toLatin1().toStdString();
            step.bytes = panelTexts({t[0], t[1], t[2], t[3]});
        } else if (word == QLatin1String("message")) {
            if (args.size() != 1 || !byteValue(args[0], value))
                return fail(QStringLiteral("message takes a sub-code"));
            step.bytes = message(value);
        } else if (word == QLatin1String("autosearch")) {
            int source = -1;
            if (args.size() > 1 || (args.size() == 1 && !byteValue(args[0], source)))
                return fail(QStringLiteral("autosearch takes an optional source address"));
            step.bytes = autosearch(source);
        } else if (word == QLatin1String("reset") || word == QLatin1String("silence")
                   || word == QLatin1String("command")) {
            value = word == QLatin1String("reset") ? DisplayReturnToNormal : DisplaySilenceSounds;
            if (word == QLatin1String("command") && (args.size() != 1 || !byteValue(args[0], value)))
                return fail(QStringLiteral("command takes a command byte"));
            step.bytes = displayCommand(value);
            step.expectReply = false;
        } else if (word == QLatin1String("frame")) {
            int function = 0, subCode = 0;
            if (args.size() != 2 || !byteValue(args[0], function) || !byteValue(args[1], subCode))
                return fail(QStringLiteral("frame takes a function and a sub-code"));
            step.bytes = frame(function, subCode);
            step.expectReply = false;
        } else {
            // The remaining words name an event kind; event itself takes the sub-code as its first
            // argument, the others have a fixed one.
            int subCode = -1;
            QStringList fields = args;
            for (const EventKind &k : kEventWords)
                if (word == QLatin1String(k.word))
                    subCode = k.subCode;
            if (subCode == PanelMessageOtherEvent) {
                if (fields.isEmpty() || !byteValue(fields.takeFirst(), subCode))
                    return fail(QStringLiteral("event takes a sub-code first"));
            }
            if (subCode < 0)
                return fail(QStringLiteral("unknown step \"%1\"").arg(word));
            // Hour and minute default to the time of parsing and can be set by fields.
            const QTime now = QTime::currentTime();
            ::sim::PanelEvent e;
            e.hour = std::uint8_t(now.hour());
            e.minute = std::uint8_t(now.minute());
            std::string zoneText, pointText;
            const QHash<QString, std::uint8_t *> numbers{
                {QStringLiteral("panel"), &e.panel},   {QStringLiteral("loop"), &e.loop},
                {QStringLiteral("zone"), &e.zone},     {QStringLiteral("address"), &e.address},
                {QStringLiteral("detail"), &e.detail}, {QStringLiteral("hour"), &e.hour},
                {QStringLiteral("minute"), &e.minute},
            };
            // Each field is name=value: zonetext and pointtext take text, the named numbers take a
            // byte value, and anything else fails the parse.
            for (const QString &field : fields) {
                const int eq = int(field.indexOf(QLatin1Char('=')));
                const QString key = field.left(eq);
                const QString v = field.mid(eq + 1);
                if (eq < 0)
                    return fail(QStringLiteral("expected name=value, not \"%1\"").arg(field));
                if (key == QLatin1String("zonetext"))
                    zoneText = v.toLatin1().toStdString();
                else if (key == QLatin1String("pointtext"))
                    pointText = v.toLatin1().toStdString();
                else if (numbers.contains(key) && byteValue(v, value))
                    *numbers.value(key) = std::uint8_t(value);
                else
                    return fail(QStringLiteral("bad field \"%1\"").arg(field));
            }
            // The texts must outlive the event() call below, which copies them into the frame.
            e.zoneText = zoneText;
            e.pointText = pointText;
            step.bytes = event(subCode, e);
        }
        // A spoiled frame is not expected to be answered, whatever its kind.
        if (spoil != 0) {
            step.bytes = toBytes(spoil == 1 ? ::sim::withBadHeaderCrc(toFrame(step.bytes))
                                            : ::sim::withBadDataCrc(toFrame(step.bytes)));
            step.expectReply = false;
        }
        previous = step.bytes;
        previousExpects = step.expectReply;
        out.steps.append(step);
    }
    return out;
}

} // namespace varnel::sim
