// The properties command through its widgets: the line properties sheet and the font dialog.
#include "DialogTestSupport.h"
#include "DrawDoc.h"
#include "DrawObj.h"
#include "FakeView.h"
#include "FontDialog.h"
#include "LedrixTexts.h"
#include "LinePropsPage.h"
#include "UpDownControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace ledrix;
using namespace ledrix::test;

namespace {

QLineEdit *widthField(QWidget *sheet)
{
    // Page widgets are looked up by numeric object names. The result is null when the sheet has no
    // such child, and callers dereference it unchecked.
    return sheet->findChild<QLineEdit *>(QStringLiteral("102"));
}

QCheckBox *noneBox(QWidget *sheet)
{
    return sheet->findChild<QCheckBox *>(QStringLiteral("103"));
}

// Each test gets one rectangle with pen width 5 on both axes and a red brush. The modified flag is
// cleared so a test can tell whether the dialog changed the document.
class PropertiesDialogTest : public EditorTest {
protected:
    CDrawDoc doc;
    CDrawRect *rect = nullptr;

    void SetUp() override
    {
        EditorTest::SetUp();
        rect = makeRect(ShapeKind::rectangle, PlanRect{0, 10, 10, 0});
        doc.AddObject(rect);
        rect->pen.widthX = rect->pen.widthY = 5;
        rect->brush.colour = rgb(255, 0, 0);
        doc.SetModifiedFlag(false);
    }

    // Opens the sheet for `rect`, types `width`, presses OK and returns the messages shown;
    // the sheet is cancelled when OK left it open.
    QStringList typeWidthAndPressOk(const QString &width, QString *shown = nullptr, bool *stayedOpen = nullptr)
    {
        QStringList messages;
        // Registered before EditProperties opens the sheet. The callback then drives the modal
        // sheet from inside that call.
        whenModal<PropertySheet>([&](PropertySheet *sheet) {
            if (shown)
                *shown = widthField(sheet)->text();
            widthField(sheet)->setText(width);
            // Catches any message box the OK press brings up, records its text and accepts it, so
            // validation cannot block the test.
            QPointer<QTimer> watcher = whenModal<QMessageBox>([&](QMessageBox *box) {
                messages.append(box->text());
                box->accept();
            });
            press(sheet, QDialogButtonBox::Ok);
            // The QPointer is null if the watcher already deleted itself, and deleting null does
            // nothing. Either way the watcher cannot answer a later box.
            delete watcher.data();
            if (stayedOpen)
                *stayedOpen = sheet->isVisible();
            // A sheet still visible after OK means the width was refused. Cancel closes it so
            // EditProperties returns.
            if (sheet->isVisible())
                press(sheet, QDialogButtonBox::Cancel);
        });
        rect->EditProperties();
        return messages;
    }
};

} // namespace

TEST_F(PropertiesDialogTest, SheetShowsTheOutlineWidth)
{
    struct Case {
        int usePen;
        QString shown;
    };
    // With usePen 0 the field shows 0 rather than the stored 5, so zero in the field stands for no
    // outline.
    for (const Case &c : {Case{1, QStringLiteral("5")}, Case{0, QStringLiteral("0")}}) {
        rect->usePen = c.usePen;
        QString caption, tab, shown;
        bool none = true;
        whenModal<PropertySheet>([&](PropertySheet *sheet) {
            caption = sheet->windowTitle();
            tab = sheet->findChild<QTabWidget *>()->tabText(0);
            shown = widthField(sheet)->text();
            none = noneBox(sheet)->isChecked();
            press(sheet, QDialogButtonBox::Cancel);
        });
        rect->EditProperties();
        EXPECT_EQ(caption, QStringLiteral("Properties"));
        EXPECT_EQ(tab, QStringLiteral("General"));
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(none);
    }
    // Cancelling twice left the document unmodified.
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PropertiesDialogTest, OkAppliesTheWidth)
{
    struct Case {
        QString typed;
        int usePen;
        int width;
    };
    const Case cases[] = {
        {QStringLiteral("0"), 0, 5},       // no outline, the stored width kept
        {QStringLiteral("100"), 1, 100},
        {QStringLiteral(" 7 "), 1, 7},
        {QStringLiteral("5"), 1, 5},
    };
    for (const Case &c : cases) {
        doc.SetModifiedFlag(false);
        bool stayedOpen = true;
        EXPECT_TRUE(typeWidthAndPressOk(c.typed, nullptr, &stayedOpen).isEmpty()) << c.typed.toStdString();
        EXPECT_FALSE(stayedOpen);
        EXPECT_EQ(rect->usePen, c.usePen) << c.typed.toStdString();
        EXPECT_EQ(rect->pen.widthX, c.width) << c.typed.toStdString();
        EXPECT_EQ(rect->pen.widthY, c.width) << c.typed.toStdString();
        EXPECT_TRUE(doc.IsModified());
    }
}

