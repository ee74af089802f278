// The control base, through a small control of its own type library, in a minimal container.
#include "win/activex/control.h"

#include <gtest/gtest.h>
#include <olectl.h>

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testctl_idl.h"
#include "win/handle.h"
#include "win/module.h"

namespace {

using win::Bstr;
using win::ComPtr;
using win::Variant;
namespace ax = win::ax;
namespace dispatch = win::dispatch;

// ---- The control ----

const ax::ControlClass kTestClass{&CLSID_TestCtl,
                                  &DIID__DTestCtl,
                                  &DIID__DTestCtlEvents,
                                  &LIBID_TestCtlLib,
                                  1,
                                  0,
                                  OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT,
                                  {},
                                  L"OmbrixTestControl"};

// The colour that the control fills its window with. DrawPaintsTheWindowIntoTheGivenDcOrFillsBlack
// looks for it in a bitmap to tell the window's own painting from the black fill.
constexpr COLORREF kPaint = RGB(0, 160, 80);
constexpr DISPID kPinged = 1;

// What happened to the controls of one test, kept outside them so that it outlives them.
struct Trace {
    int creates = 0;
    int closes = 0;
    // Neither the constructor's 0 nor the exchange's 4550, so it also shows when OnCreate never
    // ran.
    int32_t portAtCreate = -1;
    int handling = 0;              // messages of a control's window being handled now
    int deletedWhileHandling = 0;  // a control deleted while its window still handled a message
};
// Shared by all controls and read after they are gone. SetUp resets it, so the counts belong to
// one test.
Trace trace;

// A small control with four persistent properties, a method and an event. Its fields are public so
// that tests can read and set them without going through dispatch or the modified flag.
class TestControl final : public ax::Control {
  public:
    TestControl() : Control(kTestClass) {}
    ~TestControl() override {
        // HandleMessage raises `handling` while it runs. A count above 0 here means the control is
        // being destroyed beneath a message handler that still has to return into it.
        if (trace.handling > 0) ++trace.deletedWhileHandling;
    }

    int32_t GetPort() const { return port; }
    // The flag is what makes IsDirty answer S_OK. Writing `port` directly, as some tests do,
    // changes the value without marking the control dirty.
    void SetPort(int32_t v) {
        port = v;
        SetModifiedFlag();
    }
    std::wstring GetAddress() const { return address; }
    void SetAddress(std::wstring v) {
        address = std::move(v);
        SetModifiedFlag();
    }
    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool v) {
        enabled = v;
        SetModifiedFlag();
    }
    int16_t GetCamera() const { return camera; }
    void SetCamera(int16_t v) {
        camera = v;
        SetModifiedFlag();
    }
    int32_t Add(int32_t a, int32_t b) { return a + b; }
    // The event carries the count after the increment, so the first Ping fires with 1. Handlers
    // run inside this call and may release the control.
    void Ping() { FireEvent(kPinged, ++pings); }

    using Control::IsUntrustedCaller;
    using Control::IsUntrustedData;
    using Control::RequestSize;

    int32_t port = 0;  // the constructor's values differ from the exchange's defaults
    std::wstring address;
    bool enabled = false;
    int16_t camera = 0;
    int32_t pings = 0;

  protected:
    // One routine describes the properties for loading, saving and defaults. The name, variable
    // and default belong together: a property missing from the source takes the default given
    // here.
    void DoPropExchange(ax::PropertyExchange& px) override {
        uint32_t version = 0;
        px.Version(version, 0x10000);
        px.Exchange(L"Port", port, 4550);
        px.Exchange(L"Address", address, L"127.0.0.1");
        px.Exchange(L"Enabled", enabled, true);
        px.Exchange(L"Camera", camera, 1);
    }
    dispatch::Table& DispatchTable() override;
    // The pointer is handed on untyped. It has to be a TestControl pointer, the type that the
    // table's entries name through Self.
    void* DispatchRoot() noexcept override { return this; }
    int OnCreate() override {
        ++trace.creates;
        // Taken at creation to show that the properties already have their values when the window
        // appears.
        trace.portAtCreate = port;
        return 0;
    }
    void OnClose() override { ++trace.closes; }
    // Counts itself as running, lets the base class go first and paints only what the base leaves
    // unhandled. Returning false passes the message on.
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override {
        // A local guard lowers the count on every return path. Handlers fired from the base class
        // run inside its scope, so a deletion they cause is seen by the destructor.
        struct Handling {
            Handling() { ++trace.handling; }
            ~Handling() { --trace.handling; }
        } handling;
        if (Control::HandleMessage(msg, wp, lp, result)) return true;
        if (msg == WM_PAINT) {
            // BeginPaint also validates the window's update region. Without it Windows would go on
            // sending WM_PAINT.
            PAINTSTRUCT ps;
            Paint(::BeginPaint(Hwnd(), &ps));
            ::EndPaint(Hwnd(), &ps);
            return true;
        }
        // Here wParam is the DC to paint into. No BeginPaint belongs to it, since the caller owns
        // the DC and no update region is involved.
        if (msg == WM_PRINTCLIENT) {
            Paint(reinterpret_cast<HDC>(wp));
            return true;
        }
        return false;
    }

