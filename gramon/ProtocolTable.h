#pragma once
// The monitor reaches the panel protocol only through this table of the protocol library's
// three functions. The program fills it from the library it is linked with; tests fill it
// with any library of the same interface, or with functions of their own.
#include "ProtocolLibrary.h"

#include <QString>

namespace gramon {

struct ProtocolFunctions {
    ProtocolNameFunction ProtocolName = nullptr;
    RXDecoderFunction RXDecoder = nullptr;
    TXDecoderFunction TXDecoder = nullptr;
};

// The monitor's protocol road, chosen once by the protocol name.
enum class ProtocolRoad {
    None,    // any other name: bytes are fed to the receiver and nothing else happens
    Varnel,  // the delivered library
    Duvane,  // the second brand
};

inline constexpr char kVarnelProtocol[] = "Varnel";
inline constexpr char kDuvaneProtocol[] = "Duvane";

ProtocolRoad roadOfProtocol(const QString &name);

} // namespace gramon
