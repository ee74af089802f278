// Scene-change detection end to end: display mode 14 against the development server, with the
// detector library itself. The areas marked in its editor are saved on the server; a changed scene
// makes the detector upload its report; and the areas come back from the server at the next login,
// from the report the server kept. After a camera change the editor saves the new camera's areas.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "page_fixture.h"
#include "platform/viewalter.h"

namespace systemtest {

namespace {

constexpr RECT kArea{10, 10, 650, 370};
constexpr wchar_t kEditorClass[] = L"OmbrixSceneAreas";
// The editor's buttons.
constexpr int kAllButton = 105;
constexpr int kSaveButton = 107;
// What the server keeps of an upload: the editor's settings, the detector's report.
constexpr char kSavedSettings[] = "saved scene-change camera 0 56 bytes";
constexpr char kSavedReport[] = "saved scene-change camera 0 128 bytes";

BOOL CALLBACK FindEditor(HWND hwnd, LPARAM lp) {
    wchar_t name[32] = {};
    ::GetClassNameW(hwnd, name, 32);
    if (std::wstring_view(name) != kEditorClass || !::IsWindowVisible(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(lp) = hwnd;
    return FALSE;
}

class SceneChangeTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        server = StartServer({}, [this](const std::string& line) {
            if (line.find(" scene-change camera ") == std::string::npos) return;
            std::lock_guard lock(linesLock);
            lines.push_back(line);
        });
        window.emplace();
    }
    void TearDown() override {
        server.reset();
        window.reset();
        PageTest::TearDown();
    }

    // Mode 14 chosen before the connect, as a page chooses it.
    std::unique_ptr<host::ControlContainer> Play(Recorder& recorder) {
        auto container = EmbedSignedIn(recorder, window->Hwnd(), kArea, *server);
        EXPECT_EQ(Call(*container, L"SetGUIMode", {14, 0, 0}), -1);
        Call(*container, L"Connect");
        EXPECT_TRUE(Pump(10000, [&] { return recorder.Has(L"OnPlay"); })) << "no OnPlay";
        return container;
    }

    static HWND Editor(host::ControlContainer& c) {
        HWND found = nullptr;
        ::EnumChildWindows(c.ControlWindow(), &FindEditor, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    int Count(const std::string& line) {
        std::lock_guard lock(linesLock);
        int n = 0;
        for (const std::string& l : lines)
            n += l == line;
        return n;
    }

    std::unique_ptr<devserver::DevServer> server;
    std::optional<TestWindow> window;
    std::mutex linesLock;
    std::vector<std::string> lines;
};

TEST_F(SceneChangeTest, AChangedSceneMakesTheDetectorUploadAndTheAreasComeBackAtTheNextLogin) {
    {
        Recorder recorder;
        auto c = Play(recorder);
        HWND editor = nullptr;
        ASSERT_TRUE(Pump(5000, [&] { return (editor = Editor(*c)) != nullptr; })) << "no area editor is shown";
        // Every block watched, and saved on the server.
        Press(editor, kAllButton);
        Pump(300);
        Press(editor, kSaveButton);
        ASSERT_TRUE(Pump(5000, [&] { return Count(kSavedSettings) == 1; })) << "the areas were not saved";
        // The block that moves across the picture comes back within the settle time: no change.
        Pump(3000);
        EXPECT_EQ(Count(kSavedReport), 0) << "a report without a change of the scene";

        server->Apply(*devserver::ParseIncident("scene 0 on"));
        EXPECT_TRUE(Pump(8000, [&] { return Count(kSavedReport) == 1; })) << "the changed scene was not reported";
        EXPECT_EQ(c->Close(), 0u);
    }
    // The server keeps the report alone. A new control's detector watches nothing until the server
    // hands it the areas at login: the scene changing back is reported only with them.
    Recorder recorder;
    auto c = Play(recorder);
    ASSERT_TRUE(Pump(5000, [&] { return Editor(*c) != nullptr; }));
    Pump(1000);
    server->Apply(*devserver::ParseIncident("scene 0 off"));
    EXPECT_TRUE(Pump(8000, [&] { return Count(kSavedReport) == 2; })) << "the areas did not come back from the server";
    EXPECT_EQ(c->Close(), 0u);
}

TEST_F(SceneChangeTest, AfterACameraChangeSaveStoresTheNewCamerasAreasAndLeavesTheOthers) {
    Recorder recorder;
    auto c = Play(recorder);
    HWND editor = nullptr;
    ASSERT_TRUE(Pump(5000, [&] { return (editor = Editor(*c)) != nullptr; }));
    Press(editor, kAllButton);
    Press(editor, kSaveButton);
    ASSERT_TRUE(Pump(5000, [&] { return Count(kSavedSettings) == 1; }));
    const std::vector<uint8_t> first = server->SceneData(0);

    EXPECT_EQ(Call(*c, L"ChangeCamX", {1}), -1);
    // The new camera's settings are fetched, and the editor follows (in the same step).
    ASSERT_TRUE(Pump(5000, [&] { return Count("sent scene-change camera 1 0 bytes") == 1; }))
        << "camera 1's settings were not fetched";
    Press(editor, kSaveButton);
    ASSERT_TRUE(Pump(5000, [&] { return Count("saved scene-change camera 1 56 bytes") == 1; }));
    viewalter::SceneChangeSettings stored{};
    const std::vector<uint8_t> second = server->SceneData(1);
    ASSERT_EQ(second.size(), sizeof stored);
    std::memcpy(&stored, second.data(), sizeof stored);
    EXPECT_EQ(stored.header.camera, 1);
    EXPECT_EQ(std::count(std::begin(stored.areas.rows), std::end(stored.areas.rows), 0), viewalter::kGridRows)
        << "camera 0's areas were saved for camera 1";
    EXPECT_EQ(server->SceneData(0), first);
    EXPECT_EQ(Count(kSavedSettings), 1);
    EXPECT_EQ(c->Close(), 0u);
}

}  // namespace

}  // namespace systemtest
