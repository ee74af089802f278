// The sample host: a plain OLE container that embeds the control and drives it from buttons.
//   ombrix-host.exe [--progid PROGID] [--set NAME=VALUE]... [--then METHOD] [--later SECONDS METHOD]...
//                   [--click SECONDS CAPTION ID] [--screenshot-after SECONDS [FILE.bmp]]
//                   [--self-test [--call METHOD]]
// A METHOD may carry its arguments, "SetGUIMode 1 0 0". An empty CAPTION clicks a button of the
// control's own window; "PTZ - *" clicks one of the window whose title starts with "PTZ - ".
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <cwchar>
#include <string>
#include <vector>

#include "host_window.h"
#include "message_loop.h"
#include "self_test.h"

namespace {

constexpr wchar_t kUsage[] =
    L"usage: ombrix-host.exe [--progid PROGID] [--set NAME=VALUE]... [--then METHOD] [--later SECONDS METHOD] "
    L"[--click SECONDS CAPTION ID] [--screenshot-after SECONDS [FILE.bmp]] [--self-test [--call METHOD]]";

struct Options {
    std::wstring progId = L"Ombrix_v8330";
    double closeAfter = 0;  // seconds; 0 runs until the user closes the window
    std::wstring picture;   // written just before that close
    bool selfTest = false;
    std::wstring call = L"CreateX";                           // the self-test's method: one that needs no server
    std::vector<std::pair<std::wstring, std::wstring>> puts;  // properties put once embedded
    std::wstring then;                                        // and a method called after them
    // Methods called that many seconds after embedding (a menu, full screen), in the order given.
    std::vector<std::pair<double, std::wstring>> later;
    double clickAfter = 0;      // seconds after embedding
    std::wstring clickCaption;  // a window of the control's (a dialog), or empty for the control's own
    int clickId = 0;            // and the button of it pressed then
};

bool ParseSeconds(const std::wstring& text, double& seconds) {
    wchar_t* end = nullptr;
    seconds = std::wcstod(text.c_str(), &end);
    return !*end && seconds > 0;
}

bool Parse(const std::vector<std::wstring>& args, Options& o) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::wstring& a = args[i];
        const bool hasValue = i + 1 < args.size() && !args[i + 1].starts_with(L"--");
        if (a == L"--progid" && hasValue) {
            o.progId = args[++i];
        } else if (a == L"--screenshot-after" && hasValue) {
            if (!ParseSeconds(args[++i], o.closeAfter)) return false;
            if (i + 1 < args.size() && !args[i + 1].starts_with(L"--")) o.picture = args[++i];
        } else if (a == L"--self-test") {
            o.selfTest = true;
        } else if (a == L"--set" && hasValue) {
            const std::wstring& pair = args[++i];
            const size_t equals = pair.find(L'=');
            if (equals == 0 || equals == std::wstring::npos) return false;
            o.puts.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
        } else if (a == L"--then" && hasValue) {
            o.then = args[++i];
        } else if (a == L"--later" && hasValue && i + 2 < args.size()) {
            double seconds = 0;
            if (!ParseSeconds(args[++i], seconds)) return false;
            o.later.emplace_back(seconds, args[++i]);
        } else if (a == L"--click" && hasValue && i + 3 < args.size()) {
            if (!ParseSeconds(args[++i], o.clickAfter)) return false;
            o.clickCaption = args[++i];
            wchar_t* end = nullptr;
            o.clickId = static_cast<int>(std::wcstol(args[++i].c_str(), &end, 10));
            if (*end || o.clickId <= 0) return false;
        } else if (a == L"--call" && hasValue) {
            o.call = args[++i];
        } else {
            return false;
        }
    }
    return true;
}

std::vector<std::wstring> Arguments() {
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> args(argv, argv + (argv ? count : 0));
    ::LocalFree(argv);
    return args;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show) {
    Options options;
    if (!Parse(Arguments(), options)) {
        host::PrintLine(kUsage);
        return 2;
    }
    if (FAILED(::OleInitialize(nullptr))) {
        host::PrintLine(L"OLE could not be initialised");
        return 3;
    }
    int status = 0;
    {
        host::HostWindow window;
        if (!window.Create(show)) {
            host::PrintLine(L"the host's window could not be created");
            status = 3;
        } else if (options.selfTest) {
            status = host::RunSelfTest(window, options.progId, options.call);
        } else {
            if (SUCCEEDED(window.Embed(options.progId))) {
                for (const auto& [name, value] : options.puts)
                    window.PutFromCommandLine(name, value);
                if (!options.then.empty()) window.CallFromCommandLine(options.then);
                for (const auto& [seconds, method] : options.later)
                    window.CallAfter(seconds, method);
                if (options.clickId > 0) window.ClickAfter(options.clickAfter, options.clickCaption, options.clickId);
            }
            if (options.closeAfter > 0) window.CloseAfter(options.closeAfter, options.picture);
            status = host::RunMessageLoop(window);
        }
    }
    ::OleUninitialize();
    return status;
}