  private:
    void Paint(HDC dc) {
        // Fills the whole client area in one colour, so a test may look at any point inside it.
        RECT r;
        ::GetClientRect(Hwnd(), &r);
        win::UniqueBrush brush(::CreateSolidBrush(kPaint));
        ::FillRect(dc, &r, brush.Get());
    }
};

using dispatch::Method;
using dispatch::Property;
using dispatch::Self;
// Connects names to the accessors; the numeric ids are not given here. NotBuilt has no entry, and
// a call to it is expected to answer E_NOTIMPL.
const dispatch::Entry kTestEntries[] = {
    Property<TestControl, &Self<TestControl>, &TestControl::GetPort, &TestControl::SetPort>(L"Port"),
    Property<TestControl, &Self<TestControl>, &TestControl::GetAddress, &TestControl::SetAddress>(L"Address"),
    Property<TestControl, &Self<TestControl>, &TestControl::GetEnabled, &TestControl::SetEnabled>(L"Enabled"),
    Property<TestControl, &Self<TestControl>, &TestControl::GetCamera, &TestControl::SetCamera>(L"Camera"),
    Method<TestControl, &Self<TestControl>, &TestControl::Add>(L"Add"),
    Method<TestControl, &Self<TestControl>, &TestControl::Ping>(L"Ping"),
};

dispatch::Table& TestControl::DispatchTable() {
    // Built on the first call and then shared by all instances. It holds no control's state: the
    // object comes from DispatchRoot.
    static dispatch::Table table(kTestEntries);
    return table;
}

// ---- A minimal container ----

// The tests' COM objects live on the stack: they count references and never delete themselves.
template <typename... I>
class StackObject : public I... {
  public:
    // Follows the COM rule for both outcomes: null and E_NOINTERFACE when Find knows no such
    // interface, otherwise the pointer with one reference added for the caller.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = Find(iid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // A plain counter starting at 0, with no reference for the owner. A test can therefore read
    // `refs` as the number of references that the control still holds.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    ULONG refs = 0;

  protected:
    // Must return the pointer already cast to the interface asked for. With several bases their
    // addresses differ, and a bare `this` would give the caller the wrong method table.
    virtual void* Find(REFIID iid) = 0;
};

class HostWindow : public win::Window {};

// Plays the container: it supplies the host window and the rectangles, records what the control
// asks for and grants requests for a new position.
class TestSite final : public StackObject<IOleClientSite, IOleInPlaceSite> {
  public:
    TestSite() {
        // Created without WS_VISIBLE and not shown by these tests, which is why the activation
        // test ties the control's visibility to the host's.
        host.Create(L"OmbrixTestHost", 0, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, L"host", 0, 0, 400, 300, nullptr,
                    nullptr);
    }

    HostWindow host;
    // A position of 200 by 150, while the clip below is 100 by 50 from the same corner. The sizes
    // differ so that a test can tell which of the two the control's window took.
    RECT position{10, 20, 210, 170};
    RECT clip{10, 20, 110, 70};            // the container shows only part of the control
    IOleInPlaceObject* control = nullptr;  // answers OnPosRectChange as a container does
    std::vector<RECT> positionRequests;
    int deactivations = 0;

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override {
        *m = nullptr;
        return E_NOTIMPL;
    }
    // The out pointer is nulled along with the error, as a COM caller may look at it. The control
    // has to work without a container object.
    STDMETHODIMP GetContainer(IOleContainer** c) override {
        *c = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* hwnd) override {
        *hwnd = host.Hwnd();
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    // Offers no frame or document window and leaves the frame info untouched. The control gets
    // just its position and clip.
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clp,
                                  LPOLEINPLACEFRAMEINFO) override {
        *frame = nullptr;
        *doc = nullptr;
        *pos = position;
        *clp = clip;
        return S_OK;
    }
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override {
        ++deactivations;
        return S_OK;
    }
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    // Records the request, accepts it and calls back into the control, all within this call. The
    // control's window moves on SetObjectRects, so without `control` set the request is noted but
    // has no effect on the window.
    STDMETHODIMP OnPosRectChange(LPCRECT rect) override {
        positionRequests.push_back(*rect);
        position = *rect;
        if (control) control->SetObjectRects(&position, &clip);
        return S_OK;
    }

  private:
    void* Find(REFIID iid) override {
        // Both bases contain an IUnknown. COM identity needs the same pointer for each query, so
        // the one from IOleClientSite is always used.
        if (iid == IID_IUnknown || iid == IID_IOleClientSite) return static_cast<IOleClientSite*>(this);
        if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) return static_cast<IOleInPlaceSite*>(this);
        return nullptr;
    }
};

// Listens to the control's events. It notes the ids in order and hands the call to `onEvent`,
// where a test can unadvise or release the control while it is still firing.
class EventSink final : public StackObject<IDispatch> {
  public:
    std::function<void(DISPID, const DISPPARAMS&)> onEvent;
    std::vector<DISPID> heard;

    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        // Noted before the handler runs, so the event counts as heard whatever the handler does to
        // the connection or the control.
        heard.push_back(id);
        if (onEvent) onEvent(id, *params);
        return S_OK;
    }

  private:
    void* Find(REFIID iid) override {
        // The event interface is a dispinterface, which has the same method table as IDispatch, so
        // one pointer serves all three ids.
        return iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID__DTestCtlEvents ? this : nullptr;
    }
};

