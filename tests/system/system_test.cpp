// The built module in this checkout's own Wine prefix: registration as regsvr32 does it, and the
// control created by its ProgID from script hosts and shown with its property page.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <olectl.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ombrix_idl.h"
#include "win/com.h"
#include "win/handle.h"
#include "win/library.h"

namespace {

constexpr wchar_t kSafeForScripting[] = L"{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
constexpr wchar_t kSafeForInitializing[] = L"{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

std::wstring GuidText(REFGUID guid) {
    // A GUID in braces is 38 characters, so 39 leaves room for the terminator; a smaller count
    // would make the conversion fail and return an empty text.
    wchar_t text[39] = {};
    ::StringFromGUID2(guid, text, 39);
    return text;
}

std::wstring Lower(std::wstring text) {
    // Used on both sides of a path comparison, because Windows paths that differ only in case name
    // the same file.
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// OMBRIX_INSTALL names the install folder as a path of the build machine; Wine shows that
// machine's root as drive Z:.
std::wstring OcxPath() {
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_INSTALL", folder, MAX_PATH);
    std::wstring path = folder;
    // The drive is added while the slashes still point forward, since that leading slash is what
    // marks a path of the build machine. For example, /out/bin becomes Z:/out/bin, then
    // Z:\out\bin, and at last Z:\out\bin\Ombrix_8300.ocx. A path that already has a drive only
    // gets its slashes turned.
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path + L"\\Ombrix_8300.ocx";
}

std::wstring ScriptPath(const wchar_t* name) {
    return std::wstring(win::FolderOf(win::ModulePath(nullptr))) + L"\\scripts\\" + name;
}

// Runs a command line to its end; its output, both streams, is returned in `output`.
DWORD RunProcess(std::wstring commandLine, std::string& output) {
    wchar_t temp[MAX_PATH], file[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    ::GetTempFileNameW(temp, L"omb", 0, file);
    // The child can write to the file only if the handle itself is inheritable (the TRUE here) and
    // the process is created with inheritance on, so both settings belong together.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    // Output goes to a file and not a pipe, so nobody has to read while the child runs and a long
    // output cannot block it. The temporary name already exists as an empty file, which
    // CREATE_ALWAYS replaces.
    win::UniqueFile out(::CreateFileW(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_TEMPORARY, nullptr));
    STARTUPINFOW startup{sizeof(startup)};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    // Both streams share one handle and so one file position; they follow each other in the file
    // and do not overwrite one another.
    startup.hStdOutput = startup.hStdError = out.Get();
    PROCESS_INFORMATION process{};
    // This value stays if the process cannot be started or has not ended within 120 seconds, so
    // callers that expect 0 fail in those cases too.
    DWORD code = ~0u;
    // CreateProcessW may write into the command line, which is why the function takes its own copy
    // of the string and passes a mutable buffer.
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                         &process)) {
        win::UniqueHandle thread(process.hThread), handle(process.hProcess);
        if (::WaitForSingleObject(handle.Get(), 120000) == WAIT_OBJECT_0) ::GetExitCodeProcess(handle.Get(), &code);
    }
    // The handle was opened without delete sharing, so it must be closed before the file can be
    // deleted below; the reading stream is closed first for the same reason.
    out.Reset();
    std::ifstream in(file, std::ios::binary);
    output.assign(std::istreambuf_iterator<char>(in), {});
    in.close();
    ::DeleteFileW(file);
    return code;
}

DWORD RunRegsvr32(const wchar_t* options) {
    std::string ignored;
    // The quotes keep an install path with spaces together as one argument.
    return RunProcess(std::wstring(L"regsvr32.exe ") + options + L" \"" + OcxPath() + L"\"", ignored);
}

bool KeyExists(const std::wstring& path) {
    win::UniqueKey key;
    return ::RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.Put()) == ERROR_SUCCESS;
}

