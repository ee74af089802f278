// A page against a development server whose `ptz` lines are kept, for the PTZ tests of the server
// route: the control embedded, signed in and playing, and what the server was sent.
#pragma once

#include <windows.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "page_fixture.h"

namespace systemtest {

inline constexpr RECT kPTZArea{10, 10, 370, 310};

class PTZPageTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        server = StartServer({}, [this](const std::string& line) {
            if (line.rfind("ptz ", 0) != 0) return;
            std::lock_guard lock(linesLock_);
            lines_.push_back(line);
        });
    }

    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder, const RECT& area = kPTZArea) {
        if (!window) window.emplace();
        auto container = EmbedSignedIn(recorder, window->Hwnd(), area, *server);
        EXPECT_EQ(Call(*container, L"Connect"), -1);
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        return container;
    }

    std::vector<std::string> Lines() {
        std::lock_guard lock(linesLock_);
        return lines_;
    }
    // How often `line` came, from the `from`th line on.
    size_t Count(const std::string& line, size_t from = 0) {
        const auto seen = Lines();
        return std::count(seen.begin() + std::min(from, seen.size()), seen.end(), line);
    }
    // Whether a line starting with `prefix` came, from the `from`th line on.
    bool Seen(std::string_view prefix, size_t from = 0) {
        const auto seen = Lines();
        return std::any_of(seen.begin() + std::min(from, seen.size()), seen.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    std::unique_ptr<devserver::DevServer> server;
    std::optional<TestWindow> window;

  private:
    std::mutex linesLock_;
    std::vector<std::string> lines_;
};

}  // namespace systemtest
