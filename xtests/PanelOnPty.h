#pragma once
// The monitoring panel on a pseudo-terminal that the monitor's settings name as its port: the
// real-window cases in which the monitor answers a panel start from it.
#include "GramonApp.h"
#include "MonitorPanel.h"
#include "PanelStorm.h"
#include "PtyLink.h"
#include "SettingsStore.h"

#include <QSettings>
#include <QString>

#include <memory>

namespace varnel::xtest {

// A message unanswered for `resendMs` goes once and is not sent again; the storm sends events
// that raise no alarm (an alarm brings the main window to the front, and no window manager here
// keeps a keypad above it). The monitor finds the panel on COM9, with the settings in
// `settingsFolder`.
inline void setUpPanelOnPty(std::unique_ptr<PtyLink> &pty, std::unique_ptr<sim::MonitorPanel> &panel,
                            std::unique_ptr<PanelStorm> &storm, const QString &settingsFolder, int resendMs)
{
    pty = std::make_unique<PtyLink>();
    panel = std::make_unique<sim::MonitorPanel>();
    panel->attach(pty.get());
    panel->setDestination(0);
    panel->setReplyTimeout(resendMs);
    panel->setMaxAttempts(1);
    storm = std::make_unique<PanelStorm>(*panel, 0);
    QSettings(settingsFolder + QStringLiteral("/Ports.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("COM9"), pty->slavePath());
    auto s = openKey(QLatin1String(gramon::kGramonKey) + QLatin1Char('\\') + QLatin1String(gramon::kSettingsSection));
    s->setValue(QStringLiteral("ComPort"), 9);
    s->setValue(QStringLiteral("HardDir"), 1);
}

} // namespace varnel::xtest
