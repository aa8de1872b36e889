// The graphic monitor.
#include "GramonApp.h"
#include "ProtocolLibrary.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The protocol library is linked at load time: these are its own three functions.
    const gramon::ProtocolFunctions protocol{&::ProtocolName, &::RXDecoder, &::TXDecoder};
    gramon::CGramonApp theApp(varnel::ProgramFolder::ofExecutable(QCoreApplication::applicationFilePath()), protocol);
    if (!theApp.InitInstance())
        return 1;
    return 0;
}
