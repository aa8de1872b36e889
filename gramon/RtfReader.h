#pragma once
// A small reader of rich-text files for the information viewer: text, paragraphs and line
// breaks, bold, italic and underline, "\'hh" bytes in the file's code page and "\uN"
// characters. Font, colour, style, information and picture groups, and groups marked "\*", are
// skipped; anything else it does not know is skipped too, so every file gives a document.
#include <QByteArrayView>

class QTextDocument;

namespace gramon {

// Replaces the contents of `document` with the text of `rtf`.
void readRtf(QByteArrayView rtf, QTextDocument &document);

} // namespace gramon
