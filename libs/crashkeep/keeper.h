// The registrations and the process's unhandled-exception filter.
#pragma once

#include <cstdint>

#include "platform/crashkeep.h"

namespace crashkeep {

// Settings that a registration takes: a known format and dump type, and a path that is not empty
// and ends within its room.
bool IsAcceptable(const CrashDumpSettings& settings) noexcept;

int32_t Register(const CrashDumpSettings* settings) noexcept;
void Unregister(int32_t registration) noexcept;

}  // namespace crashkeep
