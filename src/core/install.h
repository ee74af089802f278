// The install folder: where the control's companion libraries and data files lie. It is the folder
// of the client library as loaded, which lies beside the control.
#pragma once

#include <string>
#include <string_view>

namespace core {

struct InstallFolders {
    std::wstring root;          // the install folder
    std::wstring ptz;           // root + "\PTZ": the PTZ protocol library and its setup files
    std::wstring ptzResources;  // root + "\PTZ\PTZSetup_new\PTZ_Res"
};

// The folders of an installation whose client library was loaded from `libraryPath` (a full path).
// All are empty when the path is empty or has no folder.
InstallFolders InstallFoldersOf(std::wstring_view libraryPath);

}  // namespace core
