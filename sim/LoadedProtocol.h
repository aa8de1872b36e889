#pragma once
// A protocol library loaded from its file, as the monitor meets any brand's library: its three
// functions found by name. For tests of a built library file.
#include "ProtocolLibrary.h"

#include <dlfcn.h>

#include <string>

namespace sim {

class LoadedProtocol {
public:
    explicit LoadedProtocol(const char *file) : handle_(dlopen(file, RTLD_NOW | RTLD_LOCAL))
    {
        if (!handle_) {
            error_ = dlerror();
            return;
        }
        name = reinterpret_cast<ProtocolNameFunction>(dlsym(handle_, "ProtocolName"));
        rx = reinterpret_cast<RXDecoderFunction>(dlsym(handle_, "RXDecoder"));
        tx = reinterpret_cast<TXDecoderFunction>(dlsym(handle_, "TXDecoder"));
        if (!name || !rx || !tx)
            error_ = "an export is missing";
    }
    ~LoadedProtocol()
    {
        if (handle_)
            dlclose(handle_);
    }
    LoadedProtocol(const LoadedProtocol &) = delete;
    LoadedProtocol &operator=(const LoadedProtocol &) = delete;

    // Empty when the file loaded and has all three functions.
    const std::string &error() const { return error_; }

    ProtocolNameFunction name = nullptr;
    RXDecoderFunction rx = nullptr;
    TXDecoderFunction tx = nullptr;

private:
    void *handle_;
    std::string error_;
};

} // namespace sim
