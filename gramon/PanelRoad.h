#pragma once
// The first brand's receive road: what the monitor does with each decoded byte of the panel
// link. A complete panel message changes devices, shows and logs its event and is answered; a
// command to the display resets or silences it; errors and runs of bytes without a frame reset
// the link.
//
// The road never runs the event loop: the wait before a reply is a plain sleep, so every
// message is answered once, in order, before the byte pump hands over the next byte.
#include "ProtocolLibrary.h"

#include <QByteArray>
#include <QObject>

namespace gramon {

class CMainFrame;

class PanelRoad : public QObject {
    Q_OBJECT
public:
    // More bytes than this without a complete frame reset the link.
    static constexpr int kMaxBytesWithoutFrame = 300;

    explicit PanelRoad(CMainFrame &frame);

    // One decoded byte, as the receiver returned it.
    void receive(const DecodedFrame &frame);

    int LastSequence() const { return lastSequence_; }
    const QByteArray &LastReply() const { return lastReply_; }
    bool ReplyToggle() const { return replyToggle_; }

private:
    void panelMessage(const DecodedFrame &f);
    void displayCommand(const DecodedFrame &f);
    // The sub-code's own work; false for the sub-codes that are neither counted nor logged.
    bool work(const DecodedFrame &f, int &statusId, int &state);
    void displayLines(const DecodedFrame &f);
    void panelTexts(const DecodedFrame &f);
    void count(const DecodedFrame &f, int statusId, int state);
    void reply(const DecodedFrame &f);
    void replyWithViewOpen(const DecodedFrame &f);
    void send(const ReplyBuffer *frame);
    void storeHardDir();
    void recovery();

    CMainFrame &frame_;
    int lastSequence_ = -1;
    QByteArray lastReply_;
    bool replyToggle_ = true;
};

// Puts the road on the monitor's receive hook.
void installVarnelRoad(CMainFrame &frame);

} // namespace gramon
