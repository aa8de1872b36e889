/*
 * Tests the password keypad by pressing its buttons as a user would. A table of cases stores the
 * two passwords and gives an action that runs inside the dialog's modal loop. For each case the
 * test checks what exec returns, whether the incorrect-key notice appeared meanwhile, and what
 * matchesPassword2 reports afterwards. A second test checks the keypad's widgets, and that the
 * notice dialog ends with IDOK without any input.
 */
#include "MainFrameTestSupport.h"

#include "GramonTexts.h"

#include <QLabel>

using namespace gramon;

namespace {

// One row of the keypad table: the passwords to store, the action to run while the keypad is open,
// and the three outcomes expected of it.
struct KeypadCase {
    const char *what;
    const char *ps1;  // nullptr: not stored
    const char *ps2;
    std::function<void(CSafetyKeysDlg &)> act;
    // The code exec is expected to return: IDPASSWORD1, IDPASSWORD2 or IDCANCEL.
    int result;
    bool notice;            // the incorrect-key notice was shown
    bool matchesPassword2;
};

// Clicks the digit buttons for `digits`, finding each by its control id written as a number, then
// clicks OK. With `ok` false the entry stays open for typing, cancelling or waiting.
void press(CSafetyKeysDlg &keys, const QString &digits, bool ok = true)
{
    for (QChar d : digits) {
        // Maps a digit to its button: '0' goes to IDC_DIGIT_0, and '1' to '9' go to consecutive
        // ids from IDC_DIGIT_1, so '3' is IDC_DIGIT_1 + 2. Only digit strings are passed here.
        const int id = d == u'0' ? IDC_DIGIT_0 : IDC_DIGIT_1 + (d.unicode() - u'1');
        keys.findChild<QPushButton *>(QString::number(id))->click();
    }
    if (ok)
        keys.findChild<QPushButton *>(QString::number(IDOK))->click();
}

} // namespace

