#pragma once
// The monitor's message boxes, behind an interface so that the rules that raise them can be
// driven without a user at the screen.
#include <QString>

class QWidget;

namespace gramon {

// `text` on the program's error output, after the program's title: where nobody can answer a box.
void toErrorOutput(const QString &text);

class MonitorPrompts {
public:
    enum class Answer { Abort, Retry, Ignore };
    virtual ~MonitorPrompts() = default;
    // A plain message with an OK button.
    virtual void message(const QString &text) = 0;
    // The same with `detail` behind a details button: text that is not the operator's to read
    // (SQLite's own words, in English whatever the language). None when `detail` is empty.
    virtual void detailedMessage(const QString &text, const QString & /*detail*/) { message(text); }
    // A question with Abort, Retry and Ignore.
    virtual Answer abortRetryIgnore(const QString &text) = 0;
};

// Message boxes over `parent`, titled with the program's title. Without a screen (the offscreen
// or minimal platform) the texts go to the error output and a question is answered Abort.
class MessageBoxPrompts : public MonitorPrompts {
public:
    explicit MessageBoxPrompts(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    void message(const QString &text) override;
    void detailedMessage(const QString &text, const QString &detail) override;
    Answer abortRetryIgnore(const QString &text) override;

private:
    QWidget *parent_;
};

} // namespace gramon