// Keeps the properties by name in memory. One bag can be filled by a control's Save or by hand
// with strings, as a page would supply them.
class PropertyBag final : public StackObject<IPropertyBag> {
  public:
    std::map<std::wstring, Variant> values;

    // Returns the value in the type it was stored with and ignores the type the caller asked for
    // in `value`, so the control has to convert it. A name not present answers E_INVALIDARG.
    STDMETHODIMP Read(LPCOLESTR name, VARIANT* value, IErrorLog*) override {
        auto it = values.find(name);
        return it == values.end() ? E_INVALIDARG : ::VariantCopy(value, it->second.Get());
    }
    // The caller keeps its variant, so a deep copy is stored. A second write of the same name
    // replaces the first.
    STDMETHODIMP Write(LPCOLESTR name, VARIANT* value) override {
        Variant copy;
        ::VariantCopy(copy.Get(), value);
        values[name] = std::move(copy);
        return S_OK;
    }

  private:
    void* Find(REFIID iid) override { return iid == IID_IUnknown || iid == IID_IPropertyBag ? this : nullptr; }
};

// ---- Arguments and calls ----

Variant Long(LONG value) {
    Variant v;
    V_VT(v.Get()) = VT_I4;
    V_I4(v.Get()) = value;
    return v;
}

// The new BSTR is handed to the Variant together with its type. VT_BSTR makes the variant the
// string's owner.
Variant Text(const wchar_t* text) {
    Variant v;
    V_BSTR(v.Get()) = ::SysAllocString(text);
    V_VT(v.Get()) = VT_BSTR;
    return v;
}

// Returns DISPID_UNKNOWN for a name the control does not have, and gives the result code to a
// caller that passes `hr`.
DISPID IdOf(IDispatch* d, const wchar_t* name, HRESULT* hr = nullptr) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    HRESULT got = d->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (hr) *hr = got;
    return id;
}

// Arguments are given first to last; DISPPARAMS hold them last first.
HRESULT Call(IDispatch* d, const wchar_t* name, const std::vector<const Variant*>& args, Variant* result = nullptr,
             UINT* argErr = nullptr, WORD flags = DISPATCH_METHOD) {
    // Shallow copies: strings still belong to the callers' Variants, so this array must not be
    // cleared. For Add(2, 3) it holds 3, then 2.
    std::vector<VARIANT> rg;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        rg.push_back(*(*it)->Get());
    // Automation requires the new value of a property put to be a named argument with this id. A
    // plain method call has no named arguments.
    DISPID put = DISPID_PROPERTYPUT;
    const bool isPut = flags & DISPATCH_PROPERTYPUT;
    DISPPARAMS params{rg.data(), isPut ? &put : nullptr, static_cast<UINT>(rg.size()), isPut ? 1u : 0u};
    // Takes the result when the caller wants none, so the control is given a place for it in
    // either case.
    Variant ignored;
    return d->Invoke(IdOf(d, name), IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                     result ? result->Reset() : ignored.Get(), nullptr, argErr);
}

// Advises the sink on the control's event interface and returns the cookie that Disconnect needs.
// The control holds a reference to the sink from then on, visible in `refs`.
DWORD Connect(IUnknown* control, IUnknown* sink) {
    ComPtr<IConnectionPointContainer> container;
    control->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(S_OK, container->FindConnectionPoint(DIID__DTestCtlEvents, point.Put()));
    DWORD cookie = 0;
    EXPECT_EQ(S_OK, point->Advise(sink, &cookie));
    return cookie;
}

// Finds the connection point afresh, so it can also be called from inside an event handler with
// just the control and the cookie.
void Disconnect(IUnknown* control, DWORD cookie) {
    ComPtr<IConnectionPointContainer> container;
    control->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
    ComPtr<IConnectionPoint> point;
    container->FindConnectionPoint(DIID__DTestCtlEvents, point.Put());
    EXPECT_EQ(S_OK, point->Unadvise(cookie));
}

// Writing leaves the position at the end, so the stream is rewound before it is returned. TRUE
// makes the stream free its memory with its last reference. An empty vector gives an empty stream.
ComPtr<IStream> StreamOf(const std::vector<BYTE>& bytes) {
    ComPtr<IStream> stream;
    ::CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    return stream;
}

// Gets the length from Stat and reads from the start, wherever the position was. STATFLAG_NONAME
// avoids a name string that would have to be freed.
std::vector<BYTE> BytesOf(IStream* stream) {
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    std::vector<BYTE> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    return bytes;
}

// Where a record's name starts in a saved stream.
size_t NameAt(const std::vector<BYTE>& bytes, std::wstring_view name) {
    // Bytes without a terminator: "Enabled" is 7 characters of 2 bytes, so 14.
    const size_t size = name.size() * sizeof(wchar_t);
    // The bound keeps memcmp within the vector, and a stream shorter than the name skips the loop
    // altogether.
    for (size_t i = 0; i + size <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], name.data(), size) == 0) return i;
    // Marks the test as failed and goes on with 0, so offsets worked out from the result mean
    // nothing after this message.
    ADD_FAILURE() << "no record named " << std::string(name.begin(), name.end());
    return 0;
}

