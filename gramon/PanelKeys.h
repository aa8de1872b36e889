#pragma once
// What the panel dialogs (the fire-panel view and the emulation dialog) share with the receive
// roads: the codes of the keys pressed, waiting to be sent, and the display the roads write to
// while a dialog is open. One per monitor, owned by the main window.
//
// The dialogs append to the queues and drop what is left when they close; the roads take codes
// from the front, and only while a dialog is open.
#include <QByteArray>
#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>

#include <array>

namespace gramon {

// The emulation dialog's silence key: silence the sirens, or reactivate them.
inline constexpr quint8 kSilenceCode = 50;
inline constexpr quint8 kReactivateCode = 90;

struct PanelKeys {
    // The fire-panel view or the emulation dialog is open.
    bool PanelDialogOpen = false;
    // Codes of the fire-panel view's keys, oldest first.
    QByteArray PanelCommandQueue;
    // Codes of the emulation dialog's keys, oldest first.
    QByteArray EmulationKeyQueue;
    // The second brand's sirens are silenced as far as the monitor knows.
    bool SilenceLampOn = false;

    static inline const QColor kSilenceLampOnColour{255, 255, 0};
    static inline const QColor kSilenceLampOffColour{192, 192, 192};

    // The open dialog's display lines (four in the fire-panel view, two in the emulation dialog)
    // and the emulation dialog's silence lamp; null while no dialog shows them.
    std::array<QPointer<QLabel>, 4> displayLines;
    QPointer<QLabel> silenceLamp;

    // Line `n` (0-based) of the open dialog's display; nothing while none is bound.
    void setDisplayLine(int n, const QString &text)
    {
        if (n >= 0 && n < int(displayLines.size()) && displayLines[n])
            displayLines[n]->setText(text);
    }

    // Sets SilenceLampOn and paints the lamp when the emulation dialog shows it.
    void setSilenceLamp(bool on)
    {
        SilenceLampOn = on;
        if (!silenceLamp)
            return;
        QPalette p = silenceLamp->palette();
        p.setColor(QPalette::Window, on ? kSilenceLampOnColour : kSilenceLampOffColour);
        silenceLamp->setPalette(p);
    }

    // A dialog no longer shows the display or the lamp.
    void unbind()
    {
        for (auto &line : displayLines)
            line = nullptr;
        silenceLamp = nullptr;
    }
};

} // namespace gramon
