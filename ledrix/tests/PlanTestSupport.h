#pragma once
// Plans for the file tests: a temporary folder, a fixed clock, a record of the document's
// messages, and objects of every class with every field set.
#include "AnsiCodePage.h"
#include "DocSummary.h"
#include "DrawDoc.h"
#include "DrawObj.h"
#include "FakeView.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ledrix::test {

// 2022-06-15 around noon UTC.
inline constexpr std::uint64_t kFixedNow = 133000000000000000ULL;
inline constexpr std::uint64_t kTicksPerMinute = 600000000ULL;

// Bytes from hex digits; spaces are for reading.
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// A default rectangle's record at (0, 0, 0, 0) with an empty text.
inline const QByteArray kDefaultRectRecord = hex(
    "00000000000000000000000000000000 0100 06000000 01000000 01000000 00000000"
    "0100 00000000 C0C0C000 00000000 0100 10000000 07000000 00000000 00000000 BC020000"
    "00 00 00 00 01 02 02 22 53797374656D 0000000000000000000000000000000000000000000000000000"
    "00000000 00 0000 10000000 10000000");

class RecordingPrompts : public DocumentPrompts {
public:
    QList<int> messages;
    // The texts of messages that carry names, as shown.
    QStringList texts;
    std::optional<Colorref> colour;
    QList<Colorref> colourAskedAt;
    void showMessage(int textId) override { messages.append(textId); }
    void showText(int textId, const QString &shown) override
    {
        messages.append(textId);
        texts.append(shown);
    }
    std::optional<Colorref> chooseColour(Colorref initial) override
    {
        colourAskedAt.append(initial);
        return colour;
    }
    bool editSummary(CDocSummary &) override { return false; }
};

class PlanTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        now = kFixedNow;
        setFileTimeClock([this] { return now; });
        varnel::setAnsiCodePage(1252);
        doc.setPrompts(&prompts);
    }
    void TearDown() override
    {
        setFileTimeClock({});
        varnel::setAnsiCodePage(1252);
        EditorTest::TearDown();
    }
    QString path(const QString &name) const { return dir.filePath(name); }

    std::uint64_t now = kFixedNow;
    QTemporaryDir dir;
    RecordingPrompts prompts;
    CDrawDoc doc;
};

// A picture of w x h pixels in one colour, at 3780 dots per metre (96 dpi) unless told.
inline QImage picture(int w, int h, QColor colour = Qt::red, int dotsPerMeter = 3780)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// A draw object of each class, every field away from its default.
inline void addOneOfEach(CDrawDoc &doc)
{
    auto *rect = new CDrawRect(PlanRect{-10, 20, 30, -40});
    rect->kind = std::int32_t(ShapeKind::roundRectangle);
    rect->roundness = QPoint(7, 9);
    rect->usePen = 0;
    rect->pen = LogPen{PenDash, 3, 4, rgb(1, 2, 3)};
    rect->useBrush = 0;
    rect->brush = LogBrush{BrushHatched, rgb(4, 5, 6), HatchCross};
    rect->useFont = 0;
    rect->font.height = -19;
    rect->font.width = 5;
    rect->font.escapement = 900;
    rect->font.orientation = 450;
    rect->font.weight = 400;
    rect->font.italic = 1;
    rect->font.underline = 1;
    rect->font.strikeOut = 1;
    rect->font.charSet = 204;
    rect->font.outPrecision = 3;
    rect->font.clipPrecision = 4;
    rect->font.quality = 5;
    rect->font.pitchAndFamily = 0x31;
    rect->font.setFace(QStringLiteral("DejaVu Sans"));
    rect->textColour = rgb(7, 8, 9);
    rect->text = QStringLiteral("Boiler room");
    doc.AddObject(rect);

    auto *text = new CDrawRect(PlanRect{0, 0, 0, 0});
    text->kind = std::int32_t(ShapeKind::text);
    text->text = QStringLiteral("Exit");
    doc.AddObject(text);

    auto *poly = new CDrawPoly(PlanRect{});
    for (int i = 0; i < 15; ++i)
        poly->AddPoint(QPoint(i * 10, (i % 3) * -7), nullptr);
    doc.AddObject(poly);

    auto *ole = new CDrawOleObj(PlanRect{100, 200, 100, 200});
    ole->item = std::make_unique<CDrawItem>(&doc, ole);
    doc.AddObject(ole);
    ole->item->setPicture(picture(96, 48));
}

} // namespace ledrix::test
