#include "win/module.h"

#include <atomic>

namespace win::module {

namespace {
std::atomic<LONG> objects{0};
std::atomic<LONG> locks{0};
}  // namespace

void ObjectCreated() noexcept {
    ++objects;
}
void ObjectDestroyed() noexcept {
    --objects;
}
void Lock() noexcept {
    ++locks;
}
void Unlock() noexcept {
    --locks;
}
LONG ObjectCount() noexcept {
    return objects.load();
}
LONG LockCount() noexcept {
    return locks.load();
}
HRESULT CanUnloadNow() noexcept {
    return objects.load() == 0 && locks.load() == 0 ? S_OK : S_FALSE;
}

}  // namespace win::module
