// The loader's test library. It links the compiler's thread runtime, as the companion libraries do.
#include <mutex>

extern "C" __declspec(dllexport) int __cdecl ProbeAnswer() {
    static std::mutex lock;
    std::lock_guard guard(lock);
    return 42;
}
