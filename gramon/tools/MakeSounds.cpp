// Writes the monitor's four event sounds as short WAV files (16-bit PCM, mono, 22050 Hz), each
// one second long so that it loops evenly: a two-tone alarm, a faster and higher two-tone for
// more than one alarm, a single beep a second for a fault and a short low pip for a
// disablement.
//   makesounds <folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Tone {
    double hz;       // 0: silence
    double seconds;
};

void put16(std::vector<unsigned char> &out, unsigned v)
{
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

bool write(const std::string &path, const std::vector<Tone> &tones)
{
    std::vector<std::int16_t> samples;
    for (const Tone &t : tones) {
        const int n = static_cast<int>(t.seconds * kRate);
        const int fade = kRate / 200;  // 5 ms each end, so the tones do not click
        for (int i = 0; i < n; ++i) {
            double v = 0;
            if (t.hz > 0) {
                const double edge = std::min({1.0, double(i) / fade, double(n - 1 - i) / fade});
                v = 0.45 * edge * std::sin(2 * kPi * t.hz * i / kRate);
            }
            samples.push_back(static_cast<std::int16_t>(v * 32767));
        }
    }
    const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<unsigned char> out;
    for (char c : std::string("RIFF"))
        out.push_back(static_cast<unsigned char>(c));
    put32(out, 36 + data);
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<unsigned char>(c));
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    for (char c : std::string("data"))
        out.push_back(static_cast<unsigned char>(c));
    put32(out, data);
    for (std::int16_t s : samples)
        put16(out, static_cast<std::uint16_t>(s));
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makesounds <folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const bool ok = write(folder + "alarma.wav", {{880, 0.25}, {660, 0.25}, {880, 0.25}, {660, 0.25}}) &&
                    write(folder + "alarmaml.wav", {{1200, 0.125}, {900, 0.125}, {1200, 0.125}, {900, 0.125},
                                                    {1200, 0.125}, {900, 0.125}, {1200, 0.125}, {900, 0.125}}) &&
                    write(folder + "averia.wav", {{620, 0.3}, {0, 0.7}}) &&
                    write(folder + "desconex.wav", {{440, 0.12}, {0, 0.88}});
    if (!ok) {
        std::fprintf(stderr, "makesounds: cannot write the sounds in %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
