// The development server as the soak runs it: a child process on loopback, on free ports, with its
// standard input kept for incidents (stall on, stall off) and its output read and dropped so that
// it never blocks on a full pipe. It can be killed from another thread at any moment; the owner's
// thread then restarts it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "win/handle.h"
#include "win/thread.h"

namespace soak {

class ServerProcess {
  public:
    explicit ServerProcess(std::wstring program) : program_(std::move(program)) {}
    ~ServerProcess() { Stop(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server on free ports of 127.0.0.1 and waits for its `ready`. False when it did
    // not get there in time (it is then ended).
    bool Start();
    // Ends the process and lets go of everything that belonged to it.
    void Stop();

    // Any thread, while the server runs: TerminateProcess, and a stall switched by its input.
    void Kill() noexcept;
    void Stall(bool on) noexcept;

    bool Running() const noexcept;
    std::uint16_t CommandPort() const noexcept { return commandPort_; }
    std::uint16_t DataPort() const noexcept { return dataPort_; }

  private:
    void ReadOutput() noexcept;

    std::wstring program_;
    win::UniqueHandle process_;
    win::UniqueHandle input_;   // our end of its standard input
    win::UniqueHandle output_;  // our end of its standard output
    win::UniqueHandle ready_;   // set by the reader on the `ready` line
    win::Thread reader_;
    std::uint16_t commandPort_ = 0, dataPort_ = 0, audioPort_ = 0;
};

}  // namespace soak
