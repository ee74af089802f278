// Paths that a caller we do not trust hands us: whether one names an ordinary file on a local disk,
// and whether a name stays inside the folder it is put in.
#pragma once

#include <string_view>

namespace win {

// A path that names an ordinary file on a local disk: no device, network or stream path, no
// reserved device name in any part of it. With `extension` (".jpg"), the file's last extension
// must be that one, in any case.
bool IsPlainLocalFilePath(std::wstring_view path, std::wstring_view extension = {});

// One name of a file or folder that, put under a folder, stays in it: not "." or "..", no separator,
// drive, stream or wildcard character, no reserved device name, no trailing dot or space (which the
// system would drop).
bool IsPlainName(std::wstring_view name);

}  // namespace win
