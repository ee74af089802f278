// ombrix-devserver.exe: the development server on the command line. It prints `ready` once it
// listens and a line for each generic command, output change and record kept; lines on standard
// input cause incidents.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "options.h"
#include "server.h"
#include "win/handle.h"
#include "win/text.h"

namespace {

HANDLE quitEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD) {
    ::SetEvent(quitEvent);
    return TRUE;
}

std::vector<std::string> Arguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!argv) return args;
    for (int i = 1; i < count; ++i)
        args.push_back(win::ToUtf8(argv[i]));
    ::LocalFree(argv);
    return args;
}

void PrintLine(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main() {
    const devserver::ParsedOptions parsed = devserver::ParseOptions(Arguments());
    if (parsed.help) {
        std::fputs(devserver::kUsage, stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "ombrix-devserver: %s\n%s", parsed.error.c_str(), devserver::kUsage);
        return 2;
    }
    win::UniqueHandle quit(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    quitEvent = quit.Get();
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);

    devserver::DevServer server(*parsed.options, PrintLine);
    if (const int error = server.Start()) {
        std::fprintf(stderr, "ombrix-devserver: cannot listen on %s (error %d)\n", parsed.options->listen.c_str(),
                     error);
        return 1;
    }

    // Standard input may end (a server started in the background): the server then runs on
    // until it is told to quit or is ended.
    std::thread([&server] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const std::optional<devserver::Incident> incident = devserver::ParseIncident(line);
            if (!incident) {
                std::fprintf(stderr, "ombrix-devserver: not understood: %s\n", line.c_str());
                continue;
            }
            if (std::holds_alternative<devserver::QuitIncident>(*incident)) {
                ::SetEvent(quitEvent);
                return;
            }
            server.Apply(*incident);
        }
    }).detach();

    ::WaitForSingleObject(quit.Get(), INFINITE);
    server.Stop();
    return 0;
}
