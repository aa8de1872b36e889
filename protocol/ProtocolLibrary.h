#pragma once
/* The interface of a panel protocol library: three C functions and the records they hand over.
 * The monitor loads whichever brand's library sits in its folder, so this is plain C with a
 * fixed layout, and any brand's library is built against this same header. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#define PROTOCOL_STATIC_ASSERT(condition, message) static_assert(condition, message)
#else
#define PROTOCOL_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#endif

#define PROTOCOL_EXPORT __attribute__((visibility("default")))

enum { PROTOCOL_TEXT_SIZE = 41, PROTOCOL_TEXT_CHARACTERS = 40, PROTOCOL_REPLY_CAPACITY = 256 };

/* `result` of a call of RXDecoder; any other value is the function code of a frame for the PC. */
enum DecodeResult { DecodeByteTaken = 1, DecodeOtherAddress = 2, DecodeError = 3 };

/* Function codes (frame byte 5) of the monitoring link. */
enum LinkFunction { FunctionPanelMessage = 26, FunctionDisplayCommand = 27, FunctionPcReply = 28 };

/* Sub-code (frame byte 6) of a panel message. */
enum PanelMessageKind {
    PanelMessageDisplayLines = 0,   /* text1, text2 */
    PanelMessageNoDisplay = 1,
    PanelMessageFourTexts = 2,      /* text1 to text4 */
    PanelMessageAutosearch = 3,
    PanelMessageOtherEvent = 15,    /* 15 to 20: event bytes and text1 */
    PanelMessageFault = 16,
    PanelMessageDisablement = 17,
    PanelMessagePreAlarm = 18,
    PanelMessageAlarm = 19,
    PanelMessageCallPointAlarm = 20
};

/* Command byte of a function-27 frame. */
enum DisplayCommand { DisplayReturnToNormal = 1, DisplaySilenceSounds = 4 };

/* `detail` of a fault message; 100 and above are faults of the panel itself. */
enum FaultType {
    FaultNoAnswer = 0,
    FaultDoubleResponse = 1,
    FaultTypeChanged = 2,
    FaultShortCircuit = 3,
    FaultOpenCircuit = 4,
    FaultLoop = 100,
    FaultSounders = 101,
    FaultPower = 102,
    FaultEarth = 103,
    FaultOutOfService = 104,
    FaultSystem = 105,
    FaultRs485 = 106
};

/* Command byte of a frame from the PC. */
enum LinkCommand {
    LinkAcknowledge = 0,
    LinkFirstAcknowledge = 1,
    LinkReset = 2,
    LinkSoundersOn = 3,
    LinkSoundersSilence = 4,
    LinkSilenceBuzzer = 5,
    LinkPanelView = 25,          /* with a key code as data when the length byte is not 0 */
    LinkAutosearchAnswer = 226
};

/* The record RXDecoder returns. Its layout is shared with every brand's library: never move a
 * field. Texts are NUL-terminated within their 41 bytes. */
typedef struct DecodedFrame {
    int32_t result;
    uint8_t incidentNumber;         /* second brand only */
    uint8_t messageCode;            /* second brand only */
    uint8_t statusFlags;            /* second brand only */
    uint8_t reserved1[20];
    uint8_t subCode;
    uint8_t destination;
    uint8_t source;
    uint8_t sequence;
    uint8_t hasData;
    char text1[PROTOCOL_TEXT_SIZE];
    char text2[PROTOCOL_TEXT_SIZE];
    char text3[PROTOCOL_TEXT_SIZE];
    char text4[PROTOCOL_TEXT_SIZE];
    uint8_t panel;
    uint8_t loop;                   /* 0: an event of the panel itself */
    uint8_t zone;
    uint8_t address;
    uint8_t hour;
    uint8_t minute;
    uint8_t detail;                 /* FaultType of a fault; the point value of an alarm */
    uint8_t eventByte7;
    uint8_t eventByte8;
    uint8_t reserved2[43];
} DecodedFrame;

PROTOCOL_STATIC_ASSERT(sizeof(DecodedFrame) == 248, "DecodedFrame is 248 bytes");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, result) == 0, "result");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, incidentNumber) == 4, "incidentNumber");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, messageCode) == 5, "messageCode");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, statusFlags) == 6, "statusFlags");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, reserved1) == 7, "reserved1");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, subCode) == 27, "subCode");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, destination) == 28, "destination");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, source) == 29, "source");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, sequence) == 30, "sequence");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, hasData) == 31, "hasData");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, text1) == 32, "text1");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, text2) == 73, "text2");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, text3) == 114, "text3");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, text4) == 155, "text4");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, panel) == 196, "panel");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, loop) == 197, "loop");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, zone) == 198, "zone");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, address) == 199, "address");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, hour) == 200, "hour");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, minute) == 201, "minute");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, detail) == 202, "detail");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, eventByte7) == 203, "eventByte7");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, eventByte8) == 204, "eventByte8");
PROTOCOL_STATIC_ASSERT(offsetof(DecodedFrame, reserved2) == 205, "reserved2");

/* The frame TXDecoder built: `count` bytes in `bytes`. */
typedef struct ReplyBuffer {
    uint32_t count;
    uint8_t bytes[PROTOCOL_REPLY_CAPACITY];
} ReplyBuffer;

PROTOCOL_STATIC_ASSERT(offsetof(ReplyBuffer, bytes) == 4, "ReplyBuffer bytes follow the count");

/* The brand name: "Varnel" for this library. Lives as long as the library. */
PROTOCOL_EXPORT const char *ProtocolName(void);

/* Takes one received byte and returns the whole current record; `result` tells what this byte
 * did. One receiver per process; peerAddress is not read. */
PROTOCOL_EXPORT DecodedFrame RXDecoder(uint8_t byte, uint8_t ownAddress, uint8_t peerAddress);

/* Builds a reply frame; only the low byte of each argument counts and `extra` is not read.
 * The result stays valid and unchanged until the next call. NULL for a command this library
 * does not send, and the previous frame is then left as it was. */
PROTOCOL_EXPORT const ReplyBuffer *TXDecoder(int32_t dataByte, int32_t srcAddr, int32_t dstAddr,
                                             int32_t cmd, int32_t seq, int32_t lenByte,
                                             int32_t extra);

/* For callers that look the functions up by name. */
typedef const char *(*ProtocolNameFunction)(void);
typedef DecodedFrame (*RXDecoderFunction)(uint8_t, uint8_t, uint8_t);
typedef const ReplyBuffer *(*TXDecoderFunction)(int32_t, int32_t, int32_t, int32_t, int32_t,
                                                int32_t, int32_t);

#ifdef __cplusplus
}
#endif
