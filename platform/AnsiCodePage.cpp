/*
 * Keeps the process-wide code page in an atomic, readable and settable from any thread without a
 * lock; each conversion passes the current value to the CodePage functions.
 */
#include "AnsiCodePage.h"

#include "CodePage.h"

#include <atomic>

namespace varnel {

namespace {
std::atomic<int> g_codePage{1252};
}

int ansiCodePage() { return g_codePage.load(); }
void setAnsiCodePage(int codePage) { g_codePage.store(codePage); }
QByteArray toAnsi(const QString &text) { return encodeCodePage(text, ansiCodePage()); }
QString fromAnsi(const QByteArray &bytes) { return decodeCodePage(bytes, ansiCodePage()); }
char toAnsiChar(QChar ch) { return encodeCodePageChar(ch, ansiCodePage()); }
QChar fromAnsiChar(char byte) { return decodeCodePageByte(byte, ansiCodePage()); }

} // namespace varnel
