#pragma once
// The process's limit of open files set just above the descriptors it has open now, for as long as
// the object lives: the next file any call opens is refused with EMFILE.
#include <sys/resource.h>
#include <unistd.h>

namespace varnel::test {

class NoMoreFiles {
public:
    NoMoreFiles()
    {
        // The lowest free descriptor is the first that the limit refuses.
        const int next = ::dup(0);
        if (next < 0 || ::getrlimit(RLIMIT_NOFILE, &before_) != 0) {
            if (next >= 0)
                ::close(next);
            return;
        }
        ::close(next);
        rlimit tight = before_;
        tight.rlim_cur = rlim_t(next);
        set_ = ::setrlimit(RLIMIT_NOFILE, &tight) == 0;
    }
    ~NoMoreFiles()
    {
        if (set_)
            ::setrlimit(RLIMIT_NOFILE, &before_);
    }
    NoMoreFiles(const NoMoreFiles &) = delete;
    NoMoreFiles &operator=(const NoMoreFiles &) = delete;

    // False when the limit could not be set: the case cannot be made.
    bool set() const { return set_; }

private:
    rlimit before_{};
    bool set_ = false;
};

} // namespace varnel::test