std::wstring ValueOf(const std::wstring& path, const wchar_t* name = nullptr) {
    wchar_t text[1024] = {};
    // The size is counted in bytes, not characters: 2048 for the 1024 wide characters.
    DWORD size = sizeof(text);
    if (::RegGetValueW(HKEY_CLASSES_ROOT, path.c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return L"<none>";
    return text;
}

const std::wstring kControlKey = L"CLSID\\" + GuidText(CLSID_Ombrix);
const std::wstring kPageKey = L"CLSID\\" + GuidText(CLSID_OmbrixPropPage);
const std::wstring kTypeLibKey = L"TypeLib\\" + GuidText(LIBID_OmbrixLib);

// Leaves the control unregistered at its end; the suite below registers it again for itself and
// does not depend on this test having run.
TEST(Registration, Regsvr32RegistersTheControlAndUnregistersItLeavingTheCategories) {
    ASSERT_EQ(RunRegsvr32(L"/s"), 0u);

    EXPECT_EQ(ValueOf(kControlKey), L"Ombrix_v8330");
    EXPECT_EQ(Lower(ValueOf(kControlKey + L"\\InprocServer32")), Lower(OcxPath()));
    EXPECT_EQ(ValueOf(kControlKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(ValueOf(kControlKey + L"\\ProgID"), L"Ombrix_v8330");
    EXPECT_TRUE(KeyExists(kControlKey + L"\\Control"));
    EXPECT_EQ(Lower(ValueOf(kControlKey + L"\\ToolboxBitmap32")), Lower(OcxPath() + L", 1"));
    // The flags are stored as decimal text: 131072 + 256 + 128 + 16 + 1 = 131473.
    EXPECT_EQ(ValueOf(kControlKey + L"\\MiscStatus\\1"), L"131473");  // 0x20191
    EXPECT_EQ(ValueOf(kControlKey + L"\\TypeLib"), GuidText(LIBID_OmbrixLib));
    EXPECT_EQ(ValueOf(kControlKey + L"\\Version"), L"1.0");
    EXPECT_TRUE(KeyExists(kControlKey + L"\\Implemented Categories\\" + kSafeForScripting));
    EXPECT_TRUE(KeyExists(kControlKey + L"\\Implemented Categories\\" + kSafeForInitializing));
    EXPECT_EQ(ValueOf(L"Ombrix_v8330\\CLSID"), GuidText(CLSID_Ombrix));

    EXPECT_EQ(ValueOf(kPageKey), L"Live Property Page");
    EXPECT_EQ(ValueOf(kPageKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(ValueOf(L"OMBRIX.OmbrixPropPage.1\\CLSID"), GuidText(CLSID_OmbrixPropPage));

    EXPECT_EQ(Lower(ValueOf(kTypeLibKey + L"\\1.0\\0\\win32")), Lower(OcxPath()));
    // The description is stored under a value named by its locale, 409 being the hexadecimal id of
    // US English.
    EXPECT_EQ(ValueOf(std::wstring(L"Component Categories\\") + kSafeForScripting, L"409"),
              L"Controls safely scriptable!");
    EXPECT_EQ(ValueOf(std::wstring(L"Component Categories\\") + kSafeForInitializing, L"409"),
              L"Controls safely initializable from persistent data!");

    ASSERT_EQ(RunRegsvr32(L"/u /s"), 0u);
    // Checking the top keys is enough, because a registry key cannot be gone while its subkeys
    // remain.
    for (const std::wstring& gone :
         {kControlKey, kPageKey, kTypeLibKey, std::wstring(L"Ombrix_v8330"), std::wstring(L"OMBRIX.OmbrixPropPage.1")})
        EXPECT_FALSE(KeyExists(gone)) << testing::PrintToString(gone);
    // Component categories are shared by all controls on the machine, so removing one control must
    // not remove them.
    EXPECT_TRUE(KeyExists(std::wstring(L"Component Categories\\") + kSafeForScripting));
    EXPECT_TRUE(KeyExists(std::wstring(L"Component Categories\\") + kSafeForInitializing));

    // A second unregistration finds no type library to remove, and says so.
    EXPECT_NE(RunRegsvr32(L"/u /s"), 0u);
}

// The control registered for the tests of this suite.
class Registered : public testing::Test {
  protected:
    // Runs once before the suite's first test, not before each one, so the tests share one
    // registration and must not undo it.
    static void SetUpTestSuite() { ASSERT_EQ(RunRegsvr32(L"/s"), 0u); }
    static void TearDownTestSuite() { RunRegsvr32(L"/u /s"); }

    static void RunScript(const wchar_t* name) {
        std::string output;
        // The script reports its result through the exit code; //nologo keeps the host's banner
        // out of the output shown on failure.
        DWORD code = RunProcess(L"cscript.exe //nologo \"" + ScriptPath(name) + L"\"", output);
        EXPECT_EQ(code, 0u) << output;
    }
};

TEST_F(Registered, JScriptCreatesTheControlAndUsesItsProperties) {
    RunScript(L"control.js");
}

TEST_F(Registered, VBScriptCreatesTheControlAndUsesItsProperties) {
    RunScript(L"control.vbs");
}

// The sample host lies in the tools' folder beside the tests' folder. Its self-test embeds the
// control by its ProgID, checks it in place, calls it, hears MouseDown and closes it.
TEST_F(Registered, TheSampleHostPassesItsSelfTest) {
    const std::wstring host = std::wstring(win::FolderOf(win::ModulePath(nullptr))) + L"\\..\\tools\\ombrix-host.exe";
    std::string output;
    EXPECT_EQ(RunProcess(L"\"" + host + L"\" --self-test", output), 0u) << output;
}

// What a property frame shows of the page, read while the frame is up.
struct FrameView {
    std::wstring tab;       // the text of the first tab
    std::wstring text;      // the page's static text
    bool textFits = false;  // all of it within its own rectangle, and that within the page
};

// Serves both the enumeration of a thread's windows and that of a window's children. It appends to
// the vector passed as `param`, so each enumeration needs a fresh one, and TRUE keeps the
// enumeration going.
BOOL CALLBACK FindChildren(HWND child, LPARAM param) {
    auto& found = *reinterpret_cast<std::vector<HWND>*>(param);
    found.push_back(child);
    return TRUE;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    return name;
}

std::wstring TextOf(HWND hwnd) {
    wchar_t text[256] = {};
    ::GetWindowTextW(hwnd, text, 256);
    return text;
}

// Whether the static's text, wrapped as the static wraps it, needs no more room than it has.
bool TextFits(HWND label) {
    RECT client{};
    ::GetClientRect(label, &client);
    HDC dc = ::GetDC(label);
    // A new device context holds the system font, so the static's own font must be selected or the
    // measurement would be of other text sizes. A null font from WM_GETFONT means the system font,
    // which then stays selected.
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    std::wstring text = TextOf(label);
    // Starts from the client width, at which the text wraps. The calculation then sets the height,
    // and widens the rectangle only if a single word is too long: in a client 16 high, two lines
    // of 13 need 26 and do not fit.
    RECT needed = client;
    ::DrawTextW(dc, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    ::SelectObject(dc, old);
    ::ReleaseDC(label, dc);
    RECT page{}, own{};
    ::GetWindowRect(::GetParent(label), &page);
    ::GetWindowRect(label, &own);
    // The intersection equals the label's own rectangle only if no part of the label lies outside
    // the page; both are in screen coordinates.
    RECT both{};
    ::IntersectRect(&both, &page, &own);
    return needed.right <= client.right && needed.bottom <= client.bottom && ::EqualRect(&both, &own);
}

// Waits for the frame on `thread`, reads it and closes it.
FrameView WatchFrame(DWORD thread) {
    FrameView view;
    // 200 attempts with 50 ms between them give the frame about 10 seconds to appear.
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::vector<HWND> windows;
        ::EnumThreadWindows(thread, &FindChildren, reinterpret_cast<LPARAM>(&windows));
        for (HWND frame : windows) {
            if (!::IsWindowVisible(frame) || ClassOf(frame) != L"#32770") continue;
            // This enumeration also reaches the children of children, so the static inside the
            // page is found from the frame.
            std::vector<HWND> children;
            ::EnumChildWindows(frame, &FindChildren, reinterpret_cast<LPARAM>(&children));
            for (HWND child : children) {
                if (ClassOf(child) == L"SysTabControl32") {
                    wchar_t text[64] = {};
                    TCITEMW item{TCIF_TEXT};
                    item.pszText = text;
                    item.cchTextMax = 64;
                    if (::SendMessageW(child, TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) view.tab = text;
                }
                // The prefix tells the page's text from other statics, and visibility keeps a page
                // still being set up from being read too early.
                if (ClassOf(child) == L"Static" && TextOf(child).rfind(L"TODO:", 0) == 0 && ::IsWindowVisible(child)) {
                    view.text = TextOf(child);
                    view.textFits = TextFits(child);
                }
            }
            // Without the page's text the frame is left open and read again at the next attempt.
            // Closing is posted, not sent, so this thread does not wait for the frame to handle
            // it.
            if (!view.text.empty()) {
                ::PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
                return view;
            }
        }
        ::Sleep(50);
    }
    return view;
}

TEST_F(Registered, APropertyFrameShowsThePage) {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    {
        // The inner block releases the control's interfaces before OleUninitialize runs.
        CLSID clsid{};
        ASSERT_EQ(::CLSIDFromProgID(L"Ombrix_v8330", &clsid), S_OK);
        win::ComPtr<IUnknown> control;
        ASSERT_EQ(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.PutVoid()), S_OK);
        auto specify = control.As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages);
        ASSERT_TRUE(specify);
        CAUUID pages{};
        ASSERT_EQ(specify->GetPages(&pages), S_OK);
        ASSERT_EQ(pages.cElems, 1u);
        EXPECT_TRUE(IsEqualCLSID(pages.pElems[0], CLSID_OmbrixPropPage));

        FrameView view;
        // The frame is modal and blocks this thread, so another one must read and close it. The
        // thread id is captured here, in the creating thread; taken inside the lambda body it
        // would be the watcher's own.
        std::thread watcher([&, thread = ::GetCurrentThreadId()] { view = WatchFrame(thread); });
        IUnknown* objects[] = {control.Get()};
        HRESULT hr = ::OleCreatePropertyFrame(nullptr, 0, 0, L"Ombrix", 1, objects, pages.cElems, pages.pElems,
                                              LOCALE_USER_DEFAULT, 0, nullptr);
        // `view` is written by the watcher, so it may be read only after the join.
        watcher.join();
        ::CoTaskMemFree(pages.pElems);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(view.tab, L"General");
        EXPECT_EQ(view.text, L"TODO: Place controls to manipulate properties of Ombrix Control on this dialog.");
        EXPECT_TRUE(view.textFits);
    }
    ::OleUninitialize();
}

}  // namespace
