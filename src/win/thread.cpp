#include "win/thread.h"

#include <process.h>

#include <memory>

namespace win {

namespace {

struct Launch {
    std::function<void()> body;
    HMODULE module = nullptr;  // a reference of the thread's own
};

unsigned __stdcall ThreadMain(void* arg) {
    HMODULE module = nullptr;
    {
        std::unique_ptr<Launch> start(static_cast<Launch*>(arg));
        module = start->module;
        try {
            start->body();
        } catch (...) {
            // No exception leaves a thread; the body reports its own failures.
        }
    }
    // The code that runs after the body lives in this module; a detached thread may be the last
    // thing that holds it, so the reference is given back and the thread ended in one call.
    if (module) ::FreeLibraryAndExitThread(module, 0);
    return 0;
}

}  // namespace

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        Join();
        handle_ = std::move(other.handle_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

bool Thread::Start(std::function<void()> body, size_t stackBytes) {
    if (handle_ || !body) return false;
    auto start = std::make_unique<Launch>();
    start->body = std::move(body);
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ThreadMain),
                         &start->module);
    unsigned id = 0;
    // The size is what the stack reserves, not only its first commit.
    auto h =
        reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, static_cast<unsigned>(stackBytes), &ThreadMain, start.get(),
                                                  CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION, &id));
    if (!h) {
        if (start->module) ::FreeLibrary(start->module);
        return false;
    }
    handle_.Reset(h);
    if (::ResumeThread(h) == static_cast<DWORD>(-1)) {
        // It never ran, so it holds nothing: end it rather than leave a thread no join would see finish.
        ::TerminateThread(h, 0);
        handle_.Reset();
        if (start->module) ::FreeLibrary(start->module);
        return false;
    }
    (void)start.release();  // the thread owns it now
    id_ = id;
    return true;
}

bool Thread::Join(DWORD timeoutMs) noexcept {
    if (!handle_) return true;
    if (::GetCurrentThreadId() == id_) return false;  // a thread can't wait for itself
    if (::WaitForSingleObject(handle_.Get(), timeoutMs) != WAIT_OBJECT_0) return false;
    handle_.Reset();
    id_ = 0;
    return true;
}

void Thread::Detach() noexcept {
    handle_.Reset();
    id_ = 0;
}

}  // namespace win
