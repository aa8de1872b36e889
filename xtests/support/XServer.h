#pragma once
// A private X server for the tests that drive the real windows.
#include <QString>

namespace varnel::xtest {

// Starts Xvfb on a free display and points DISPLAY at it; the server ends with this process.
// Returns why no server could be started, or an empty text.
QString startXServer();
// Ends the server started by startXServer.
void stopXServer();

} // namespace varnel::xtest
