// The control's properties: what the page reads and sets, and (all but two) what the host saves.
// A put stores the value, then tells the connection settings what they take from it, and marks
// the control modified.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "core/connection_settings.h"
#include "win/activex/persist.h"
#include "win/guarded.h"

namespace core {

// The values before any exchange: a container that neither loads nor initialises the control
// gets these until the defaults are set.
struct PropertyValues {
    bool autoLogin = false;
    std::wstring bandWidth;
    int32_t commandPort = 0;
    int32_t dataPort = 0;
    bool disablePwd = false;
    int32_t fixHeight = 0;
    bool fixSize = false;
    int32_t fixWidth = 0;
    std::wstring ipAddress;
    std::wstring password;
    std::wstring userName;
    int16_t defaultCam = 0;
    int32_t audioDataPort = 0;
    bool autoSetCamera = false;  // not saved
    bool autoReConnect = true;
    int32_t retryInterval = 60;
    int32_t maxRetries = -1;  // -1: no limit
    int32_t svrType = 0;
    std::wstring welcomeBmp;  // not saved, read by nothing
};

// What a change of a property asks of the control that owns it.
class PropertyObserver {
  public:
    // The host is told that the control has changes to save.
    virtual void OnPropertyChanged() = 0;
    // FixSize, FixWidth or FixHeight changed: the control lays itself out again.
    virtual void OnLayoutPropertyChanged() = 0;

  protected:
    ~PropertyObserver() = default;
};

class ControlProperties {
  public:
    // The saved data's version: major 1, minor 0.
    static constexpr uint32_t kVersion = 0x00010000;

    ControlProperties(win::Guarded<ConnectionSettings>& connection, PropertyObserver& observer)
        : connection_(connection), observer_(observer) {}
    ControlProperties(const ControlProperties&) = delete;
    ControlProperties& operator=(const ControlProperties&) = delete;

    const PropertyValues& Values() const noexcept { return values_; }

    // Loads or saves the saved properties, then hands the connection settings what they derive
    // from them (on a save as on a load).
    void Exchange(win::ax::PropertyExchange& px);

    // The dispatch interface's get and put of a property whose put only marks the control modified.
    template <auto Field>
    auto Get() const {
        return values_.*Field;
    }
    template <auto Field>
    void Put(std::remove_cvref_t<decltype(PropertyValues{}.*Field)> value) {
        values_.*Field = std::move(value);
        observer_.OnPropertyChanged();
    }

    // Stores a value as the control's own choice, not the page's: neither the connection settings
    // nor the host hear of it (the server list's switch to another server).
    template <auto Field>
    void Store(std::remove_cvref_t<decltype(PropertyValues{}.*Field)> value) {
        values_.*Field = std::move(value);
    }

    // Puts that do more.
    void PutCommandPort(int32_t port);
    void PutDataPort(int32_t port);
    void PutAudioDataPort(int32_t port);
    void PutDisablePwd(bool disable);
    void PutFixHeight(int32_t height);
    void PutFixSize(bool fix);
    void PutFixWidth(int32_t width);
    void PutIpAddress(std::wstring address);
    void PutPassword(std::wstring password);
    void PutUserName(std::wstring userName);
    void PutDefaultCam(int16_t camera);

    // A login's account becomes the UserName and Password values, without the puts' effects: the
    // login sets the connection settings itself, and the host is not told of a change to save.
    void StoreAccount(std::wstring userName, std::wstring password);

  private:
    void ApplyToConnection();

    PropertyValues values_;
    win::Guarded<ConnectionSettings>& connection_;
    PropertyObserver& observer_;
};

}  // namespace core
