// A client object that records the change requests it is given; everything else answers as the
// null client does.
#pragma once

#include <string>
#include <vector>

#include "support/null_client.h"

namespace test {

// The overrides hand their arguments to Note in the order of their parameters, so a caller that
// swaps two of them changes the recorded text and fails the comparison.
class FakeClient final : public NullClient {
  public:
    // One request, written the way the tests compare them.
    std::vector<std::wstring> requests;

    BOOL ChangeCamera(int camera) noexcept override { return Note(L"camera", {camera}); }
    // Has a name of its own in the text, so a test can tell which of the two camera calls was
    // used.
    BOOL ChangeCamera2(int camera, int a, int b) noexcept override { return Note(L"camera2", {camera, a, b}); }
    BOOL ChangeCodec(int type, int camera, int codec, int version, int a, int b) noexcept override {
        return Note(L"codec", {type, camera, codec, version, a, b});
    }
    BOOL ChangeResolution(int type, int camera, int quality, int w, int h, int codec, int version,
                          int reserved) noexcept override {
        return Note(L"resolution", {type, camera, quality, w, h, codec, version, reserved});
    }
    BOOL ChangeQuality(int type, int camera, int quality, int version, int a, int b) noexcept override {
        return Note(L"quality", {type, camera, quality, version, a, b});
    }
    BOOL ChangeCodecResolution(int type, int camera, int quality, int w, int h, int codec, int a, int version,
                               int b) noexcept override {
        return Note(L"codec-resolution", {type, camera, quality, w, h, codec, a, version, b});
    }

  private:
    // Joins the name and the numbers with single spaces: ChangeCamera2(1, 0, 5) is stored as
    // "camera2 1 0 5". It returns TRUE, so to the caller these requests look accepted.
    BOOL Note(const wchar_t* what, std::initializer_list<int> args) {
        std::wstring text = what;
        for (int a : args)
            text += L" " + std::to_wstring(a);
        requests.push_back(std::move(text));
        return TRUE;
    }
};

}  // namespace test
