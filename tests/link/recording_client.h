// A client object that records what the link asks of it and answers from fields the test sets.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "support/null_client.h"

namespace test {

struct SentCommand {
    int index, camera, command;
    std::uint32_t param;
    bool operator==(const SentCommand&) const = default;
};

class RecordingClient final : public NullClient {
  public:
    using LoginGuid = streamclient::LoginGuid;

    // What the fake answers.
    const streamclient::ServerInfo* info = nullptr;
    streamclient::LoginAccount account{};
    bool accountKnown = true;  // false: GetLoginAccount fails
    std::uint16_t maxUsers = 0;
    int serverVersion = 0;
    int controlIndex = 5;
    BITMAPINFOHEADER format{};

    // What it was asked.
    std::vector<std::string> calls;  // operation names, in order
    std::vector<SentCommand> commands;
    std::wstring magicText, host, user, password;
    int commandPort = 0, dataPort = 0, camera = -1, changedTo = -1;
    streamclient::Bandwidth lanMode{};
    streamclient::CClientCallBack* sink = nullptr;

    BOOL Disconnect() noexcept override { return Call("Disconnect"); }
    BOOL Pause() noexcept override { return Call("Pause"); }
    BOOL Resume() noexcept override { return Call("Resume"); }
    BOOL Play() noexcept override { return Call("Play"); }
    void RegisterCallBack(streamclient::CClientCallBack* s) noexcept override {
        sink = s;
        Call("RegisterCallBack");
    }
    void SetLanMode(streamclient::Bandwidth mode) noexcept override {
        lanMode = mode;
        Call("SetLanMode");
    }
    void SetMagicText(const wchar_t* text) noexcept override {
        magicText = text;
        Call("SetMagicText");
    }
    BOOL GetVideoFormat(BITMAPINFOHEADER* header) noexcept override {
        *header = format;
        return TRUE;
    }
    BOOL ChangeCamera(int c) noexcept override {
        changedTo = c;
        return Call("ChangeCamera");
    }
    std::uint16_t GetMaxUsers() noexcept override { return maxUsers; }
    int IODisconnect(int) noexcept override {
        Call("IODisconnect");
        return -1;
    }
    std::uint8_t IODisconnectAll() noexcept override { return 1; }
    int IOGetServerVersion(int) noexcept override { return serverVersion; }
    int GetServerVersion() noexcept override { return serverVersion; }
    std::uint8_t SendCommand(int index, int c, int command, std::uint32_t param, void*) noexcept override {
        commands.push_back({index, c, command, param});
        Call("SendCommand");
        return 1;
    }
    BOOL GetServerInfo(int, int, const streamclient::ServerInfo** out, int, int) noexcept override {
        *out = info;
        return info != nullptr;
    }
    int Connect(const wchar_t* h, int cp, int dp, std::int16_t c, const wchar_t* u, const wchar_t* p,
                const LoginGuid*) noexcept override {
        host = h;
        commandPort = cp;
        dataPort = dp;
        camera = c;
        user = u;
        password = p;
        Call("Connect");
        return 0;
    }
    int ConnectControl(const wchar_t*, int, int, const wchar_t*, const wchar_t*, const LoginGuid*) noexcept override {
        Call("ConnectControl");
        return controlIndex;
    }
    BOOL ChangeCamera2(int, int, int) noexcept override { return FALSE; }
    BOOL ChangeCodec(int, int, int, int, int, int) noexcept override { return FALSE; }
    BOOL ChangeResolution(int, int, int, int, int, int, int, int) noexcept override { return FALSE; }
    BOOL ChangeQuality(int, int, int, int, int, int) noexcept override { return FALSE; }
    BOOL ChangeCodecResolution(int, int, int, int, int, int, int, int, int) noexcept override { return FALSE; }
    BOOL GetLoginAccount(streamclient::LoginAccount* out, int, int) noexcept override {
        if (!accountKnown) return FALSE;
        *out = account;
        return TRUE;
    }

    ~RecordingClient() = default;

  private:
    BOOL Call(const char* name) {
        calls.emplace_back(name);
        return TRUE;
    }
};

}  // namespace test
