/*
 * A one-pass reader of rich text. Reader walks the bytes and keeps a stack of GroupState: each '{'
 * pushes a copy of the current top and each '}' pops it. Plain bytes and "\'hh" bytes collect in
 * bytes_. Before any change of group, format, paragraph or code page, flush decodes them in the
 * current code page and inserts them at the cursor with the top state's format. Control words
 * change the top state; unknown ones are dropped along with their parameter and delimiter. readRtf
 * clears the document before the run.
 */
#include "RtfReader.h"

#include "CodePage.h"

#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace gramon {

namespace {

// A group starts from a copy of its parent's state, so a format or skip set inside a group ends
// when that group closes.
struct GroupState {
    bool skip = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int unicodeSkip = 1;  // \ucN: the stand-in characters after each \uN
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class Reader {
public:
    // The base entry pushed here is never popped, because '}' only pops while more than one entry
    // remains; unmatched closing braces therefore leave the stack usable.
    Reader(QByteArrayView rtf, QTextDocument &doc) : in_(rtf), cursor_(&doc) { groups_.push_back({}); }

    void run()
    {
        qsizetype pendingSkip = 0;  // stand-in characters still to drop after a \uN
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{') {
                flush();
                groups_.push_back(groups_.back());
                newGroup_ = true;
                continue;
            }
            if (c == '}') {
                flush();
                if (groups_.size() > 1)
                    groups_.pop_back();
                newGroup_ = false;
                continue;
            }
            if (c == '\\') {
                controlWord(pendingSkip);
                continue;
            }
            newGroup_ = false;
            if (c == '\r' || c == '\n')
                continue;
            if (pendingSkip > 0) {
                --pendingSkip;
                continue;
            }
            if (!state().skip)
                bytes_.append(c);
        }
        flush();
    }

private:
    GroupState &state() { return groups_.back(); }

    // The collected bytes are decoded in a single call with the code page in force. Every change
    // of format, code page or block flushes first; otherwise earlier bytes would be inserted with
    // the later format.
    void flush()
    {
        if (!bytes_.isEmpty()) {
            text(varnel::decodeCodePage(bytes_, codePage_));
            bytes_.clear();
        }
    }

    void text(const QString &t)
    {
        // Text inside a skipped group, from a flush or from a control word, is discarded here.
        if (state().skip || t.isEmpty())
            return;
        QTextCharFormat f;
        f.setFontWeight(state().bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(state().italic);
        f.setFontUnderline(state().underline);
        cursor_.insertText(t, f);
    }

    // pos_ points just past the backslash. A non-letter makes a control symbol of one character;
    // letters make a control word with an optional signed parameter.
    void controlWord(qsizetype &pendingSkip)
    {
        if (pos_ >= in_.size())
            return;
        const char c = in_[pos_];
        if (!isLetter(c)) {
            ++pos_;
            if (c == '\'') {
                // "\'" needs two hex digits, for example "\'e9" gives byte 233. With fewer digits
                // only the backslash and quote are consumed, and what follows is read as ordinary
                // text.
                const int hi = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
                const int lo = pos_ + 1 < in_.size() ? hexValue(in_[pos_ + 1]) : -1;
                if (hi < 0 || lo < 0)
                    return;
                pos_ += 2;
                if (pendingSkip > 0) {
                    --pendingSkip;
                    return;
                }
                if (!state().skip)
                    bytes_.append(char(hi * 16 + lo));
            } else if (c == '*') {
                // "\*" marks a skipped destination only directly after '{': newGroup_ is set by
                // '{' and cleared by anything else that is read.
                if (newGroup_)
                    state().skip = true;
            } else if (c == '\\' || c == '{' || c == '}') {
                if (!state().skip)
                    bytes_.append(c);
            } else if (c == '~') {
                flush();
                text(QString(QChar(0xA0)));
            }
            newGroup_ = false;
            return;
        }
        const qsizetype start = pos_;
        while (pos_ < in_.size() && isLetter(in_[pos_]) && pos_ - start < 32)
            ++pos_;
        const QByteArray word = in_.sliced(start, pos_ - start).toByteArray();
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && isDigit(in_[pos_])) {
            hasParam = true;
            // Digits past about nine are consumed but no longer added, so the parameter cannot
            // overflow.
            if (param < 100000000)
                param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        if (negative)
            param = -param;
        // A single space after a control word is its delimiter, not text.
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        newGroup_ = false;

        // Destinations whose whole group is skipped until its closing brace.
        static const char *const kSkipped[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict",
                                               "header", "footer", "object", "listtable", "listoverridetable"};
        for (const char *d : kSkipped) {
            if (word == d) {
                flush();
                state().skip = true;
                return;
            }
        }
        if (word == "ansicpg" && hasParam) {
            flush();
            // An unsupported code page keeps the current one, which is 1252 until a supported
            // "\ansicpg" is read.
            if (varnel::codePageSupported(int(param)))
                codePage_ = int(param);
        } else if (word == "par" || word == "sect") {
            flush();
            if (!state().skip)
                cursor_.insertBlock();
        } else if (word == "line") {
            flush();
            text(QString(QChar(0x2028)));
        } else if (word == "tab") {
            flush();
            text(QStringLiteral("\t"));
        } else if (word == "b" || word == "i" || word == "ul" || word == "ulnone" || word == "plain") {
            flush();
            const bool on = !hasParam || param != 0;
            if (word == "b")
                state().bold = on;
            else if (word == "i")
                state().italic = on;
            else if (word == "ul")
                state().underline = on;
            else if (word == "ulnone")
                state().underline = false;
            else
                state().bold = state().italic = state().underline = false;
        } else if (word == "uc" && hasParam) {
            state().unicodeSkip = int(qBound(qint64(0), param, qint64(10)));
        } else if (word == "u" && hasParam) {
            flush();
            const qint64 code = param < 0 ? param + 65536 : param;
            if (code >= 0 && code <= 0xFFFF)
                text(QString(QChar(char16_t(code))));
            pendingSkip = state().unicodeSkip;
        }
    }

    QByteArrayView in_;
    qsizetype pos_ = 0;
    QTextCursor cursor_;
    std::vector<GroupState> groups_;
    QByteArray bytes_;
    int codePage_ = 1252;
    bool newGroup_ = false;
};

} // namespace

// Any input, including empty input, leaves a document; unknown constructs are simply left out.
void readRtf(QByteArrayView rtf, QTextDocument &document)
{
    document.clear();
    Reader(rtf, document).run();
}

} // namespace gramon
