// Panel texts: 20 characters between the ANSI code page and Unicode, as a transfer converts
// each text field, both through the code-page functions and one character at a time as the
// block reader and writer do. Besides CPU time per text, "vs_wire" gives that time as a share
// of the time the text's 20 bytes take on a 9600 baud 8N1 line (shown with SI prefixes:
// "1.05u" is 1.05e-6).
#include "AnsiCodePage.h"
#include "CodePage.h"
#include "DatosBloque.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kChars = 20;
constexpr double kWireSeconds = kChars * 10.0 / 9600.0; // start, 8 data, stop bits per byte

const QString &russian()
{
    static const QString text = QString::fromUtf8("Зона 12 Лестница А-3").leftJustified(kChars, QLatin1Char(' '), true);
    return text;
}

void perText(benchmark::State &state)
{
    state.counters["vs_wire"] = benchmark::Counter(double(state.iterations()) * kWireSeconds,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EncodeText(benchmark::State &state)
{
    const QString &text = russian();
    for (auto _ : state)
        benchmark::DoNotOptimize(varnel::encodeCodePage(text, 1251));
    perText(state);
}
BENCHMARK(BM_EncodeText);

void BM_DecodeText(benchmark::State &state)
{
    const QByteArray bytes = varnel::encodeCodePage(russian(), 1251);
    for (auto _ : state)
        benchmark::DoNotOptimize(varnel::decodeCodePage(bytes, 1251));
    perText(state);
}
BENCHMARK(BM_DecodeText);

// As a read reply's text is taken apart: one character per byte.
void BM_PanelTextRead(benchmark::State &state)
{
    varnel::setAnsiCodePage(1251);
    const QByteArray data = varnel::encodeCodePage(russian(), 1251) + QByteArray(2, '\0');
    const linkor::DatosBloque bloque(data, int(data.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(bloque.Texto(0, kChars));
    perText(state);
}
BENCHMARK(BM_PanelTextRead);

// As a write block is filled: one byte per character.
void BM_PanelTextWrite(benchmark::State &state)
{
    varnel::setAnsiCodePage(1251);
    const QString &text = russian();
    std::vector<int> block(kChars);
    for (auto _ : state) {
        for (int i = 0; i < kChars; ++i)
            block[std::size_t(i)] = linkor::CodigoPanel(text[i]);
        benchmark::DoNotOptimize(block.data());
    }
    perText(state);
}
BENCHMARK(BM_PanelTextWrite);

// The same two, with the single-character functions of the ANSI code page.
void BM_AnsiCharRead(benchmark::State &state)
{
    varnel::setAnsiCodePage(1251);
    const QByteArray data = varnel::encodeCodePage(russian(), 1251);
    for (auto _ : state) {
        QString out;
        out.reserve(kChars);
        for (const char b : data)
            out += varnel::fromAnsiChar(b);
        benchmark::DoNotOptimize(out);
    }
    perText(state);
}
BENCHMARK(BM_AnsiCharRead);

void BM_AnsiCharWrite(benchmark::State &state)
{
    varnel::setAnsiCodePage(1251);
    const QString &text = russian();
    std::vector<int> block(kChars);
    for (auto _ : state) {
        for (int i = 0; i < kChars; ++i)
            block[std::size_t(i)] = static_cast<std::uint8_t>(varnel::toAnsiChar(text[i]));
        benchmark::DoNotOptimize(block.data());
    }
    perText(state);
}
BENCHMARK(BM_AnsiCharWrite);

} // namespace

BENCHMARK_MAIN();
