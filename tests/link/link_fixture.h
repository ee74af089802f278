// What the link's tests share: a poster and an event firer that record, and a server description
// built in memory.
#pragma once

#include <windows.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/events.h"
#include "core/poster.h"
#include "platform/server_info.h"
#include "win/com.h"

namespace test {

struct Posted {
    ombrix::PrivateMessage message;
    WPARAM wp;
    LPARAM lp;
};

class RecordingPoster final : public core::MessagePoster {
  public:
    // Runs for each message as it is posted, on the poster's thread.
    std::function<void(const Posted&)> onPost;
    // The next this many messages are refused, as a full window queue refuses them.
    int refusals = 0;

    bool Post(ombrix::PrivateMessage message, WPARAM wp = 0, LPARAM lp = 0) noexcept override {
        std::lock_guard lock(mutex_);
        if (refusals > 0) {
            --refusals;
            return false;
        }
        posted_.push_back({message, wp, lp});
        if (onPost) onPost(posted_.back());
        return true;
    }
    void Repaint() noexcept override {
        std::lock_guard lock(mutex_);
        ++repaints_;
    }

    std::vector<Posted> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(posted_, {});
    }
    std::vector<ombrix::PrivateMessage> Messages() {
        std::vector<ombrix::PrivateMessage> out;
        for (const Posted& p : Take())
            out.push_back(p.message);
        return out;
    }
    int Repaints() {
        std::lock_guard lock(mutex_);
        return repaints_;
    }

  private:
    std::mutex mutex_;
    std::vector<Posted> posted_;
    int repaints_ = 0;
};

// An event as fired: its id and its arguments in order, each as text.
struct Fired {
    core::EventId id;
    std::vector<std::wstring> args;
};

class RecordingEvents final : public core::EventFirer {
  public:
    std::vector<Fired> fired;
    std::function<void(const Fired&)> onFire;  // runs inside the "handler"

    std::vector<core::EventId> Ids() const {
        std::vector<core::EventId> ids;
        for (const Fired& f : fired)
            ids.push_back(f.id);
        return ids;
    }

  protected:
    void FireArgs(DISPID id, std::span<VARIANT> argsLastFirst) override {
        Fired f{static_cast<core::EventId>(id), {}};
        for (size_t i = argsLastFirst.size(); i-- > 0;) {
            VARIANT text;
            ::VariantInit(&text);
            ::VariantChangeType(&text, &argsLastFirst[i], 0, VT_BSTR);
            f.args.emplace_back(V_BSTR(&text) ? V_BSTR(&text) : L"");
            ::VariantClear(&text);
            ::VariantClear(&argsLastFirst[i]);
        }
        fired.push_back(f);
        if (onFire) onFire(fired.back());
    }
};

// A server description with `count` cameras, all valid unless said.
struct TestServer {
    explicit TestServer(size_t count) : cameras(count) {
        for (size_t i = 0; i < count; ++i) {
            std::string name = "Camera " + std::to_string(i + 1);
            std::memcpy(cameras[i].name, name.c_str(), name.size() + 1);
            cameras[i].valid = 1;
            cameras[i].guestTimeLimit = streamclient::kNoGuestLimit;
        }
        Refresh();
    }
    void Refresh() {
        info.cameraCount = static_cast<std::uint32_t>(cameras.size());
        info.cameras = cameras.data();
    }
    std::vector<streamclient::CameraEntry> cameras;
    streamclient::ServerInfo info{};
};

}  // namespace test
