#pragma once
// The monitor with the monitoring panel simulator on its port: port 9 names a pseudo-terminal
// whose other end the panel talks on, addressed to the PC. The panel gives a message up after
// kResendMs without a reply and sends its next, never the same again. The timers that would add
// rows of their own are off.
#include "MainFrameTestSupport.h"

#include "MonitorPanel.h"
#include "PtyLink.h"

class MonitorOnPanelLink : public Monitor {
protected:
    // Only a fault makes a wait last this long.
    static constexpr int kFaultMs = 30000;
    // A monitor that listens answers far sooner, however loaded the machine; one whose port is
    // closed never does, at any speed.
    static constexpr int kResendMs = 2000;

    void SetUp() override
    {
        Monitor::SetUp();
        // The receiver is one per process: an earlier test's broken frame must not eat these.
        for (int i = 0; i < 600 && ::RXDecoder(0x55, 0, 0).result != DecodeError; ++i) {
        }
        port9(pty.slavePath());
        settings({{"HardDir", 1}});
        timings.watchdog = kNever;
        timings.rotation = kNever;
        panel.attach(&pty);
        panel.setDestination(0);
        panel.setReplyTimeout(kResendMs);
        panel.setMaxAttempts(1);
    }
    void TearDown() override
    {
        panel.abort();
        panel.detach();
        Monitor::TearDown();
    }

    varnel::PtyLink pty;
    varnel::sim::MonitorPanel panel;
};
