#pragma once
// The process's error output (descriptor 2) caught in a file while the object lives, so that a
// test reads what the code under test told there (tests only).
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <unistd.h>

namespace varnel::test {

class CapturedErrorOutput {
public:
    CapturedErrorOutput()
    {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? ::dup(STDERR_FILENO) : -1;
        ok_ = saved_ >= 0 && ::dup2(::fileno(file_), STDERR_FILENO) == STDERR_FILENO;
    }
    ~CapturedErrorOutput()
    {
        restore();
        if (file_)
            std::fclose(file_);
    }
    CapturedErrorOutput(const CapturedErrorOutput &) = delete;
    CapturedErrorOutput &operator=(const CapturedErrorOutput &) = delete;

    // The error output was caught.
    bool ok() const { return ok_; }
    // What was written since the capture began, as UTF-8.
    QString text()
    {
        std::fflush(stderr);
        if (!file_)
            return QString();
        QByteArray bytes;
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(::fileno(file_), buffer, sizeof buffer, at);
            if (n <= 0)
                break;
            bytes.append(buffer, n);
            at += n;
        }
        return QString::fromUtf8(bytes);
    }
    // The error output goes where it went before; text() still reads what was caught.
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }

private:
    std::FILE *file_ = nullptr;
    int saved_ = -1;
    bool ok_ = false;
};

} // namespace varnel::test