TEST_F(PropertiesDialogTest, BadWidthsKeepThePageOpen)
{
    struct Case {
        QString typed;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("101"), QStringLiteral("Please enter an integer between 0 and 100.")},
        {QStringLiteral("4294967296"), QStringLiteral("Please enter a positive integer.")},
        {QStringLiteral("abc"), QStringLiteral("Please enter a positive integer.")},
        {QStringLiteral("-1"), QStringLiteral("Please enter a positive integer.")},
        {QString(), QStringLiteral("Please enter a positive integer.")},
    };
    for (const Case &c : cases) {
        bool stayedOpen = false;
        EXPECT_EQ(typeWidthAndPressOk(c.typed, nullptr, &stayedOpen), QStringList{c.message});
        EXPECT_TRUE(stayedOpen) << c.typed.toStdString();
    }
    // Each refused sheet was finally cancelled, so the stored pen is untouched.
    EXPECT_EQ(rect->usePen, 1);
    EXPECT_EQ(rect->pen.widthX, 5);
    EXPECT_FALSE(doc.IsModified()) << "the sheet was cancelled in the end";
}

TEST_F(PropertiesDialogTest, NoneSwitchesTheFill)
{
    for (bool tick : {true, false}) {
        whenModal<PropertySheet>([&](PropertySheet *sheet) {
            // The box's state comes from the previous pass, which starts with the brush in use.
            EXPECT_EQ(noneBox(sheet)->isChecked(), !tick);
            noneBox(sheet)->setChecked(tick);
            press(sheet, QDialogButtonBox::Ok);
        });
        rect->EditProperties();
        // None switches only useBrush, to 0 when ticked and back to 1 when cleared.
        EXPECT_EQ(rect->useBrush, tick ? 0 : 1);
        EXPECT_EQ(rect->brush, (LogBrush{BrushSolid, rgb(255, 0, 0), 0})) << "the stored brush stays";
    }
}

TEST_F(PropertiesDialogTest, CancelChangesNothing)
{
    // Both fields are changed before Cancel, and neither change may reach the rectangle or the
    // document.
    whenModal<PropertySheet>([&](PropertySheet *sheet) {
        widthField(sheet)->setText(QStringLiteral("0"));
        noneBox(sheet)->setChecked(true);
        press(sheet, QDialogButtonBox::Cancel);
    });
    rect->EditProperties();
    EXPECT_EQ(rect->usePen, 1);
    EXPECT_EQ(rect->useBrush, 1);
    EXPECT_EQ(rect->pen.widthX, 5);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PropertiesDialogTest, SpinArrowsStepWithinTheRange)
{
    CLinePropsPage page;
    page.penWidth = 99;
    // Loaded standalone with 99, one below the top of the range.
    page.loadData();
    auto *field = widthField(&page);
    auto *spin = page.findChild<UpDownControl *>(QStringLiteral("104"));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 0);
    EXPECT_EQ(spin->maximum(), 100);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), QStringLiteral("100"));
    // At 100 the Up key clamps instead of going past the maximum.
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_EQ(field->text(), QStringLiteral("100"));
    spin->findChild<QToolButton *>(QStringLiteral("down"))->click();
    EXPECT_EQ(field->text(), QStringLiteral("99"));
    field->setText(QStringLiteral("0"));
    // At 0 the Down key stays at the minimum.
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->text(), QStringLiteral("0"));
}

