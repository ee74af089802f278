// A viewer display mode as the media features see it: what they tell the viewer and the
// multi-viewer, written as lines into a log that may be shared with the fake client's requests, so
// that the order of the two shows.
#pragma once

#include <string>
#include <vector>

#include "media/viewer_link.h"

namespace test {

struct FakeViewerLink final : media::ViewerLink {
    explicit FakeViewerLink(std::vector<std::wstring>& log) : log(log) {}

    bool IsGUIMode() const noexcept override { return mode > 0; }
    bool Tell(viewpane::ViewerInfo id, int value, const void* data) noexcept override {
        if (!IsGUIMode()) return false;
        Note(L"viewer", id, value, data);
        return true;
    }
    BOOL Ask(viewpane::ViewerInfo id, int value, const void* data) noexcept override {
        Note(L"ask", id, value, data);
        return answer;
    }
    bool TellMultiViewer(viewpane::MultiViewerInfo id, int value, const void* data) noexcept override {
        if (!multiViewer) return false;
        Note(L"multi", id, value, data);
        return true;
    }

    std::vector<std::wstring>& log;
    int mode = 1;
    bool multiViewer = false;
    BOOL answer = TRUE;
    // The data of the last VI_RECORD and VI_SNAPSHOT.
    viewpane::RecordRequest request{};
    std::string snapshotPath;

  private:
    void Note(const wchar_t* who, int id, int value, const void* data) {
        std::wstring line = std::wstring(who) + L" " + std::to_wstring(id) + L" " + std::to_wstring(value);
        if (id == viewpane::VI_RECORD && data) request = *static_cast<const viewpane::RecordRequest*>(data);
        if (id == viewpane::VI_SNAPSHOT && value == 1 && data) snapshotPath = static_cast<const char*>(data);
        // Ids whose data is one int: the int follows.
        const bool intData = id == viewpane::VI_CAMERA || (id == viewpane::VI_SNAPSHOT && value == 0);
        if (data && intData) line += L" " + std::to_wstring(*static_cast<const int*>(data));
        if (!data) line += L" -";
        log.push_back(line);
    }
};

}  // namespace test
