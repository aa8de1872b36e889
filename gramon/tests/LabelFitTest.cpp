// The labels of the indicator bar and of the fire-panel view show whole, accents and all, in
// every language of the suite, on a 1280 x 1024 screen.
#include "MainFrameTestSupport.h"

#include "FirePanelDlg.h"
#include "GramonTexts.h"
#include "LabelFit.h"
#include "Language.h"
#include "LanguageFiles.h"
#include "PanelEmulationDlg.h"

#include <QLabel>

using namespace gramon;

namespace {

// The shown texts of the labels under `root`.
QStringList labelTexts(const QWidget &root)
{
    QStringList out;
    for (const QLabel *l : root.findChildren<QLabel *>())
        if (l->isVisible())
            out << l->text();
    return out;
}

} // namespace

// Each label's ink, measured from its font's glyphs at 1x and 2x as the label lays its text out,
// stays inside the label, off its frame and margin, and the label inside the window: a capital's
// accent rising above a label just as high as its line, or a last letter running onto the frame,
// fails. The lamp and indicator texts are the language file's own, accented capitals included.
TEST_F(Monitor, TheIndicatorBarAndTheFirePanelViewShowEveryLabelWholeInEveryLanguage)
{
    const struct {
        const char *code;
        std::vector<const char *> accented;  // texts of the fire-panel view
    } languages[] = {
        {"ENG", {"SOUNDER DELAY", "RELAYS DISABLED"}},
        {"ESP", {"ALIMENTACIÓN", "AVERÍA", "DESCONEXIÓN", "RELÉS DESCONECTADOS", "EVACUACIÓN"}},
        {"ITA", {"RELÈ ESCLUSI"}},
        {"RUS", {"ЗАДЕРЖКА ОПОВЕЩАТЕЛЕЙ", "НЕИСПР./ОТКЛ. ОПОВЕЩАТЕЛЕЙ", "ВЫКЛ. ОПОВЕЩАТЕЛИ"}},
        {"PL", {"OPÓŹNIENIE SYGNALIZATORÓW", "POZA SŁUŻBĄ", "WŁĄCZ SYGNALIZATORY", "WYCISZ BRZĘCZYK"}},
        {"DK", {"RELÆER FRAKOBLET"}},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.code);
        ASSERT_TRUE(varnel::test::copyLanguageFile(varnel::fixtures::binDir(), dir.path(),
                                                   QLatin1String(kLanguageFileStem), QLatin1String(language.code)));
        ASSERT_TRUE(varnel::writeLanguage(QLatin1String(language.code)));
        ASSERT_TRUE(start());
        // Maximised on a 1280 x 1024 screen the window is 1280 wide, and asks for no more. The
        // offscreen screen is smaller: the bar is laid out at the width it has in such a window.
        EXPECT_LE(frame().minimumSizeHint().width(), 1280);
        QWidget *bar = frame().findChild<QWidget *>(QString::number(IDD_DIALOGBAR));
        ASSERT_NE(bar, nullptr);
        QApplication::processEvents();
        bar->resize(1280 - (frame().width() - bar->width()), bar->height());
        EXPECT_EQ(varnel::test::labelFitFaults(*bar, bar), "");
        const QStringList barTexts = labelTexts(*bar);
        for (int id : {kStrIndicatorAlarm, kStrIndicatorMultiple, kStrIndicatorFault, kStrIndicatorDisabled})
            EXPECT_TRUE(barTexts.contains(text(id))) << text(id).toStdString();

        {
            CFirePanelDlg view(frame().panelKeys(), frame().eventLog(), false, 600000, &frame());
            view.show();
            frame().panelKeys().setDisplayLine(0, "ALARM      Zone: 003   Loop: 1 Addr: 017");
            frame().panelKeys().setDisplayLine(1, "OFFICE FLOOR 2       SMOKE DETECTOR 17");
            QApplication::processEvents();
            EXPECT_LE(view.width(), 1280);
            EXPECT_LE(view.height(), 1024);
            EXPECT_EQ(varnel::test::labelFitFaults(view), "");
            const QStringList viewTexts = labelTexts(view);
            for (int id = kStrFpZoneAlarm; id <= kStrFpEvacuation; ++id)
                EXPECT_TRUE(viewTexts.contains(text(id))) << id << ' ' << text(id).toStdString();
            for (const char *accented : language.accented)
                EXPECT_TRUE(viewTexts.contains(QString::fromUtf8(accented))) << accented;
            view.reject();
        }
        {
            // The emulation panel prints its names the same way.
            CPanelEmulationDlg emulation(frame().panelKeys(), frame().eventLog(), false, &frame());
            emulation.show();
            QApplication::processEvents();
            EXPECT_EQ(varnel::test::labelFitFaults(emulation), "");
            emulation.reject();
        }
        app.reset();
    }
}
