// A client object that records the generic commands it is given and answers them through a
// handler the test sets; every other operation answers as the null client does.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/null_client.h"

namespace test {

struct Command {
    int server, camera, command;
    std::uint32_t param;
    void* data;
    std::string text;  // the data read as text, for the commands that carry one
    bool operator==(const Command&) const = default;
};

class FakeClient final : public NullClient {
  public:
    std::vector<Command> commands;
    // Fills the reply and says whether the command succeeded; by default every command does.
    std::function<bool(const Command&, void* data)> answer;
    // Commands whose data is text, copied when they are sent.
    std::vector<int> textCommands = {68, 118};

    std::uint8_t SendCommand(int server, int camera, int command, std::uint32_t param, void* data) noexcept override {
        Command c{server, camera, command, param, data, {}};
        for (int t : textCommands)
            if (t == command && data) c.text = static_cast<const char*>(data);
        commands.push_back(c);
        return answer ? answer(c, data) : 1;
    }
};

}  // namespace test