// Converts both corners from screen coordinates to the parent's client area, the system in which
// the site gives its rectangles.
RECT WindowRectInParent(HWND hwnd) {
    RECT r;
    ::GetWindowRect(hwnd, &r);
    ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// RECT has no comparison operator. An array has one, and Google Test can print its values on a
// failure.
std::array<LONG, 4> Edges(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// Sets up OLE for each test, clears the trace and checks that the number of live objects is the
// same afterwards as before.
class ActiveX : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
        trace = Trace{};
        // Taken as a starting value, so objects that already existed are not held against this
        // test.
        objectsBefore_ = win::module::ObjectCount();
    }
    void TearDown() override {
        // TearDown runs after the test body's locals are gone. A count still above the start
        // therefore means a leaked reference, and it is checked before OLE is shut down.
        EXPECT_EQ(objectsBefore_, win::module::ObjectCount()) << "a control outlived its test";
        ::OleUninitialize();
    }

    // Goes through the class factory as a client would. The returned pointer holds the one
    // reference, so the tests control when the object dies.
    static ComPtr<IOleObject> Create() {
        ax::ClassFactory<TestControl> factory;
        ComPtr<IOleObject> object;
        EXPECT_EQ(S_OK, factory.CreateInstance(nullptr, IID_IOleObject, object.PutVoid()));
        return object;
    }
    // Valid only for objects from Create, which are known to be TestControls; the cast itself
    // checks nothing.
    static TestControl& Of(const ComPtr<IOleObject>& object) { return *static_cast<TestControl*>(object.Get()); }
    // Activates the control in place on the site, as a container does for a visible control.
    static void Activate(IOleObject* object, TestSite& site) {
        // The site goes first, because activation asks it for the host window and the rectangles.
        ASSERT_EQ(S_OK, object->SetClientSite(&site));
        ComPtr<IOleInPlaceObject> inPlace;
        object->QueryInterface(IID_IOleInPlaceObject, inPlace.PutVoid());
        // Borrowed: `inPlace` gives up its reference on return. The pointer is good while the test
        // holds the object, so a test that drops the control first sets it to null.
        site.control = inPlace.Get();
        ASSERT_EQ(S_OK, object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.host.Hwnd(), &site.position));
    }

  private:
    LONG objectsBefore_ = 0;
};

// ---- Persistence ----

TEST_F(ActiveX, StreamRoundTripAndDamagedStreamsLeaveThePropertiesAsTheyWere) {
    // Declared outside the block, so the bytes outlive the control that wrote them and the loads
    // below cannot depend on it.
    std::vector<BYTE> saved;
    {
        auto source = Create();
        auto persist = source.As<IPersistStreamInit>(IID_IPersistStreamInit);
        ASSERT_EQ(S_OK, persist->InitNew());
        // InitNew filled in the defaults, and that does not count as a change. The setters below
        // do, and Save with TRUE clears the flag again.
        EXPECT_EQ(S_FALSE, persist->IsDirty());
        TestControl& c = Of(source);
        c.SetPort(4551);
        c.SetAddress(L"camera.example");
        c.SetEnabled(false);
        c.SetCamera(3);
        EXPECT_EQ(S_OK, persist->IsDirty());
        ULARGE_INTEGER max{};
        ASSERT_EQ(S_OK, persist->GetSizeMax(&max));
        ComPtr<IStream> stream;
        ::CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
        ASSERT_EQ(S_OK, persist->Save(stream.Get(), TRUE));
        EXPECT_EQ(S_FALSE, persist->IsDirty());
        saved = BytesOf(stream.Get());
        // The announced maximum is the exact size here, so a container that reserves that much
        // loses nothing and wastes nothing.
        EXPECT_EQ(max.QuadPart, saved.size());
    }

    auto loaded = Create();
    auto persist = loaded.As<IPersistStreamInit>(IID_IPersistStreamInit);
    ASSERT_EQ(S_OK, persist->Load(StreamOf(saved).Get()));
    TestControl& c = Of(loaded);
    EXPECT_EQ(4551, c.port);
    EXPECT_EQ(L"camera.example", c.address);
    EXPECT_FALSE(c.enabled);
    EXPECT_EQ(3, c.camera);
    EXPECT_EQ(S_FALSE, persist->IsDirty());
    // A control is initialized once. The second Load is refused even though the stream is good.
    EXPECT_EQ(CO_E_ALREADYINITIALIZED, persist->Load(StreamOf(saved).Get()));

    // One control takes all the bad streams. A failed Load must not count as initialization, or
    // the next one would answer CO_E_ALREADYINITIALIZED in place of the code expected.
    auto target = Create();
    auto targetPersist = target.As<IPersistStreamInit>(IID_IPersistStreamInit);
    TestControl& t = Of(target);
    t.port = 77;
    t.address = L"before";
    // The fields keep 77, "before" and the constructor's false and 0. A load that wrote the
    // defaults, true and 1, before it found the damage would be noticed.
    auto unchanged = [&] { return t.port == 77 && t.address == L"before" && !t.enabled && t.camera == 0; };

    // Tries each shorter length, from an empty stream to one byte missing. Wherever the cut falls,
    // the answer has to be a read fault.
    for (size_t n = 0; n < saved.size(); ++n) {
        std::vector<BYTE> cut(saved.begin(), saved.begin() + n);
        EXPECT_EQ(STG_E_READFAULT, targetPersist->Load(StreamOf(cut).Get())) << "cut at " << n;
    }
    EXPECT_TRUE(unchanged());

    // The low byte of the record count, which the table below writes back one higher and one
    // lower.
    const BYTE records = saved[6];
    // The value size follows straight after the name: 7 letters of 2 bytes put it 14 bytes on. It
    // takes 4 bytes, so the value itself starts at `enabled + 4`.
    const size_t enabled = NameAt(saved, L"Enabled") + 7 * sizeof(wchar_t);  // its value size, then the value
    const size_t address = NameAt(saved, L"Address") + 7 * sizeof(wchar_t);
    struct Damage {
        const char* what;
        size_t at;
        std::vector<BYTE> bytes;
        HRESULT expected;
    };
    // Each entry overwrites a few bytes of a good stream, low byte first. At offset 12, one more
    // than the real length is a read fault, as the stream ends too early, while 0xFFFFFFFF is
    // rejected as a length. The increments stay within one byte, so they need a low byte under
    // 0xFF.
    const Damage damages[] = {
        {"magic", 0, {'X'}, E_FAIL},
        {"format of a later version", 4, {2, 0}, E_FAIL},
        {"a record more than there are", 6, {BYTE(records + 1), 0}, E_FAIL},
        {"a record fewer than there are", 6, {BYTE(records - 1), 0}, E_FAIL},
        {"more record bytes than the stream holds", 12, {BYTE(saved[12] + 1)}, STG_E_READFAULT},
        {"record bytes beyond any control's", 12, {0xFF, 0xFF, 0xFF, 0xFF}, E_FAIL},
        {"unknown record type", 16, {9, 0}, E_FAIL},
        {"name longer than the records", 18, {0xFF, 0x7F}, E_FAIL},
        {"bool of two bytes", enabled, {2, 0, 0, 0}, E_FAIL},
        {"bool neither 0 nor 1", enabled + 4, {2}, E_FAIL},
        {"text of an odd byte count", address, {3, 0, 0, 0}, E_FAIL},
    };
    for (const Damage& d : damages) {
        // A fresh copy each time, so an entry shows the effect of its own damage and not of the
        // ones before it.
        std::vector<BYTE> bad = saved;
        std::copy(d.bytes.begin(), d.bytes.end(), bad.begin() + d.at);
        EXPECT_EQ(d.expected, targetPersist->Load(StreamOf(bad).Get())) << d.what;
        EXPECT_TRUE(unchanged()) << d.what;
    }
}