TEST_F(PropertiesDialogTest, TextOpensTheFontDialog)
{
    // FakeView records the document's update calls, so the test can check that the views were told
    // to redraw.
    FakeView view;
    doc.AddView(&view);
    auto *label = makeRect(ShapeKind::text, PlanRect{0, 0, 0, 0});
    doc.AddObject(label);
    label->textColour = rgb(255, 0, 0);
    const LogFont before = label->font;
    doc.SetModifiedFlag(false);

    // Cancel first: nothing changes.
    whenModal<FontDialog>([&](FontDialog *dialog) { press(dialog, QDialogButtonBox::Cancel); });
    // A text object opens the font dialog instead of the property sheet. After Cancel its font,
    // its colour and the views are unchanged.
    label->EditProperties();
    EXPECT_EQ(label->font, before);
    EXPECT_EQ(label->textColour, rgb(255, 0, 0));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(view.updates.isEmpty());

    QString startColour;
    whenModal<FontDialog>([&](FontDialog *dialog) {
        auto *colour = dialog->findChild<QComboBox *>(QStringLiteral("fontColour"));
        startColour = colour->currentText();
        colour->setCurrentIndex(12);   // blue
        dialog->findChild<QComboBox *>(QStringLiteral("fontSize"))->setCurrentText(QStringLiteral("24"));
        dialog->findChild<QCheckBox *>(QStringLiteral("fontUnderline"))->setChecked(true);
        press(dialog, QDialogButtonBox::Ok);
    });
    label->EditProperties();
    // The colour box starts at Black even though the label is red.
    EXPECT_EQ(startColour, QStringLiteral("Black")) << "the colour starts at black";
    EXPECT_EQ(label->textColour, rgb(0, 0, 255));
    EXPECT_EQ(label->font.height, -33);
    EXPECT_EQ(label->font.width, 0);
    EXPECT_EQ(label->font.underline, 1);
    EXPECT_EQ(label->font.weight, 700);
    // Only size, underline and colour were changed; the other fields come from the dialog's result
    // as checked.
    EXPECT_EQ(label->font.face(), QStringLiteral("System")) << "a face left alone stays as stored";
    EXPECT_TRUE(doc.IsModified());
    ASSERT_FALSE(view.updates.isEmpty());
    // The last update carries HintAll.
    EXPECT_EQ(view.updates.last().hint, HintAll);
    doc.RemoveView(&view);
}

// Pictures of the dialogs for looking at, in English and with Russian texts:
// VARNEL_GRAB_DIR=/tmp/grabs ledrix_tests --gtest_filter='*Grab*'
TEST(PropertiesDialogGrab, GrabDialogs)
{
    // Skipped unless the variable names a folder, so ordinary runs write no pictures.
    const QString dir = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(dir);
    const QHash<int, QString> russian{
        {kStrProperties, QStringLiteral("Свойства")}, {kStrGeneral, QStringLiteral("Общие")},
        {kStrExternalLine, QStringLiteral("Внешняя линия")}, {kStrWidth, QStringLiteral("Толщина:")},
        {kStrFill, QStringLiteral("Заливка")}, {kStrNone, QStringLiteral("Нет")},
        {kStrFontTitle, QStringLiteral("Шрифт")}, {kStrFontFace, QStringLiteral("&Шрифт:")},
        {kStrFontStyle, QStringLiteral("Н&ачертание:")}, {kStrFontSize, QStringLiteral("&Размер:")},
        {kStrFontEffects, QStringLiteral("Видоизменение")}, {kStrFontStrikeOut, QStringLiteral("&Зачёркнутый")},
        {kStrFontUnderline, QStringLiteral("&Подчёркнутый")}, {kStrFontColour, QStringLiteral("&Цвет:")},
        {kStrFontSample, QStringLiteral("Образец")}, {kStrStyleRegular + 3, QStringLiteral("Полужирный курсив")},
        {kStrColourFirst + 14, QStringLiteral("Морская волна")},
    };
    for (const char *language : {"en", "ru"}) {
        if (QByteArray(language) == "ru")
            texts().setLookup([&](int id) -> std::optional<QString> {
                const auto it = russian.constFind(id);
                return it == russian.constEnd() ? std::nullopt : std::optional<QString>(*it);
            });
        PropertySheet sheet(text(kStrProperties));
        auto *page = new CLinePropsPage(&sheet);
        page->penWidth = 5;
        sheet.addPage(page);
        sheet.show();
        QApplication::processEvents();
        EXPECT_TRUE(sheet.grab().save(QStringLiteral("%1/lineprops_%2.png").arg(dir, language)));
        // The sheet is also rendered into pixmaps at ratios 1 and 2. The device pixel ratio makes
        // it paint at its logical size into twice the pixels.
        for (qreal ratio : {1.0, 2.0}) {
            QPixmap pixmap(sheet.size() * ratio);
            pixmap.setDevicePixelRatio(ratio);
            sheet.render(&pixmap);
            pixmap.save(QStringLiteral("%1/lineprops_%2_%3x.png").arg(dir, language).arg(ratio));
        }
        // The font dialog is grabbed with the same texts.
        FontDialog font(defaultFont(), 0);
        font.show();
        QApplication::processEvents();
        EXPECT_TRUE(font.grab().save(QStringLiteral("%1/font_%2.png").arg(dir, language)));
    }
    // Clears the lookup so later tests in the same run do not get the Russian texts.
    texts().setLookup({});
}
