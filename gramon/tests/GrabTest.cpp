// Pictures of the monitor's windows for looking at, in English and in Russian, at 1x and 2x:
// VARNEL_GRAB_DIR=/tmp/grabs xvfb-run -a gramon_tests --gtest_filter='*Grab*'
#include "MonitorTestSupport.h"

#include "AboutDlg.h"
#include "GramonApp.h"
#include "Language.h"
#include "SettingsStore.h"

#include <QApplication>

using namespace gramon;

namespace {

void save(QWidget &w, const QString &dir, const QString &name)
{
    w.show();
    QApplication::processEvents();
    for (qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(w.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::white);
        w.render(&pixmap);
        EXPECT_TRUE(pixmap.save(QStringLiteral("%1/%2_%3x.png").arg(dir, name).arg(ratio)));
    }
}

} // namespace

TEST_F(MonitorFolder, GrabWindows)
{
    const QString dir = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(dir);
    for (const char *language : {"ENG", "RUS"}) {
        varnel::writeLanguage(QLatin1String(language));
        CGramonApp app(folder(), {&::ProtocolName, &::RXDecoder, &::TXDecoder});
        ASSERT_TRUE(app.InitInstance());
        const QString suffix = QString::fromLatin1(language).toLower();
        CAboutDlg about;
        save(about, dir, "about_" + suffix);
    }
}
