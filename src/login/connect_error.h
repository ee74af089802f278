// The text that the login dialog shows for a failure of the side channel.
#pragma once

#include <string>

#include "login/side_channel.h"
#include "win/dialog.h"

namespace login {

// By the failure's code: the server closed, too many users (in server mode with the server's
// limit), cannot connect (or the server is the video-server product), version not supported,
// stopped; code 6 is a socket error; any other code has no text.
std::wstring GetConnectErrorText(const CClientException& error, bool serverMode, const win::TextLookup& text);

}  // namespace login
