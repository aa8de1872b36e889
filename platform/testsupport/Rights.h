#pragma once
// File rights as an ordinary user meets them (tests only).
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace varnel::test {

// While it lives, the calling thread, and every thread it starts meanwhile, lacks root's power to
// pass by the rights of files and folders: a folder without the right to enter it refuses it as
// it refuses any user. A process without that power from the start is left as it is. ok() is
// false where the power could not be given up; tests then skip.
class WithoutRightsOverride {
public:
    WithoutRightsOverride()
    {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            dropped[cap / 32].effective &= ~(1u << (cap % 32));
        changed_ = ::syscall(SYS_capset, &header_, dropped) == 0;
        ok_ = changed_;
    }
    ~WithoutRightsOverride()
    {
        if (changed_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutRightsOverride(const WithoutRightsOverride &) = delete;
    WithoutRightsOverride &operator=(const WithoutRightsOverride &) = delete;
    bool ok() const { return ok_; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
    bool ok_ = false;
};

} // namespace varnel::test
