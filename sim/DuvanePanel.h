#pragma once
// A panel of the second brand: it is polled rather than answered. It answers each poll with its
// status (latest incident number, status letter, status bits) or with a text message waiting to
// go, serves its incidents one by one on request, and records every frame and key it receives.
#include "Link.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

namespace varnel::sim {

struct DuvaneIncident {
    int messageCode = 0;
    int panel = 1;
    int loop = 0;
    int zone = 0;
    int address = 0;
    int detail = 0;
    QByteArray text;  // the panel's own bytes, up to 40
};

// A frame from the PC, as it came.
struct DuvaneRequest {
    QByteArray bytes;
    bool crcOk = false;
    int destination = -1;
    int source = -1;
    int function = -1;
    int command = -1;
    int sequence = -1;
    int data = -1;  // the data byte of a key or an incident request; -1 for none
};

// A key the PC sent: command 38 with the code, or 200 with the code divided by ten.
struct DuvaneKey {
    int command = 0;
    int data = 0;
    int destination = 0;
    bool operator==(const DuvaneKey &) const = default;
};

class DuvanePanel : public QObject {
    Q_OBJECT
public:
    explicit DuvanePanel(QObject *parent = nullptr);

    void attach(varnel::Link *link);
    void detach();

    // The panel's address: it answers frames to it (and to 0xFF); keys to address 0 are taken
    // and not answered.
    void setAddress(int address) { address_ = address; }
    int address() const { return address_; }

    // Incidents are numbered from 1; the status reports the number of the latest (mod 256).
    void addIncident(const DuvaneIncident &incident) { incidents_.append(incident); }
    const QList<DuvaneIncident> &incidents() const { return incidents_; }
    void clearIncidents() { incidents_.clear(); }
    // The status letter of every status ('F', 'B', ...; 0 by default).
    void setStatusCode(int code) { statusCode_ = code; }
    // Status bits for the next status only, in order, one set per status.
    void queueStatusFlags(int flags) { flags_.append(flags); }
    // A text message that answers the next poll instead of a status.
    void queueText(const QByteArray &line1, const QByteArray &line2) { texts_.append({line1, line2}); }

    // Answers nothing at all while set; frames are still recorded.
    void setSilent(bool silent) { silent_ = silent; }
    // Leaves incident requests unanswered while set.
    void setAnswerIncidents(bool answer) { answerIncidents_ = answer; }
    // Answers this many milliseconds after a request (0: at once).
    void setReplyDelay(int ms) { replyDelay_ = ms; }

    // Unasked frames, sent at once.
    void sendStatus();
    void sendIncident(int number);
    void sendText(const QByteArray &line1, const QByteArray &line2);

    const QList<DuvaneRequest> &received() const { return received_; }
    QList<int> commands() const;  // the command byte of every frame received with good CRCs
    const QList<DuvaneKey> &keys() const { return keys_; }
    void clearLog();

signals:
    void requestReceived();

private:
    struct Text {
        QByteArray line1, line2;
    };
    void onReadyRead();
    void parse();
    void handle(const DuvaneRequest &request);
    void answer(const DuvaneRequest &request);
    QByteArray statusFrame(int destination);
    QByteArray incidentFrame(int destination, int number) const;
    QByteArray textFrame(int destination, const Text &text) const;
    void write(const QByteArray &frame);

    QPointer<varnel::Link> link_;
    QByteArray input_;
    int address_ = 1;
    QList<DuvaneIncident> incidents_;
    int statusCode_ = 0;
    QList<int> flags_;
    QList<Text> texts_;
    bool silent_ = false;
    bool answerIncidents_ = true;
    int replyDelay_ = 0;
    int pcAddress_ = 0;  // where unasked frames go: the source of the last request
    mutable int sequence_ = 0;
    QList<DuvaneRequest> received_;
    QList<DuvaneKey> keys_;
};

} // namespace varnel::sim