TEST_F(MonitorFolder, KeypadAnswersByThePasswordEntered)
{
    // With both passwords empty an empty entry answers IDPASSWORD1, and with both equal "42" it
    // also answers IDPASSWORD1, yet both cases expect matchesPassword2 true. The nine typed digits
    // fit the edit's limit of 8, so "12345678" is what is checked.
    const KeypadCase cases[] = {
        {"password 1", "1234", "5678", [](CSafetyKeysDlg &k) { press(k, "1234"); }, IDPASSWORD1, false, false},
        {"password 2", "1234", "5678", [](CSafetyKeysDlg &k) { press(k, "5678"); }, IDPASSWORD2, false, true},
        {"wrong entry", "1234", "5678", [](CSafetyKeysDlg &k) { press(k, "12345"); }, IDCANCEL, true, false},
        {"both empty", nullptr, nullptr, [](CSafetyKeysDlg &k) { press(k, ""); }, IDPASSWORD1, false, true},
        {"both equal", "42", "42", [](CSafetyKeysDlg &k) { press(k, "42"); }, IDPASSWORD1, false, true},
        {"ninth digit ignored", "12345678", "9", [](CSafetyKeysDlg &k) { press(k, "123456789"); }, IDPASSWORD1, false,
         false},
        {"typed text", "019", "2", [](CSafetyKeysDlg &k) {
             // In the typed-text cases the text goes straight into the edit, bypassing the digit
             // buttons.
             auto *edit = k.findChild<QLineEdit *>(QString::number(IDC_PASSWORD));
             edit->setText("01");  // typed
             k.findChild<QPushButton *>(QString::number(IDOK))->click();
         }, IDCANCEL, true, false},
        {"digits replace typed text", "19", "2", [](CSafetyKeysDlg &k) {
             // A digit is pressed before the text is typed, and another after it. The result
             // matches "19" and not "1555" or "15559", so a digit press restarts from the digits
             // pressed so far.
             press(k, "1", false);
             k.findChild<QLineEdit *>(QString::number(IDC_PASSWORD))->setText("1555");  // typed
             press(k, "9");
         }, IDPASSWORD1, false, false},
        {"cancel", "1", "2", [](CSafetyKeysDlg &k) {
             // Cancel after one digit gives IDCANCEL without the incorrect-key notice.
             press(k, "1", false);
             k.findChild<QPushButton *>(QString::number(IDCANCEL))->click();
         }, IDCANCEL, false, false},
        {"time-out", "1", "2", [](CSafetyKeysDlg &k) { press(k, "1", false); }, IDCANCEL, false, false},
    };
    // Each case builds its own app and keypad, so nothing one case enters carries over to the
    // next.
    for (const KeypadCase &c : cases) {
        auto s = varnel::openKey("Software\\VARNEL\\gramon\\Settings");
        // A stored password is written as a protected setting. A null one is removed, so a value
        // from an earlier case cannot stay behind.
        for (auto [entry, value] : {std::pair{"Ps1", c.ps1}, std::pair{"Ps2", c.ps2}}) {
            if (value)
                ASSERT_TRUE(WriteProtectedSetting("Settings", entry, value));
            else
                s->remove(entry);
        }
        // The settings key is released before CGramonApp reads the settings.
        s.reset();
        CGramonApp app(folder(), {});
        ASSERT_TRUE(app.InitInstance());
        CSafetyKeysDlg keys(app, 300, 30);
        bool notice = false;
        // Queued with zero delay, the action runs once exec has started its loop. What the action
        // triggers then becomes the value exec returns.
        QTimer::singleShot(0, [&] { c.act(keys); });
        QTimer watch;
        // The notice ends by itself, so it is caught by polling every 5 ms for a visible top-level
        // widget named after IDD_INCORRECT_KEY, for as long as the keypad is open.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == QString::number(IDD_INCORRECT_KEY))
                    notice = true;
        });
        watch.start(5);
        EXPECT_EQ(keys.exec(), c.result) << c.what;
        watch.stop();
        EXPECT_EQ(notice, c.notice) << c.what;
        EXPECT_EQ(keys.matchesPassword2(), c.matchesPassword2) << c.what;
    }
}

// Checks the keypad's title, prompt, password edit and buttons, then the notice dialog on its own.
TEST_F(MonitorFolder, KeypadLooksAsItShouldAndItsNoticeClosesItself)
{
    CGramonApp app(folder(), {});
    ASSERT_TRUE(app.InitInstance());
    CSafetyKeysDlg keys(app);
    EXPECT_EQ(keys.objectName(), QString::number(IDD_SAFETY_KEYS));
    EXPECT_EQ(keys.windowTitle(), QString("Safety keys"));
    EXPECT_EQ(keys.findChild<QLabel *>("prompt")->text(), QString("Introduce the user password:"));
    auto *edit = keys.findChild<QLineEdit *>(QString::number(IDC_PASSWORD));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // This limit of 8 is what drops the ninth digit in the first test.
    EXPECT_EQ(edit->maxLength(), 8);
    EXPECT_TRUE(keys.findChild<QPushButton *>(QString::number(IDOK))->isDefault());
    EXPECT_EQ(keys.findChild<QPushButton *>(QString::number(IDCANCEL))->text(), QString("Cancel"));
    for (int d = 0; d <= 9; ++d) {
        // Same id mapping as in press: '0' has its own id, and 1 to 9 follow IDC_DIGIT_1.
        auto *b = keys.findChild<QPushButton *>(QString::number(d == 0 ? IDC_DIGIT_0 : IDC_DIGIT_1 + d - 1));
        ASSERT_NE(b, nullptr) << d;
        EXPECT_EQ(b->text(), QString::number(d));
    }

    // No button is pressed, so exec returning IDOK shows that the notice closes itself.
    CIncorrectKeyDlg notice(30);
    EXPECT_TRUE(notice.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(notice.findChild<QLabel *>("notice")->text(), QString("Incorrect key!"));
    EXPECT_EQ(notice.exec(), IDOK);
}
