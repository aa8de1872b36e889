// The "Document Properties" sheet through its widgets, on documents saved and reopened.
#include "LedrixTexts.h"
#include "PlanTestSupport.h"
#include "SummaryPages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

using namespace ledrix;
using namespace ledrix::test;

namespace {

// The tests use the fixture's doc, path() and clock now, all supplied by PlanTest.
class SummaryPagesTest : public PlanTest {};

// Finds the label whose object name is the decimal control id. If no such label exists, it returns
// a marker string that carries the id, so a failed comparison names the missing control instead of
// dereferencing null. For example, a missing id 7 reads "<missing 7>".
QString shown(QWidget *sheet, int id)
{
    auto *label = sheet->findChild<QLabel *>(QString::number(id));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(id);
}

// Runs the Document information command; `act` works the sheet while it is open.
void runSheet(CDrawDoc &doc, const std::function<void(CDocPropertiesSheet *)> &act)
{
    // A zero-delay single shot runs only once an event loop turns. The sheet is looked up as the
    // active modal widget, so the command below must open it modally, and its loop then runs act.
    // Queuing the timer after the command would leave act unrun until the sheet had closed.
    QTimer::singleShot(0, [act] {
        auto *sheet = qobject_cast<CDocPropertiesSheet *>(QApplication::activeModalWidget());
        // ASSERT_NE inside the lambda returns only from the lambda. With no sheet, act is skipped
        // and the failure is recorded.
        ASSERT_NE(sheet, nullptr);
        act(sheet);
    });
    // OnCmdMsg returns only after act has closed the sheet through one of its buttons.
    doc.OnCmdMsg(ID_DOCUMENT_INFO);
}

void press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    // The click goes through the named button box, so OK and Cancel reach the sheet by the same
    // signals a user's click sends.
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttons"))->button(which)->click();
}

} // namespace

// The first save gives the sheet a saved file to report on: revision 1, one page, no print date
// and zero edit time. After OK, a second save and a fresh CDrawDoc check that the edits come back
// from the file and that the revision has advanced to 2.
TEST_F(SummaryPagesTest, ShowsANewDocumentAndWritesTheSixFieldsOnOk)
{
    WidgetDocumentPrompts widgets;
    doc.setPrompts(&widgets);
    doc.OnNewDocument();
    ASSERT_TRUE(doc.OnSaveDocument(path(QStringLiteral("p.prt"))));

    runSheet(doc, [](CDocPropertiesSheet *sheet) {
        EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Document Properties"));
        auto *tabs = sheet->findChild<QTabWidget *>(QStringLiteral("pages"));
        EXPECT_EQ(tabs->tabText(0), QStringLiteral("Summary"));
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Statistics"));
        EXPECT_EQ(shown(sheet, kIdcAppName), QStringLiteral("Ledrix"));
        EXPECT_EQ(shown(sheet, kIdcRevision), QStringLiteral("1"));
        EXPECT_EQ(shown(sheet, kIdcPages), QStringLiteral("1"));
        EXPECT_EQ(shown(sheet, kIdcLastPrinted), QString());
        EXPECT_FALSE(shown(sheet, kIdcCreated).isEmpty());
        EXPECT_EQ(shown(sheet, kIdcEditTime), QStringLiteral("0 min"));
        // Five fields are line edits filled from this table. Comments is a plain text edit, which
        // makes six, and its embedded line break checks that multi-line text survives.
        const std::pair<int, const char *> fields[] = {{kIdcAuthor, "Ana"}, {kIdcKeywords, "exits"},
                                                       {kIdcTitle, "Ground floor"}, {kIdcSubject, "Fire plan"},
                                                       {kIdcTemplate, "Standard"}};
        for (const auto &[id, value] : fields)
            sheet->findChild<QLineEdit *>(QString::number(id))->setText(QString::fromUtf8(value));
        sheet->findChild<QPlainTextEdit *>(QString::number(kIdcComments))->setPlainText(QStringLiteral("line 1\nline 2"));
        press(sheet, QDialogButtonBox::Ok);
    });
    // OK only marks the document modified; the save below is what puts the edits in the file that
    // reopened reads.
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.OnSaveDocument(path(QStringLiteral("p.prt"))));

    CDrawDoc reopened;
    // The reopened document gets the same prompts as doc, so opening it behaves the same way.
    reopened.setPrompts(&widgets);
    ASSERT_TRUE(reopened.OnOpenDocument(path(QStringLiteral("p.prt"))));
    runSheet(reopened, [](CDocPropertiesSheet *sheet) {
        EXPECT_EQ(sheet->findChild<QLineEdit *>(QString::number(kIdcAuthor))->text(), QStringLiteral("Ana"));
        EXPECT_EQ(sheet->findChild<QLineEdit *>(QString::number(kIdcTitle))->text(), QStringLiteral("Ground floor"));
        EXPECT_EQ(sheet->findChild<QLineEdit *>(QString::number(kIdcTemplate))->text(), QStringLiteral("Standard"));
        EXPECT_EQ(sheet->findChild<QPlainTextEdit *>(QString::number(kIdcComments))->toPlainText(),
                  QStringLiteral("line 1\nline 2"));
        EXPECT_EQ(shown(sheet, kIdcLastAuthor), QStringLiteral("Ana"));
        EXPECT_EQ(shown(sheet, kIdcRevision), QStringLiteral("2"));
        EXPECT_FALSE(shown(sheet, kIdcLastSaved).isEmpty());

        // Cancel changes nothing.
        sheet->findChild<QLineEdit *>(QString::number(kIdcAuthor))->setText(QStringLiteral("Someone else"));
        press(sheet, QDialogButtonBox::Cancel);
    });
    // Cancel discards the changed author field: the document stays unmodified and the summary
    // still holds the saved author.
    EXPECT_FALSE(reopened.IsModified());
    EXPECT_EQ(reopened.summary->author(), QStringLiteral("Ana"));
}

