/*
 * Polls one joystick through the Windows multimedia API on a background thread and turns its
 * readings into commands for the selected registration. The first Add starts the thread and
 * removing the last registration stops it; each start gets its own RunState with the stop flag and
 * wake event. Callbacks run with mutex_ held, while the source has a separate lock, so a slow
 * search doesn't hold up Add or Select.
 */
#include "padinput/reader.h"

#include <mmsystem.h>

#include <utility>

namespace padinput {

namespace {

class SystemJoystick final : public StickSource {
  public:
    bool Find() override {
        // joyGetNumDevs counts the slots the driver supports, not the sticks plugged in, so ids
        // are probed until one yields both a position and its capabilities.
        const UINT count = std::min<UINT>(::joyGetNumDevs(), 16);
        for (UINT id = 0; id < count; ++id) {
            JOYINFOEX info{sizeof(info), JOY_RETURNALL};
            JOYCAPSW caps{};
            if (::joyGetPosEx(id, &info) == JOYERR_NOERROR &&
                ::joyGetDevCapsW(id, &caps, sizeof(caps)) == JOYERR_NOERROR) {
                // Stored together and only on success, because Read scales the axes of id_ by the
                // ranges in caps_.
                id_ = id;
                caps_ = caps;
                return true;
            }
        }
        return false;
    }

    StickReading Read() override {
        JOYINFOEX info{sizeof(info), JOY_RETURNX | JOY_RETURNY | JOY_RETURNBUTTONS};
        if (::joyGetPosEx(id_, &info) != JOYERR_NOERROR) return {};
        return {true, ScaleAxis(info.dwXpos, caps_.wXmin, caps_.wXmax),
                ScaleAxis(info.dwYpos, caps_.wYmin, caps_.wYmax), static_cast<std::uint32_t>(info.dwButtons)};
    }

  private:
    UINT id_ = 0;
    JOYCAPSW caps_{};
};

}  // namespace

std::unique_ptr<StickSource> SystemStick() {
    return std::make_unique<SystemJoystick>();
}

StickReader::StickReader(std::unique_ptr<StickSource> source, unsigned pollMs, unsigned searchMs)
    : source_(std::move(source)), pollMs_(pollMs), searchMs_(searchMs) {}

StickReader::~StickReader() {
    // The thread holds the library loaded, so it has ended before an unload gets here; at the
    // process's exit it was ended by the system. Nothing is locked: a thread ended by the system
    // may have held the lock.
    if (run_) {
        run_->stop = true;
        ::SetEvent(run_->wake.Get());
    }
    if (!thread_.Join(1000)) thread_.Detach();
}

void StickReader::SetCallbacks(StickCommandFn command, StickIdleFn idle) noexcept {
    std::lock_guard lock(mutex_);
    command_ = command;
    idle_ = idle;
}

void StickReader::SetExtendedCallback(StickCommandExFn command) noexcept {
    std::lock_guard lock(mutex_);
    commandEx_ = command;
}

std::int32_t StickReader::Add(void* control, std::int32_t* slot) noexcept {
    try {
        std::lock_guard lock(mutex_);
        if (!run_) {
            auto run = std::make_shared<RunState>();
            if (!run->wake) return 0;
            present_ = false;
            mapper_ = StickMapper();
            // The new thread can't report before mutex_ is free, so its first presence change
            // already reaches this registration. run_ is set only after a successful start;
            // otherwise the next Add tries again.
            if (!thread_.Start([this, run] { Run(run); })) return 0;
            run_ = std::move(run);
        }
        const std::int32_t id = next_++;
        registrations_[id] = {control, slot};
        // SetPresent reports changes only, so a registration added while a stick is present learns
        // of it here. The pointer is kept and written later, so it must stay valid until Remove.
        if (slot) *slot = present_ ? 1 : 0;
        return id;
    } catch (...) {
        return 0;
    }
}

void StickReader::Select(std::int32_t registration) noexcept {
    std::lock_guard lock(mutex_);
    if (!registrations_.contains(registration) || registration == selected_) return;
    // Cleared before the callbacks run, so a nested Select or Remove doesn't send the same
    // releases twice.
    const std::int32_t previous = std::exchange(selected_, 0);
    if (previous) Deliver(previous, mapper_.Release());
    mapper_.Release();
    selected_ = registration;
}

void StickReader::Remove(std::int32_t registration) noexcept {
    // Outlives the locked block: the loop needs mutex_ to see the stop flag, so joining under the
    // lock would hang.
    win::Thread ending;
    {
        std::lock_guard lock(mutex_);
        if (!registrations_.contains(registration)) return;
        if (selected_ == registration) {
            selected_ = 0;
            // Must precede the erase, since Deliver looks up the control in registrations_.
            Deliver(registration, mapper_.Release());
        }
        registrations_.erase(registration);
        if (!registrations_.empty() || !run_) return;
        run_->stop = true;
        ::SetEvent(run_->wake.Get());
        // A later Add can now start a fresh thread, while the old one still sees stop through its
        // own shared_ptr.
        run_.reset();
        ending = std::move(thread_);
    }
    // From inside a callback, on the reading thread itself, the loop ends when the callback returns.
    if (ending.Id() == ::GetCurrentThreadId())
        ending.Detach();
    else
        ending.Join();
}

// Call with mutex_ held. The registration is looked up again for each command because a callback
// may change the map.
void StickReader::Deliver(std::int32_t registration, const std::vector<StickCommand>& commands) noexcept {
    for (const StickCommand& c : commands) {
        auto it = registrations_.find(registration);
        if (it == registrations_.end()) return;  // removed by a callback before
        if (command_) command_(it->second.control, registration, c.code, c.value);
    }
}

void StickReader::SetPresent(bool present) noexcept {
    if (present == present_) return;
    present_ = present;
    // Iterates over a copy, since callbacks may add or remove registrations and invalidate
    // iterators.
    std::vector<std::pair<std::int32_t, Registration>> registrations(registrations_.begin(), registrations_.end());
    for (const auto& [id, r] : registrations) {
        if (!registrations_.contains(id)) continue;  // removed by a callback before
        if (r.slot) *r.slot = present ? 1 : 0;
        if (idle_) idle_(r.control, id, present ? 1 : 0, 0, 0);
    }
}

void StickReader::Run(const std::shared_ptr<RunState>& run) noexcept {
    bool found = false;
    {
        // A detached thread may still be finishing when a new one starts; this lock keeps both
        // from using source_ at once.
        std::lock_guard source(sourceMutex_);
        found = source_->Find();
    }
    for (;;) {
        StickReading reading;
        if (found) {
            std::lock_guard source(sourceMutex_);
            reading = source_->Read();
        }
        {
            std::lock_guard lock(mutex_);
            if (run->stop) return;
            if (found) {
                SetPresent(reading.present);
                const std::vector<StickCommand> commands = mapper_.Update(reading);
                if (run->stop) return;  // a callback removed the last registration
                if (selected_)
                    Deliver(selected_, commands);
                else
                    mapper_.Release();  // nobody hears it: nothing counts as sent
                if (run->stop) return;
                // A lost stick is reported absent once, then the loop waits searchMs_ instead of
                // pollMs_ and searches until Find succeeds.
                found = reading.present;
            }
        }
        ::WaitForSingleObject(run->wake.Get(), found ? pollMs_ : searchMs_);
        if (!found) {
            {
                std::lock_guard lock(mutex_);
                if (run->stop) return;
            }
            std::lock_guard source(sourceMutex_);
            found = source_->Find();
        }
    }
}

}  // namespace padinput