TEST_F(ActiveX, PropertyBagRoundTripWithDefaultsForMissingNamesAndCoercedParams) {
    PropertyBag bag;
    {
        auto source = Create();
        auto persist = source.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
        ASSERT_EQ(S_OK, persist->InitNew());
        // Set past the setters, so the control is not marked dirty. The last TRUE asks Save to
        // write all properties regardless.
        Of(source).port = 6001;
        Of(source).address = L"10.0.0.9";
        ASSERT_EQ(S_OK, persist->Save(&bag, TRUE, TRUE));
    }
    // The number goes into the bag as a number, not as text.
    EXPECT_EQ(VT_I4, V_VT(bag.values[L"Port"].Get()));
    {
        auto copy = Create();
        ASSERT_EQ(S_OK, copy.As<IPersistPropertyBag>(IID_IPersistPropertyBag)->Load(&bag, nullptr));
        EXPECT_EQ(6001, Of(copy).port);
        EXPECT_EQ(L"10.0.0.9", Of(copy).address);
        // Not set by the test: true and 1 come from the defaults that InitNew put in place and
        // Save wrote out.
        EXPECT_TRUE(Of(copy).enabled);
        EXPECT_EQ(1, Of(copy).camera);
    }

    // A page's PARAM tags: every value a string, some missing, one that is no number.
    PropertyBag params;
    params.values[L"Port"] = Text(L"4551");
    params.values[L"Enabled"] = Text(L"0");
    params.values[L"Camera"] = Text(L"front");
    auto page = Create();
    auto persist = page.As<IPersistPropertyBag>(IID_IPersistPropertyBag);
    ASSERT_EQ(S_OK, persist->Load(&params, nullptr));
    TestControl& c = Of(page);
    // The text "4551" becomes a number and "0" becomes false. "front" cannot become one, so the
    // camera falls back to its default of 1 and the load still succeeds.
    EXPECT_EQ(4551, c.port);
    EXPECT_FALSE(c.enabled);
    EXPECT_EQ(1, c.camera);
    EXPECT_EQ(L"127.0.0.1", c.address);
    EXPECT_EQ(CO_E_ALREADYINITIALIZED, persist->Load(&params, nullptr));
}

// ---- Activation and lifetime ----

