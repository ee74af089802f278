// What the client library's callback tells the remote-configuration dialog. Every call comes on a
// thread of the library's, and returns at once: the dialog copies plain values under its page lock
// and posts its pages their refresh.
#pragma once

#include "platform/streamclient.h"

namespace link {

class RemoteConfigSink {
  public:
    // The stream stopped, or the server closed the connection.
    virtual void CloseForLinkEnd() noexcept = 0;
    // The server's data of the remote configuration; its payload holds at least the bytes its kind
    // needs, or it is null.
    virtual void OnRemoteConfigData(const streamclient::RemoteConfigReply& reply) noexcept = 0;
    // A decoded frame arrived (true), or the video was lost or the camera's stream stopped (false).
    virtual void SetVideoPresent(bool present) noexcept = 0;

  protected:
    ~RemoteConfigSink() = default;
};

}  // namespace link
