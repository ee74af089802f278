// What display mode 12 needs of the remote log query, which lives above the media features.
#pragma once

#include <cstdint>

namespace media {

class RemoteLogLink {
  public:
    // The mode was chosen with (width, height): the query's library is loaded and its window
    // placed, once; a later choice changes nothing.
    virtual void OpenRemoteLogQuery(int32_t width, int32_t height) noexcept = 0;

  protected:
    ~RemoteLogLink() = default;
};

}  // namespace media
