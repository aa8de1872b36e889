#pragma once
// A monitor started for a chosen protocol brand, quiet (no watchdog rows, no start-up
// messages), for the tests of the menu's commands and the configuration dialogs.
#include "MainFrameTestSupport.h"

#include "ProtocolLibrary.h"

#include <QSqlQuery>

inline const char *g_brand = "Varnel";
inline const char *brandName()
{
    return g_brand;
}

inline constexpr char kRestart[] = "In order for the changes to take effect, the program must be restarted";

class BrandMonitor : public Monitor {
protected:
    bool startBrand(const char *brand = "Varnel")
    {
        g_brand = brand;
        if (!start({&brandName, &::RXDecoder, &::TXDecoder}))
            return false;
        frame().watchdogTimer()->stop();
        prompts.messages.clear();
        return true;
    }
};
