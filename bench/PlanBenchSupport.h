#pragma once
// What the plan benchmarks share: a timer of thread CPU and wall time, and a plan of 10,000
// (or `count`) objects of every kind (polygons of 20 points, texts of 30 characters).
#include "DrawDoc.h"
#include "DrawObj.h"

#include <QImage>

#include <chrono>
#include <ctime>
#include <functional>

namespace ledrix::bench {

struct Times {
    double cpu;
    double wall;
};

inline Times measure(const std::function<void()> &work, int rounds)
{
    timespec c0{}, c1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
    const auto w0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        work();
    const auto w1 = std::chrono::steady_clock::now();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
    const double cpu = double(c1.tv_sec - c0.tv_sec) + double(c1.tv_nsec - c0.tv_nsec) / 1e9;
    return {cpu / rounds, std::chrono::duration<double>(w1 - w0).count() / rounds};
}

// The objects lie from logical x = `left` and y = `top` downwards, over `width` x `height`.
inline void fill(CDrawDoc &doc, int left = 0, int top = 500, int width = 800, int height = 400, int count = 10000)
{
    const QString text = QStringLiteral("Fire zone 12, ground floor, A1");   // 30 characters
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    for (int i = 0; i < count; ++i) {
        const PlanRect r{left + i % width, top - i % height, left + i % width + 40, top - 40 - i % height};
        switch (i % 7) {
        case 5: {
            auto *poly = new CDrawPoly(r);
            for (int p = 0; p < 20; ++p)
                poly->AddPoint(QPoint(r.left + p * 3, r.top - (p * 7) % 40), nullptr);
            poly->text = text;
            doc.AddObject(poly);
            break;
        }
        case 6:
            if (i % 70 == 6) {
                auto *ole = new CDrawOleObj(r);
                ole->item = std::make_unique<CDrawItem>(&doc, ole);
                doc.AddObject(ole);
                ole->item->setPicture(image);
                break;
            }
            [[fallthrough]];
        default: {
            auto *rect = new CDrawRect(r);
            rect->kind = i % 5;
            rect->text = text;
            doc.AddObject(rect);
        }
        }
    }
}

} // namespace ledrix::bench
