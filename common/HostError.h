#pragma once
// Errors that reach a host program from a library call, numbered as the
// automation runtime numbers them, so a host can tell them apart.
#include <QString>
#include <cstdint>
#include <stdexcept>

namespace varnel {

class HostError : public std::runtime_error {
public:
    // Run-time error numbers a host may see.
    enum Number : int {
        Overflow = 6,
        FileNotFound = 53,
        PermissionDenied = 70,
        PathNotFound = 76,
        InvalidPropertyValue = 380,
        // serial port control
        InvalidPortNumber = 8002,
        PortAlreadyOpen = 8005,
        PortOpenFailed = 8012,
        PortNotOpen = 8018,
        // TCP client control
        WrongProtocolOrState = 40006,
        InvalidArgument = 40020,
        // database engine
        CannotOpenDatabase = 3024,
        DatabaseInUse = 3045,
        TableNotFound = 3078,
        ItemNotFound = 3265,
        NotADatabase = 3343,
        // the control itself
        Busy = 10001,
        ValueRejected = 10002,
    };

    HostError(std::uint32_t hresult, int number, const QString &description)
        : std::runtime_error(description.toStdString()), hresult_(hresult), number_(number),
          description_(description) {}

    // Automation run-time errors carry their number in the facility of the runtime.
    static HostError runtime(int number, const QString &description)
    {
        return HostError(0x800A0000u | static_cast<std::uint32_t>(number & 0xFFFF), number,
                         description);
    }
    static HostError overflow() { return runtime(Overflow, QStringLiteral("Overflow")); }

    std::uint32_t hresult() const { return hresult_; }
    int number() const { return number_; }
    const QString &description() const { return description_; }

private:
    std::uint32_t hresult_;
    int number_;
    QString description_;
};

} // namespace varnel