TEST_F(ActiveX, InPlaceActivationSizingAndTheLastRelease) {
    // Declared before the control, so it is destroyed after it. The control holds references to
    // the site, and the site lives on the stack.
    TestSite site;
    auto object = Create();
    TestControl& c = Of(object);
    // A container that never calls InitNew or Load: the defaults are in place before the window.
    EXPECT_EQ(0, c.port);
    Activate(object.Get(), site);
    EXPECT_EQ(1, trace.creates);
    // The port was 0 a moment ago. Activation applied the default before it created the window, so
    // OnCreate already saw 4550.
    EXPECT_EQ(4550, trace.portAtCreate);

    const HWND hwnd = c.Hwnd();
    ASSERT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(site.host.Hwnd(), ::GetParent(hwnd));
    // IsWindowVisible is false for the child of a hidden parent, so visibility is demanded only
    // when the host is visible itself.
    EXPECT_TRUE(::IsWindowVisible(hwnd) || !::IsWindowVisible(site.host.Hwnd()));
    EXPECT_EQ(Edges(site.position), Edges(WindowRectInParent(hwnd))) << "the window takes the position, not the clip";

    c.RequestSize(300, 200);
    ASSERT_EQ(1u, site.positionRequests.size());
    // The corner stays at 10, 20 and the new size is added: 10 + 300 = 310 and 20 + 200 = 220. The
    // site grants it at once, so the window has the same edges.
    EXPECT_EQ(Edges({10, 20, 310, 220}), Edges(site.positionRequests[0]));
    EXPECT_EQ(Edges({10, 20, 310, 220}), Edges(WindowRectInParent(hwnd)));
    SIZEL extent{};
    ASSERT_EQ(S_OK, object->GetExtent(DVASPECT_CONTENT, &extent));
    HDC screen = ::GetDC(nullptr);
    // The extent is in hundredths of a millimetre, 2540 to the inch. At 96 dots per inch 300
    // pixels give 7937.5, which MulDiv rounds to 7938.
    EXPECT_EQ(::MulDiv(300, 2540, ::GetDeviceCaps(screen, LOGPIXELSX)), extent.cx);
    EXPECT_EQ(::MulDiv(200, 2540, ::GetDeviceCaps(screen, LOGPIXELSY)), extent.cy);
    ::ReleaseDC(nullptr, screen);

    // The container never closes it: the last Release takes the window and runs OnClose once.
    site.control = nullptr;
    // Detach gives up the pointer without releasing it, so the count returned by this Release can
    // be checked. 0 means neither the window nor the site's activation kept the control alive.
    EXPECT_EQ(0u, object.Detach()->Release());
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(1, trace.closes);
    // The control gave back all its references to the site, although the container never called
    // SetClientSite(nullptr).
    EXPECT_EQ(0u, site.refs);
}

TEST_F(ActiveX, OnCloseRunsOncePerWindowWhetherCloseOrTheWindowGoesFirst) {
    TestSite site;
    auto object = Create();
    Activate(object.Get(), site);
    ASSERT_EQ(S_OK, object->Close(OLECLOSE_NOSAVE));
    EXPECT_EQ(1, trace.closes);
    // Close takes the window but not the object: the test still holds it and can activate it
    // again.
    EXPECT_FALSE(Of(object).IsWindow());
    EXPECT_EQ(1, site.deactivations);

    // The site is still set from the first activation, so the verb alone brings a second window,
    // with its own OnCreate and its own OnClose to come.
    ASSERT_EQ(S_OK, object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &site, 0, site.host.Hwnd(), &site.position));
    EXPECT_EQ(2, trace.creates);
    ::DestroyWindow(Of(object).Hwnd());
    // DestroyWindow is synchronous, so OnClose has run by now. The Close that follows finds no
    // window and must not run it a third time.
    EXPECT_EQ(2, trace.closes);
    object->Close(OLECLOSE_NOSAVE);
    EXPECT_EQ(2, trace.closes);
    // Makes the control drop its site while both are still alive.
    object->SetClientSite(nullptr);
}

TEST_F(ActiveX, DrawPaintsTheWindowIntoTheGivenDcOrFillsBlack) {
    // A new memory DC has a one-pixel bitmap selected, so a 40 by 40 one of 32 bits is selected to
    // make colours readable with GetPixel.
    win::UniqueDc dc(::CreateCompatibleDC(nullptr));
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 40, 40, 1, 32, BI_RGB};
    void* bits = nullptr;
    win::UniqueBitmap bitmap(::CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    ::SelectObject(dc.Get(), bitmap.Get());
    const RECTL bounds{0, 0, 40, 40};

    TestSite site;
    auto object = Create();
    auto view = object.As<IViewObject2>(IID_IViewObject2);
    ::PatBlt(dc.Get(), 0, 0, 40, 40, WHITENESS);
    // The bitmap was just made white. A Draw that did nothing would leave white, so black shows
    // that a control without a window fills its bounds.
    ASSERT_EQ(S_OK,
              view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc.Get(), &bounds, nullptr, nullptr, 0));
    EXPECT_EQ(RGB(0, 0, 0), ::GetPixel(dc.Get(), 20, 20));

    Activate(object.Get(), site);
    ASSERT_EQ(S_OK,
              view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc.Get(), &bounds, nullptr, nullptr, 0));
    // The same call now shows the window's colour, which proves that the picture comes from the
    // control's own painting and not from the black fill.
    EXPECT_EQ(kPaint, ::GetPixel(dc.Get(), 20, 20));
    object->Close(OLECLOSE_NOSAVE);
    object->SetClientSite(nullptr);
}

// ---- Dispatch ----