// 90 minutes of ticks are stored, the edit timer is started and the document is exported and
// reopened. The first sheet shows the stored 90. Then the fixture clock moves on by 7.5 minutes,
// and a new sheet shows 90 + 7.5 = 97.5 as "97 min", so part minutes are dropped.
TEST_F(SummaryPagesTest, EditTimeCountsFromTheStoredTimeUpToNow)
{
    doc.OnNewDocument();
    doc.summary->setEditTimeTicks(90 * kTicksPerMinute);
    doc.summary->StartEditTimer();
    ASSERT_TRUE(doc.SaveExport(path(QStringLiteral("t.prt"))));

    CDrawDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path(QStringLiteral("t.prt"))));
    {
        // The sheet is built directly on the summary, without the command, so no modal loop is
        // needed. The block destroys it before the clock moves.
        CDocPropertiesSheet sheet(*reopened.summary);
        sheet.show();
        EXPECT_EQ(shown(&sheet, kIdcEditTime), QStringLiteral("90 min"));
    }
    now += 7 * kTicksPerMinute + kTicksPerMinute / 2;
    CDocPropertiesSheet later(*reopened.summary);
    later.show();
    EXPECT_EQ(shown(&later, kIdcEditTime), QStringLiteral("97 min"));
}

// Pictures of the sheet for looking at, in English and with Russian texts:
// VARNEL_GRAB_DIR=/tmp/grabs ledrix_tests --gtest_filter='*Grab*'
TEST_F(SummaryPagesTest, GrabSheet)
{
    // Skipped unless the variable names an output folder. Otherwise it writes 2 languages × 2
    // pages × 2 pixel ratios = 8 images, for example docprops_ru_1_2x.png for the Statistics page
    // in Russian at ratio 2.
    const QString dir = qEnvironmentVariable("VARNEL_GRAB_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "VARNEL_GRAB_DIR not set";
    QDir().mkpath(dir);
    // The text ids are keyed as a base plus an index, for example kStrStatisticsLabels + 3 for the
    // fourth statistics label.
    const QHash<int, QString> russian{
        {kStrDocProperties, QStringLiteral("Свойства документа")}, {kStrSummary, QStringLiteral("Сводка")},
        {kStrStatistics, QStringLiteral("Статистика")},
        {kStrSummaryLabels + 0, QStringLiteral("Приложение:")}, {kStrSummaryLabels + 1, QStringLiteral("Автор:")},
        {kStrSummaryLabels + 2, QStringLiteral("Ключевые слова:")}, {kStrSummaryLabels + 3, QStringLiteral("Примечания:")},
        {kStrSummaryLabels + 4, QStringLiteral("Название:")}, {kStrSummaryLabels + 5, QStringLiteral("Тема:")},
        {kStrSummaryLabels + 6, QStringLiteral("Шаблон:")},
        {kStrStatisticsLabels + 0, QStringLiteral("Последним изменял:")},
        {kStrStatisticsLabels + 1, QStringLiteral("Номер редакции:")},
        {kStrStatisticsLabels + 2, QStringLiteral("Общее время правки:")},
        {kStrStatisticsLabels + 3, QStringLiteral("Последняя печать:")},
        {kStrStatisticsLabels + 4, QStringLiteral("Создан:")},
        {kStrStatisticsLabels + 5, QStringLiteral("Последнее сохранение")},
        {kStrStatisticsLabels + 6, QStringLiteral("Страниц:")}, {kStrStatisticsLabels + 7, QStringLiteral("Слов:")},
        {kStrStatisticsLabels + 8, QStringLiteral("Знаков:")},
        {kStrStatisticsLabels + 9, QStringLiteral("Уровень защиты:")},
    };
    doc.OnNewDocument();
    doc.summary->setAuthor(QStringLiteral("Ana"));
    doc.OnSaveDocument(path(QStringLiteral("g.prt")));
    for (const char *language : {"en", "ru"}) {
        // The lookup is installed only on the ru pass, so the en pass uses whatever texts are in
        // place before it. The lambda holds russian by reference, and the table outlives the loop.
        if (QByteArray(language) == "ru")
            texts().setLookup([&](int id) -> std::optional<QString> {
                const auto it = russian.constFind(id);
                return it == russian.constEnd() ? std::nullopt : std::optional<QString>(*it);
            });
        // A fresh sheet is built on each pass, after that pass's lookup is in place.
        CDocPropertiesSheet sheet(*doc.summary);
        sheet.show();
        // Processing events before grabbing lets the shown sheet and the newly selected page lay
        // themselves out.
        QApplication::processEvents();
        auto *tabs = sheet.findChild<QTabWidget *>(QStringLiteral("pages"));
        for (int page = 0; page < 2; ++page) {
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            for (qreal ratio : {1.0, 2.0}) {
                // The pixmap is sized by the ratio, and its device pixel ratio is set to match, so
                // render paints the sheet at its logical size. At ratio 2.0 that uses twice the
                // pixels in each direction.
                QPixmap pixmap(sheet.size() * ratio);
                pixmap.setDevicePixelRatio(ratio);
                sheet.render(&pixmap);
                EXPECT_TRUE(pixmap.save(QStringLiteral("%1/docprops_%2_%3_%4x.png").arg(dir, language).arg(page).arg(ratio)));
            }
        }
    }
    // Clearing the lookup keeps the Russian texts out of later tests.
    texts().setLookup({});
}
