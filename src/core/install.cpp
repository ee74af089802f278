#include "core/install.h"

#include "win/library.h"

namespace core {

InstallFolders InstallFoldersOf(std::wstring_view libraryPath) {
    const std::wstring_view root = win::FolderOf(libraryPath);
    if (root.empty()) return {};
    InstallFolders folders{std::wstring(root), std::wstring(root) + L"\\PTZ", {}};
    folders.ptzResources = folders.ptz + L"\\PTZSetup_new\\PTZ_Res";
    return folders;
}

}  // namespace core