TEST_F(ActiveX, DispatchBindsTheTypeLibraryNamesToTheTable) {
    auto object = Create();
    auto d = object.As<IDispatch>(IID_IDispatch);
    // Names are matched without regard to case, and the numbers are those of the type library.
    EXPECT_EQ(5, IdOf(d.Get(), L"aDD"));
    EXPECT_EQ(1, IdOf(d.Get(), L"PORT"));
    HRESULT hr = S_OK;
    IdOf(d.Get(), L"Subtract", &hr);
    EXPECT_EQ(DISP_E_UNKNOWNNAME, hr);

    Variant two = Long(2), three = Long(3), forty = Text(L"40"), word = Text(L"abc"), sum;
    ASSERT_EQ(S_OK, Call(d.Get(), L"Add", {&two, &three}, &sum));
    EXPECT_EQ(5, V_I4(sum.Get()));
    // The text "40" is converted to the method's integer type, so the sum is 42. "abc" below
    // cannot be converted and gives a type mismatch.
    ASSERT_EQ(S_OK, Call(d.Get(), L"Add", {&forty, &two}, &sum));
    EXPECT_EQ(42, V_I4(sum.Get()));
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(d.Get(), L"Add", {&two}));
    UINT argErr = 99;
    // `argErr` is an index into DISPPARAMS, which runs backwards. The bad second argument is index
    // 0 here, and the bad first one in the next call is index 1.
    EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(d.Get(), L"Add", {&two, &word}, nullptr, &argErr));
    EXPECT_EQ(0u, argErr) << "the last argument is the first of DISPPARAMS";
    EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(d.Get(), L"Add", {&word, &two}, nullptr, &argErr));
    EXPECT_EQ(1u, argErr);
    EXPECT_EQ(E_NOTIMPL, Call(d.Get(), L"NotBuilt", {}));

    Variant port = Text(L"4551"), got;
    // A property put converts its value just as a method argument is converted: the text arrives
    // in `port` as the number 4551.
    ASSERT_EQ(S_OK, Call(d.Get(), L"Port", {&port}, nullptr, nullptr, DISPATCH_PROPERTYPUT));
    EXPECT_EQ(4551, Of(object).port);
    // A caller that cannot tell a property from a method passes both flags. The getter must answer
    // to the combination.
    ASSERT_EQ(S_OK, Call(d.Get(), L"port", {}, &got, nullptr, DISPATCH_PROPERTYGET | DISPATCH_METHOD));
    EXPECT_EQ(VT_I4, V_VT(got.Get()));
    EXPECT_EQ(4551, V_I4(got.Get()));

    auto classInfo = object.As<IProvideClassInfo2>(IID_IProvideClassInfo2);
    GUID events{};
    // A container uses this id to find which interface to listen on. It has to be the one that
    // Connect advises on.
    ASSERT_EQ(S_OK, classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events));
    EXPECT_TRUE(IsEqualGUID(DIID__DTestCtlEvents, events));
    ComPtr<ITypeInfo> coclass;
    ASSERT_EQ(S_OK, classInfo->GetClassInfo(coclass.Put()));
    Bstr name;
    coclass->GetDocumentation(MEMBERID_NIL, name.Put(), nullptr, nullptr, nullptr);
    EXPECT_EQ(L"TestCtl", name.View());
}

// ---- Events ----

TEST_F(ActiveX, AHandlerMayUnadviseItselfOrReleaseTheControl) {
    auto object = Create();
    auto d = object.As<IDispatch>(IID_IDispatch);
    EventSink first, second;
    DWORD firstCookie = Connect(object.Get(), &first);
    Connect(object.Get(), &second);
    // A plain pointer, so that the handler's capture does not add a reference and keep the control
    // alive.
    IUnknown* control = object.Get();
    // Unadvises in the middle of firing. The list of sinks changes under the loop that walks it,
    // yet the second sink must still get this event.
    first.onEvent = [&](DISPID, const DISPPARAMS& params) {
        EXPECT_EQ(1u, params.cArgs);
        Disconnect(control, firstCookie);
    };
    ASSERT_EQ(S_OK, Call(d.Get(), L"Ping", {}));
    ASSERT_EQ(S_OK, Call(d.Get(), L"Ping", {}));
    // The first sink hears one of the two events, the second both. The first one's count below is
    // 0, so its connection was really let go.
    EXPECT_EQ(std::vector<DISPID>{kPinged}, first.heard);
    EXPECT_EQ((std::vector<DISPID>{kPinged, kPinged}), second.heard);
    EXPECT_EQ(0u, first.refs);

    // The page drops the control from inside a handler of a dispatch call.
    IOleObject* last = object.Detach();
    // The release cannot be the last one because `d` still refers to the control, so the count
    // returned must be above 0.
    second.onEvent = [&](DISPID, const DISPPARAMS&) { EXPECT_LT(0u, last->Release()); };
    EXPECT_EQ(S_OK, Call(d.Get(), L"Ping", {}));
    // This is the last reference. Destroying the control has to release the sink that was never
    // unadvised, which the next check confirms.
    d.Reset();
    EXPECT_EQ(0u, second.refs);

    // And from inside MouseDown, fired while the control's own window handles the press.
    TestSite site;
    object = Create();
    Activate(object.Get(), site);
    EventSink mouse;
    Connect(object.Get(), &mouse);
    const HWND hwnd = Of(object).Hwnd();
    // The site's pointer is borrowed and the control is about to go during the message, so it is
    // cleared beforehand.
    site.control = nullptr;
    last = object.Detach();
    std::vector<LONG> args;
    mouse.onEvent = [&](DISPID id, const DISPPARAMS& params) {
        if (id != DISPID_MOUSEDOWN) return;
        // Counts down because DISPPARAMS holds the last argument first. `args` thus ends up in the
        // order in which the event declares them.
        for (UINT i = params.cArgs; i-- > 0;) {
            // The arguments may come in different integer types. Converting each to VT_I4 lets
            // them be compared in one list.
            Variant v;
            ::VariantChangeType(v.Get(), &params.rgvarg[i], 0, VT_I4);
            args.push_back(V_I4(v.Get()));
        }
        // Drops the test's reference, the last one outside the control, while its window procedure
        // is still on the stack.
        last->Release();
    };
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 7));
    // SendMessage returns once the press is fully handled, so the handler's results and the
    // control's end can be checked straight away. Left button is 1, shift is 1, and the point is
    // 5, 7.
    EXPECT_EQ((std::vector<LONG>{1, 1, 5, 7}), args) << "Button, Shift, x, y";
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(1, trace.closes);
    // The window and OnClose are done, but the control was not deleted until HandleMessage had
    // returned, so the base class never ran on a destroyed object.
    EXPECT_EQ(0, trace.deletedWhileHandling) << "the window's message outlived its control";
}

