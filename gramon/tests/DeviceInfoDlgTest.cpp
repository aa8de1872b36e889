// The device properties dialogs: their fields by control number, the rows never filled, and
// texts longer than the old 50-character limit.
#include "DeviceInfoDlg.h"
#include "GramonTexts.h"
#include "Resources.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace gramon;

// Every case builds a fresh dialog and checks that its object name is its number, its title, that
// each listed field starts as an empty sunken label, and that it keeps an 80-character text whole.
TEST(DeviceInfoDlg, EachDialogHasItsFieldsAndCloses)
{
    struct Case {
        std::function<std::unique_ptr<DeviceInfoDlg>()> make;
        int id;
        QList<int> fields;
    };
    // Both device dialogs share these seven fields; the analog one adds field 147.
    const QList<int> device{IDC_INFO_TYPE, IDC_INFO_DEVICE, IDC_INFO_ZONE, IDC_INFO_POINT,
                            IDC_INFO_PANEL, IDC_INFO_LOOP, IDC_INFO_ADDRESS};
    const Case cases[] = {
        {[] { return std::make_unique<CNavObjectInfoDlg>(); }, 122, {141, 135, 143}},
        {[] { return std::make_unique<CAnalogDeviceInfoDlg>(); }, 143, device + QList<int>{147}},
        {[] { return std::make_unique<CAnalogPanelInfoDlg>(); }, 144, {141, 135, 127}},
        {[] { return std::make_unique<CConvDeviceInfoDlg>(); }, 145, device},
    };
    const QString longName(80, QLatin1Char('x'));
    for (const Case &c : cases) {
        // Failures are tagged with the dialog's number, since all four cases run in one test.
        SCOPED_TRACE(c.id);
        auto dlg = c.make();
        EXPECT_EQ(dlg->objectName(), QString::number(c.id));
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Device properties"));
        for (int control : c.fields) {
            auto *field = dlg->findChild<QLabel *>(QString::number(control));
            // A failed ASSERT here returns from the whole test, so the later dialogs go unchecked.
            ASSERT_NE(field, nullptr) << control;
            EXPECT_TRUE(field->text().isEmpty());
            EXPECT_EQ(field->frameShadow(), QFrame::Sunken);
            dlg->setField(control, longName);
            EXPECT_EQ(field->text(), longName);  // never cut
        }
        dlg->show();
        // The closing button is looked up under the number IDCANCEL.
        auto *ok = dlg->findChild<QPushButton *>(QString::number(IDCANCEL));
        ASSERT_NE(ok, nullptr);
        ok->click();
        EXPECT_FALSE(dlg->isVisible());
    }
}

TEST(DeviceInfoDlg, ThresholdRowsAreGreyedAndThePanelHasNoZone)
{
    CAnalogDeviceInfoDlg device;
    device.show();
    auto *pre = device.findChild<QLabel *>(QStringLiteral("150"));
    auto *alarm = device.findChild<QLabel *>(QStringLiteral("151"));
    ASSERT_TRUE(pre && alarm);
    EXPECT_EQ(pre->text(), QStringLiteral("-----"));
    EXPECT_TRUE(alarm->text().isEmpty());
    EXPECT_FALSE(pre->isEnabled());
    EXPECT_FALSE(alarm->isEnabled());
    EXPECT_TRUE(pre->isVisible());

    CAnalogPanelInfoDlg panel;
    panel.show();
    auto *zone = panel.findChild<QLabel *>(QStringLiteral("126"));
    ASSERT_NE(zone, nullptr);
    EXPECT_FALSE(zone->isVisible());
}
