#include "win/random.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>

namespace win {

bool RandomBytes(std::span<std::uint8_t> out) noexcept {
    const NTSTATUS status =
        ::BCryptGenRandom(nullptr, out.data(), static_cast<ULONG>(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
        std::fill(out.begin(), out.end(), std::uint8_t{0});
        return false;
    }
    return true;
}

}  // namespace win