// ---- Safety ----

TEST_F(ActiveX, SafetyOptionsAreRememberedWithinWhatEachInterfaceSupports) {
    // The options belong to one control object. They are set through one interface and must be
    // found again through others of the same kind, and through the control's own two queries.
    auto object = Create();
    auto safety = object.As<IObjectSafety>(IID_IObjectSafety);
    TestControl& c = Of(object);
    DWORD supported = 0, enabled = 0;
    ASSERT_EQ(S_OK, safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled));
    // Scripting through IDispatch concerns the caller. The data option belongs to the persistence
    // interfaces and is refused for this one below.
    EXPECT_EQ(DWORD{INTERFACESAFE_FOR_UNTRUSTED_CALLER}, supported);
    EXPECT_EQ(0u, enabled);
    EXPECT_FALSE(c.IsUntrustedCaller());

    const DWORD caller = INTERFACESAFE_FOR_UNTRUSTED_CALLER, data = INTERFACESAFE_FOR_UNTRUSTED_DATA;
    EXPECT_EQ(S_OK, safety->SetInterfaceSafetyOptions(IID_IDispatch, caller, caller));
    EXPECT_EQ(E_FAIL, safety->SetInterfaceSafetyOptions(IID_IDispatch, data, data));
    EXPECT_EQ(S_OK, safety->SetInterfaceSafetyOptions(IID_IPersistPropertyBag, data, data));
    // The two refusals differ: IOleObject is implemented but has no safety options, so E_FAIL,
    // while IStream is not implemented at all, so E_NOINTERFACE.
    EXPECT_EQ(E_FAIL, safety->SetInterfaceSafetyOptions(IID_IOleObject, caller, caller));
    EXPECT_EQ(E_NOINTERFACE, safety->SetInterfaceSafetyOptions(IID_IStream, caller, caller));
    EXPECT_TRUE(c.IsUntrustedCaller());
    EXPECT_TRUE(c.IsUntrustedData());
    ASSERT_EQ(S_OK, safety->GetInterfaceSafetyOptions(DIID__DTestCtl, &supported, &enabled));
    // Set through IDispatch and read through the control's own dispinterface: both show the same
    // caller option.
    EXPECT_EQ(caller, enabled);
    ASSERT_EQ(S_OK, safety->GetInterfaceSafetyOptions(IID_IPersistStreamInit, &supported, &enabled));
    // Likewise the data option set through the property bag interface is in force for loading from
    // a stream.
    EXPECT_EQ(data, enabled);
}

}  // namespace

// ---- In the system's own container ----

TEST_F(ActiveX, TheSystemContainerActivatesAndReleasesTheControl) {
    // Loaded at run time and declared first, so the library is unloaded after the container object
    // that lives in it has been released.
    win::UniqueModule atl(::LoadLibraryW(L"atl.dll"));
    ASSERT_TRUE(atl);
    using Attach = HRESULT(WINAPI*)(IUnknown*, HWND, IUnknown**);
    auto attach = reinterpret_cast<Attach>(::GetProcAddress(atl.Get(), "AtlAxAttachControl"));
    // GetProcAddress gives null for a missing export, so the pointer is checked before it is
    // called.
    ASSERT_TRUE(attach);

    HostWindow host;
    host.Create(L"OmbrixTestHost", 0, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, L"host", 0, 0, 400, 300, nullptr, nullptr);
    auto object = Create();
    ComPtr<IUnknown> container;
    // Attaching hosts and activates the control in one call: it has a window on return, with the
    // defaults applied although this test never calls InitNew or Load.
    ASSERT_EQ(S_OK, attach(object.Get(), host.Hwnd(), container.Put()));
    const HWND hwnd = Of(object).Hwnd();
    ASSERT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(host.Hwnd(), ::GetParent(hwnd));
    RECT client;
    ::GetClientRect(host.Hwnd(), &client);
    // This container gives the control its whole client area, so the child's edges are those of
    // the host's client rectangle.
    EXPECT_EQ(Edges(client), Edges(WindowRectInParent(hwnd)));
    EXPECT_EQ(4550, trace.portAtCreate);

    // The test's own reference goes first and the container's after it, then the host window. By
    // the end the control's window is gone and OnClose has run once, and TearDown checks that the
    // object went too.
    object.Reset();
    container.Reset();
    host.Destroy();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(1, trace.closes);
}
