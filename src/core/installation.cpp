#include "core/installation.h"

namespace core {

Installation::Installation() : settings_(ReadInstallSettings(client_.Folders().root)) {}

std::wstring Installation::StringTablePath() const {
    const std::wstring& root = Folders().root;
    return root.empty() ? std::wstring(kStringTableFile) : root + L"\\" + kStringTableFile;
}

}  // namespace core
