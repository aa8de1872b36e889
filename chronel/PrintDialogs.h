#pragma once
// The framework's printing dialogs, in one place so that tests can stand in for the ones that
// need a person (the print dialog above all) while the rest of the road runs as it does.
#include <QPrinter>

#include <functional>

class QWidget;

namespace chronel {

class PrintDialogs {
public:
    virtual ~PrintDialogs() = default;
    // The print dialog: the printer, and the pages from 1 to maxPage or a range of them. False
    // when cancelled.
    virtual bool print(QPrinter &printer, int maxPage, QWidget *parent);
    // The printer set-up: paper and its layout.
    virtual void setup(QPrinter &printer, QWidget *parent);
    // The preview of the pages `paint` draws on the printer it is given.
    virtual void preview(QPrinter &printer, const std::function<void(QPrinter *)> &paint, QWidget *parent);
};

} // namespace chronel
