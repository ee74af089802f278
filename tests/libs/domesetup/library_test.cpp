// DomeSetup.dll driven as the control's host drives it: loaded by path from the PTZ folder (and
// from a numbered copy beside it), set up with the host's callbacks, its domes selected by name,
// its bytes heard through the send-data callback, its dialogs clicked.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "domesetup/catalog.h"
#include "domesetup/resource_ids.h"
#include "platform/domesetup.h"
#include "win/handle.h"

using namespace domesetup;
namespace fs = std::filesystem;

namespace {

// OMBRIX_INSTALL names the install folder as a path of the build machine; Wine shows that
// machine's root as drive Z:.
std::wstring InstallFolder() {
    // The zeroed buffer matters when the variable is not set: the call then writes no path, the
    // folder stays empty, and the load of the DLL is what reports the problem.
    wchar_t folder[MAX_PATH] = {};
    ::GetEnvironmentVariableW(L"OMBRIX_INSTALL", folder, MAX_PATH);
    std::wstring path = folder;
    // The drive is put in front while the path still begins with a forward slash; after the
    // replacement below, this test would no longer match. For example, /opt/ombrix becomes
    // Z:/opt/ombrix and then Z:\opt\ombrix. A path that already has a drive letter passes through
    // unchanged.
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// Each wide character is cut to one char, so this holds for ASCII paths alone. It is needed
// because the set-up exports and ReadDomes take their folders as narrow strings.
std::string Ansi(const std::wstring& w) {
    return std::string(w.begin(), w.end());  // the build paths are ASCII
}

std::wstring PtzFolder() {
    return InstallFolder() + L"\\PTZ";
}

using Bytes = std::vector<std::uint8_t>;

// What the host side hears, per context.
struct HostContext {
    // Each buffer of a send becomes one entry, in order of arrival. Tests clear the list between
    // steps so that a later comparison sees just the new frames.
    std::vector<Bytes> frames;
    std::vector<std::pair<int, int>> values;  // set-value calls
    // The index counts from 0, unlike the preset number in a command: the name of preset 3 arrives
    // with index 2.
    std::vector<std::pair<int, std::string>> presetNames;
    int address = 0;
    // Handed out by OnGetValue when the dialog asks. A test that wants another speed must set it
    // before the dialog is opened.
    int speed = 16;
    int canSave = 1;
};

// The buffers and lengths are parallel arrays of count entries. The bytes are copied into the
// context, so the later comparisons do not depend on how long the sender keeps its buffers.
int __cdecl OnSend(void* context, int count, const std::uint8_t* const* buffers, const int* lengths) {
    // The cast holds because the tests give DomeSetup_SetIPCAMParent nothing but a HostContext or
    // null. Passing another type there would corrupt memory here without a compile error.
    auto* host = static_cast<HostContext*>(context);
    for (int i = 0; i < count; ++i)
        host->frames.emplace_back(buffers[i], buffers[i] + lengths[i]);
    return 1;
}
int __cdecl OnSetValue(void* context, int type, int value) {
    static_cast<HostContext*>(context)->values.emplace_back(type, value);
    return 1;
}
// Answers from the context's fields at the moment of the call, so changing a field changes the
// next answer. An unknown type gets 0.
int __cdecl OnGetValue(void* context, int type) {
    auto* host = static_cast<HostContext*>(context);
    switch (type) {
        case kValueAddress:
            return host->address;
        case kValueSpeed:
            return host->speed;
        case kValueCanSave:
            return host->canSave;
        default:
            return 0;
    }
}
// The name is copied into a std::string, so it must not be null and must end in a zero byte.
int __cdecl OnPresetName(void* context, int index, const char* name) {
    static_cast<HostContext*>(context)->presetNames.emplace_back(index, name);
    return 1;
}
// This and the functions after it fill callback slots whose effects these tests do not observe.
// Their signatures and calling convention must still match the types the DLL's set-up calls
// expect.
void __cdecl OnSetCurrent(void*) {}
void __cdecl Hook1(int) {}
void __cdecl Hook2(int, int) {}
void __cdecl Hook3(int, int, int) {}
int __cdecl Query(int) {
    return 0;
}
int __cdecl Capability(int) {
    return 0;
}

// The exports this test calls, listed once: declared, and found by name in one loaded copy, from
// the same list.
#define DOME_SETUP_ENTRIES(X)       \
    X(DomeSetup_SetIPCAMCallBack)   \
    X(DomeSetup_SetIPCamData)       \
    X(DomeSetup_SetIPCamData3)      \
    X(DomeSetup_New)                \
    X(DomeSetup_Delete)             \
    X(DomeSetup_KrUI_SetCallBack)   \
    X(DomeSetup_KrData_SetCallBack) \
    X(DomeSetup_GetNewDomeNo)       \
    X(DomeSetup_GetNewDomeName)     \
    X(DomeSetup_GetAddressNo)       \
    X(DomeSetup_SetIPCAMParent)     \
    X(DomeSetup_InitDlg)            \
    X(DomeSetup_KrUI_Dialog)        \
    X(DomeSetup_GetCtrlDlgHandle)   \
    X(DomeSetup_OSDDlg)             \
    X(DomeSetup_SetCommand)         \
    X(DomeSetup_IsFunctionSupple)   \
    X(DomeSetup_GetStringNo)        \
    X(DomeSetup_GetAutoStringNo)    \
    X(DomeSetup_GetAutoString)      \
    X(DomeSetup_SetIPCAMPresetName) \
    X(DomeSetup_GetPresetString)    \
    X(DomeSetup_KrUI_IsDialog)      \
    X(DomeSetup_KrUI_Answer)        \
    X(DomeSetup_KrData_IsDialog)    \
    X(DomeSetup_KrData_Answer)      \
    X(DomeSetup_GetControlAddr)     \
    X(DomeSetup_SetText)

// One loaded copy of the DLL with a pointer for each listed export. Calls go through these
// members, never through the linked functions of the same names, so that two copies in one process
// can be driven apart.
struct Copy {
    // Set in the initializer list, before the constructor's body looks the exports up in it. A
    // failed load leaves it empty, so tests check it before they call through the pointers.
    win::UniqueModule module;
    template <typename F>
    F* Get(F*, const char* name) const {
        // The unnamed first parameter serves just to deduce F, the function type from the header.
        // A name the DLL does not export leaves its pointer null, and calling that member would
        // crash.
        return reinterpret_cast<F*>(reinterpret_cast<void*>(::GetProcAddress(module.Get(), name)));
    }
// The leading :: is essential: the member has the same name as the declared function, and without
// it the name would refer to the member itself.
#define DS(name) decltype(&::name) name = nullptr;
    DOME_SETUP_ENTRIES(DS)
#undef DS

    explicit Copy(const std::wstring& path) : module(::LoadLibraryW(path.c_str())) {
// #name turns the list entry into the string to look up, so the name of the member and that of the
// export cannot drift apart.
#define DS(name) name = Get(&::name, #name);
        DOME_SETUP_ENTRIES(DS)
#undef DS
    }

    // The host's set-up sequence, with `folder` as the PTZ folder.
    void SetUp(const std::string& folder, RelayFn ui = nullptr, RelayFn data = nullptr) {
        // The resource folder is derived from the PTZ folder, so a test that passes a folder of
        // its own moves both together.
        const std::string resources = folder + "\\PTZSetup_new\\PTZ_Res";
        DomeSetup_SetIPCAMCallBack(&OnSetCurrent, resources.c_str());
        DomeSetup_SetIPCamData(&OnSend, &OnSetValue, &OnGetValue, folder.c_str());
        DomeSetup_SetIPCamData3(&OnPresetName);
        // The arguments are positional and several share a type, so the compiler catches a swap
        // only between callbacks of different signatures.
        DomeSetup_New(&Hook2, &Hook1, &Hook2, &Hook2, &Capability, &Hook3, &Hook1, 2, 1, &Query, &Query, &Hook2);
        // Both relays are passed even when null. ShippedDomes opens no dialogs and leaves them
        // null, while Dialogs supplies the pair that connects the two sides.
        DomeSetup_KrUI_SetCallBack(ui);
        DomeSetup_KrData_SetCallBack(data);
    }

    // Looks for the plain name (kind 1), not the dialog title (kind 2). The index is valid only
    // for this copy and its current list, so a test with two copies searches each one. An absent
    // name gives -1, which callers pass on unchecked.
    int Find(const char* name) const {
        for (int i = 0; i < DomeSetup_GetNewDomeNo(); ++i)
            if (std::strcmp(DomeSetup_GetNewDomeName(i, 1), name) == 0) return i;
        return -1;
    }
};

// Lets a frame be written as plain ints; each is cut to its low byte, so 0x1FF would silently
// become FF.
Bytes B(std::initializer_list<int> bytes) {
    Bytes out;
    for (int b : bytes)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

// Each test gets a newly constructed copy and context, with the shipped dome files as its data.
class ShippedDomes : public testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running with pointers that were never
        // found.
        ASSERT_TRUE(dome.module) << "DomeSetup.dll in the install folder's PTZ folder";
        dome.SetUp(Ansi(PtzFolder()));
    }
    // TearDown runs before the members are destroyed, so the domes are deleted while both the DLL
    // and the context they point to still exist.
    void TearDown() override { dome.DomeSetup_Delete(); }
    Copy dome{PtzFolder() + L"\\DomeSetup.dll"};
    HostContext host;
};

TEST_F(ShippedDomes, ListsTheDomesOfTheDomeList) {
    // The order checked below comes from the shipped list, so reordering or extending that list
    // changes this test.
    ASSERT_EQ(dome.DomeSetup_GetNewDomeNo(), 4);
    EXPECT_STREQ(dome.DomeSetup_GetNewDomeName(0, 1), "Pelco-D");
    EXPECT_STREQ(dome.DomeSetup_GetNewDomeName(1, 1), "Pelco-P");
    EXPECT_STREQ(dome.DomeSetup_GetNewDomeName(2, 1), "Korvane_VISCA");
    EXPECT_STREQ(dome.DomeSetup_GetNewDomeName(3, 1), "IPCAM_Korvane_VISCA");
    EXPECT_STREQ(dome.DomeSetup_GetNewDomeName(0, 2), "PTZ - Pelco-D");
    // The index is checked at both ends, 4 being one past the last dome. An unknown kind, 3, also
    // gives null and not some default name.
    EXPECT_EQ(dome.DomeSetup_GetNewDomeName(4, 1), nullptr);
    EXPECT_EQ(dome.DomeSetup_GetNewDomeName(-1, 1), nullptr);
    EXPECT_EQ(dome.DomeSetup_GetNewDomeName(0, 3), nullptr);
    EXPECT_EQ(dome.DomeSetup_GetAddressNo(0), 16);
    // The address argument is an index from 0 and the result is the address itself: index 15 gives
    // 16, and index 16 is past the list.
    EXPECT_EQ(dome.DomeSetup_GetControlAddr(0, 15), 16);
    EXPECT_EQ(dome.DomeSetup_GetControlAddr(0, 16), -1);
    EXPECT_EQ(dome.DomeSetup_GetAddressNo(2), 7);
}

TEST_F(ShippedDomes, AnswersWhatEachDomeHas) {
    // The rows' columns follow these three indices: Pelco-D, Pelco-P, VISCA. Function 99 stands
    // for one that no dome knows.
    const int d = dome.Find("Pelco-D"), p = dome.Find("Pelco-P"), v = dome.Find("Korvane_VISCA");
    const struct {
        int function;
        bool d, p, v;
    } rows[] = {
        {kFunctionHome, true, true, true},        {kFunctionAutoFocus, true, false, true},
        {kFunctionPresets, true, true, true},     {kFunctionAutoFunctions, true, true, false},
        {kFunctionAux, true, true, false},        {kFunctionIris, true, true, false},
        {kFunctionPosition, false, false, false}, {99, false, false, false},
    };
    for (auto r : rows) {
        // The export answers with an int; comparing it with 0 first lets any nonzero value count
        // as yes.
        EXPECT_EQ(dome.DomeSetup_IsFunctionSupple(d, r.function) != 0, r.d) << r.function;
        EXPECT_EQ(dome.DomeSetup_IsFunctionSupple(p, r.function) != 0, r.p) << r.function;
        EXPECT_EQ(dome.DomeSetup_IsFunctionSupple(v, r.function) != 0, r.v) << r.function;
    }
    EXPECT_FALSE(dome.DomeSetup_IsFunctionSupple(50, kFunctionHome));
    // The same count bounds the commands: with 32 usable presets, a later test sees preset 33
    // refused.
    EXPECT_EQ(dome.DomeSetup_GetStringNo(d, kListPresets, kCountUsable), 32);
    EXPECT_EQ(dome.DomeSetup_GetStringNo(v, kListPresets, kCountUsable), 16);
    EXPECT_EQ(dome.DomeSetup_GetAutoStringNo(d), 3);
    EXPECT_STREQ(dome.DomeSetup_GetAutoString(d, 0), "Auto Scan");
    // Auto functions are indexed from 0, so 3 is the first index past a list of three.
    EXPECT_EQ(dome.DomeSetup_GetAutoString(d, 3), nullptr);
    EXPECT_EQ(dome.DomeSetup_GetAutoStringNo(v), 0);
}

TEST_F(ShippedDomes, CommandsBecomeTheDomesFramesOnItsContext) {
    const int d = dome.Find("Pelco-D"), v = dome.Find("Korvane_VISCA");
    // The context belongs to one dome, not to the whole DLL. Only Pelco-D gets one here, which is
    // why the VISCA dome is refused further down.
    dome.DomeSetup_SetIPCAMParent(d, &host);
    // The command layer's fastest step (15) at the first address; its stop sequence 13, 12, 32, 14, 20.
    EXPECT_TRUE(dome.DomeSetup_SetCommand(d, kLeft, 0, 0, 15));
    // The arguments are dome, code, parameter, address index and speed step. On Pelco-D each of
    // these five codes must give the same stop frame, so the expected list holds it five times.
    for (int stop : {13, 12, 32, 14, 20})
        EXPECT_TRUE(dome.DomeSetup_SetCommand(d, stop, 0, 0, 0));
    // Home calls preset 34 on a Pelco dome; an auto function calls its preset (Auto Scan: 99).
    EXPECT_TRUE(dome.DomeSetup_SetCommand(d, kHome, 0, 0, 11));
    // Here the parameter is an index from 0, and address index 1 means address 2. The frame
    // therefore carries 02 and preset 99 as 63, with the sum 02 + 07 + 63 = 6C.
    EXPECT_TRUE(dome.DomeSetup_SetCommand(d, kAutoFunction, 0, 1, 11));
    const Bytes stop = B({0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01});
    const std::vector<Bytes> expected = {B({0xFF, 0x01, 0x00, 0x04, 0x3F, 0x00, 0x44}),
                                         stop,
                                         stop,
                                         stop,
                                         stop,
                                         stop,
                                         B({0xFF, 0x01, 0x00, 0x07, 0x00, 0x22, 0x2A}),
                                         B({0xFF, 0x02, 0x00, 0x07, 0x00, 0x63, 0x6C})};
    // Comparing the full list also proves that no command sent more than its own frame.
    EXPECT_EQ(host.frames, expected);

    // Out of range: nothing leaves.
    host.frames.clear();
    EXPECT_FALSE(dome.DomeSetup_SetCommand(d, kLeft, 0, 16, 15));  // address index past the list
    EXPECT_FALSE(dome.DomeSetup_SetCommand(d, kLeft, 0, -1, 15));
    // Preset commands count from 1, so 32 is the last valid number and 33 the first refused,
    // whereas auto function 3 is already past a list of three.
    EXPECT_FALSE(dome.DomeSetup_SetCommand(d, kGotoPreset, 33, 0, 11));   // past the dome's 32 presets
    EXPECT_FALSE(dome.DomeSetup_SetCommand(d, kAutoFunction, 3, 0, 11));  // past its auto functions
    EXPECT_FALSE(dome.DomeSetup_SetCommand(d, kAutoFunction, -1, 0, 11));
    EXPECT_FALSE(dome.DomeSetup_SetCommand(d, kAuxOn, 3, 0, 11));  // it has two outputs
    EXPECT_FALSE(dome.DomeSetup_SetCommand(99, kLeft, 0, 0, 15));  // unknown dome
    EXPECT_FALSE(dome.DomeSetup_SetCommand(v, kLeft, 0, 0, 15));   // no context: no callback
    EXPECT_TRUE(host.frames.empty());

    // A context taken back stops the dome's bytes.
    dome.DomeSetup_SetIPCAMParent(d, nullptr);
    // The same command succeeded at the start of the test, so the refusal can come only from the
    // context having been taken away.
    EXPECT_FALSE(dome.DomeSetup_SetCommand(d, kLeft, 0, 0, 15));
    EXPECT_TRUE(host.frames.empty());
}

TEST_F(ShippedDomes, PresetNamesAreKeptPerAddressAndBounded) {
    const int d = dome.Find("Pelco-D");
    const std::string longName(40, 'x');
    // The arguments are dome, address index, preset index and name, both indices counting from 0.
    // A name that is too long is accepted and shortened, not refused.
    EXPECT_TRUE(dome.DomeSetup_SetIPCAMPresetName(d, 1, 0, longName.c_str()));
    EXPECT_FALSE(dome.DomeSetup_SetIPCAMPresetName(d, 16, 0, "past the addresses"));
    EXPECT_FALSE(dome.DomeSetup_SetIPCAMPresetName(d, 0, 256, "past the presets"));
    EXPECT_FALSE(dome.DomeSetup_SetIPCAMPresetName(d, 0, 0, nullptr));
    // Filled beforehand so that the later check for an empty string proves the call wrote to the
    // buffer.
    char name[64] = "untouched";
    // The result is the length without the closing zero: of the 40 characters given, 31 are kept.
    EXPECT_EQ(dome.DomeSetup_GetPresetString(d, 1, 0, name, sizeof(name)), 31);
    EXPECT_EQ(std::string(name), std::string(31, 'x'));
    // The name was stored for address index 1, so the same preset at index 0 has none: the length
    // is 0 and the text is emptied.
    EXPECT_EQ(dome.DomeSetup_GetPresetString(d, 0, 0, name, sizeof(name)), 0);
    EXPECT_STREQ(name, "");
    char small[4];
    // A small buffer shortens the text further: four bytes hold three characters and the closing
    // zero, and the result counts what was written, not what is stored.
    EXPECT_EQ(dome.DomeSetup_GetPresetString(d, 1, 0, small, sizeof(small)), 3);
    EXPECT_STREQ(small, "xxx");
}

// A second host in the process loads a numbered copy: its own domes, its own context.
TEST_F(ShippedDomes, TwoCopiesDriveTwoDomesApart) {
    // Loading the same path twice returns the module already loaded, with the same global state. A
    // file with another name is needed to get a second, separate module.
    const fs::path copy = fs::path(PtzFolder()) / L"DomeSetup_0.dll";
    // Overwriting lets the test run again when an earlier run left its copy behind.
    fs::copy_file(fs::path(PtzFolder()) / L"DomeSetup.dll", copy, fs::copy_options::overwrite_existing);
    {
        // The block ends this copy's life before the file is removed, since Windows does not
        // delete a DLL that is still loaded.
        Copy second(copy.wstring());
        ASSERT_TRUE(second.module);
        // If both were one module, the second set-up would replace the first one's state and the
        // checks below would mean nothing.
        ASSERT_NE(second.module.Get(), dome.module.Get());
        second.SetUp(Ansi(PtzFolder()));
        HostContext other;
        const int d = dome.Find("Pelco-D"), v = second.Find("Korvane_VISCA");
        dome.DomeSetup_SetIPCAMParent(d, &host);
        second.DomeSetup_SetIPCAMParent(v, &other);
        EXPECT_TRUE(dome.DomeSetup_SetCommand(d, kZoomIn, 0, 0, 11));
        // Address index 2 is address 3, so the VISCA frame begins with 80 + 3 = 83.
        EXPECT_TRUE(second.DomeSetup_SetCommand(v, kZoomIn, 0, 2, 11));
        // The first copy's VISCA dome has no context of its own.
        EXPECT_FALSE(dome.DomeSetup_SetCommand(dome.Find("Korvane_VISCA"), kZoomIn, 0, 0, 11));
        EXPECT_EQ(host.frames, std::vector<Bytes>{B({0xFF, 0x01, 0x00, 0x20, 0x00, 0x00, 0x21})});
        EXPECT_EQ(other.frames, std::vector<Bytes>{B({0x83, 0x01, 0x04, 0x07, 0x02, 0xFF})});
        // Called by hand because the fixture's TearDown deletes just the first copy's domes. It
        // must come before the block ends, while the other context still exists.
        second.DomeSetup_Delete();
    }
    // A failure to remove the file is not a test failure, as the next run overwrites it.
    std::error_code ignored;
    fs::remove(copy, ignored);
}

// ----- Missing and damaged dome files

class DomeFolder : public testing::Test {
  protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ::GetTempPathW(MAX_PATH, temp);
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        root = fs::path(temp) / (L"domesetup_test_" + std::to_wstring(::GetCurrentProcessId()));
        fs::create_directories(root / L"PTZSetup_new");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // The root must already contain PTZSetup_new, which SetUp creates.
    void Write(const wchar_t* name, const std::string& text) {
        // Binary mode keeps the line ends as written. The stream is a temporary that closes at the
        // end of the statement, so the file is complete before ReadDomes opens it.
        std::ofstream(root / L"PTZSetup_new" / name, std::ios::binary) << text;
    }
    // Builds a dome file with two addresses and eight presets by default, so a test varies just
    // the part it wants to damage.
    static std::string DomeFile(const char* type, const char* addresses = "No=2\nAddr String 1=1\nAddr String 2=2\n") {
        return std::string("[PROTOCOL]\nType=") + type + "\n[ADDR]\n" + addresses + "[PRESET]\nNo=8\n";
    }
    fs::path root;
};

TEST_F(DomeFolder, MissingOrDamagedDomeFilesAreNotListed) {
    Write(L"Info.ini",
          "[DOME]\nNo=7\n"
          "Dome Name 1=Good\nIni Name 1=good\n"
          "Dome Name 2=Missing\nIni Name 2=missing\n"
          "Dome Name 3=Unknown type\nIni Name 3=unknown\n"
          "Dome Name 4=Bad address\nIni Name 4=badaddr\n"
          "Dome Name 5=No address\nIni Name 5=noaddr\n"
          "Dome Name 6=Escapes\nIni Name 6=..\\..\\good\n"
          "Dome Name 7=Good\nIni Name 7=later\n");
    // Entry 2 gets no file at all, which makes it the missing one; the files written here each
    // serve one of the other entries.
    Write(L"good.ini", DomeFile("PELCO-D"));
    Write(L"unknown.ini", DomeFile("SOMETHING"));
    Write(L"badaddr.ini", DomeFile("VISCA", "No=1\nAddr String 1=9\n"));  // VISCA stops at 7
    Write(L"noaddr.ini", DomeFile("PELCO-P", "No=0\n"));
    Write(L"later.ini", DomeFile("VISCA"));
    // Read by the code linked into the test, not through the DLL, so the family and preset count
    // can be checked directly.
    const std::vector<domesetup::Dome> domes = ReadDomes(Ansi(root.wstring()));
    // Of seven entries, 2 to 6 are dropped, and 1 and 7 share a name and become one dome. The
    // check is fatal because the first element is read next.
    ASSERT_EQ(domes.size(), 1u);
    EXPECT_EQ(domes[0].name, "Good");
    // Entry 1 names a PELCO-D file and entry 7 a VISCA one, so the family tells which of the two
    // was kept.
    EXPECT_EQ(domes[0].family, Family::Visca);  // the later entry's file
    EXPECT_EQ(domes[0].presetCount, 8);
}

TEST_F(DomeFolder, NoListOrNoFolderGivesNoDomesAndNothingToSend) {
    // The folder exists at this point but holds no Info.ini yet.
    EXPECT_TRUE(ReadDomes(Ansi(root.wstring())).empty());
    EXPECT_TRUE(ReadDomes("").empty());
    // A negative count must be treated as an empty list, not used as a size or a loop bound.
    Write(L"Info.ini", "[DOME]\nNo=-5\n");
    EXPECT_TRUE(ReadDomes(Ansi(root.wstring())).empty());

    Copy dome(PtzFolder() + L"\\DomeSetup.dll");
    ASSERT_TRUE(dome.module);
    // Set-up itself has to survive a folder that does not exist; the calls after it then use index
    // 0, which no longer names a dome.
    dome.SetUp(Ansi((root / L"absent").wstring()));
    HostContext host;
    EXPECT_EQ(dome.DomeSetup_GetNewDomeNo(), 0);
    dome.DomeSetup_SetIPCAMParent(0, &host);
    EXPECT_FALSE(dome.DomeSetup_SetCommand(0, kLeft, 0, 0, 15));
    int dialog = 0, found = 0;
    EXPECT_FALSE(dome.DomeSetup_InitDlg("PTZ - Pelco-D", kControlDialogKind, &dialog, &found, 0, 0, 1, POINT{}));
    // The parent window is a real one, so the null result comes from the absent dome and not from
    // a bad parent.
    EXPECT_EQ(dome.DomeSetup_OSDDlg(0, 0, 1, ::GetDesktopWindow()), nullptr);
    EXPECT_TRUE(host.frames.empty());
    // This fixture has no DLL of its own to clean up, so the test deletes the domes itself while
    // the context is still alive.
    dome.DomeSetup_Delete();
}

// The text decides, not its value: "16" is decimal 16, but "17" is hexadecimal and gives 23, and
// the leading zero makes "016" hexadecimal too, giving 22. Empty, signed, non-numeric and overlong
// texts give -1.
TEST(AddressTexts, SmallNumbersAreDecimalTheRestHexadecimal) {
    const struct {
        const char* text;
        int number;
    } rows[] = {{"0", 0},      {"9", 9}, {"16", 16}, {"17", 0x17}, {"1F", 0x1F},     {"FF", 255},
                {"016", 0x16}, {"", -1}, {"x", -1},  {"-1", -1},   {"123456789", -1}};
    for (auto r : rows)
        EXPECT_EQ(AddressNumber(r.text), r.number) << r.text;
}

// ----- The dialogs, clicked as the user clicks them, with the host relaying between the sides

Copy* g_relayDome = nullptr;
// Counts calls from the dialog side, so a test can prove that reports really pass through the host
// and take no shortcut inside the DLL.
int g_uiRelays = 0;
// The relay type has no context parameter, so the copy is reached through a global. A report is
// passed on only if the data side knows the dialog; otherwise 1 is returned as the answer.
int __cdecl UiRelay(int dialog, int code, int value) {
    ++g_uiRelays;
    return g_relayDome->DomeSetup_KrData_IsDialog(dialog) ? g_relayDome->DomeSetup_KrData_Answer(dialog, code, value)
                                                          : 1;
}
// The opposite direction: answers from the data side go to the dialog, if the dialog side knows
// it.
int __cdecl DataRelay(int dialog, int code, int value) {
    return g_relayDome->DomeSetup_KrUI_IsDialog(dialog) ? g_relayDome->DomeSetup_KrUI_Answer(dialog, code, value) : 1;
}

class Dialogs : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dome.module);
        // Set before the relays are handed over, because both dereference it without a check.
        g_relayDome = &dome;
        g_uiRelays = 0;
        dome.SetUp(Ansi(PtzFolder()), &UiRelay, &DataRelay);
        d = dome.Find("Pelco-D");
        dome.DomeSetup_SetIPCAMParent(d, &host);
    }
    void TearDown() override {
        // The domes go first and the global after, so a relay called during the deletion still
        // finds its copy.
        dome.DomeSetup_Delete();
        g_relayDome = nullptr;
    }
    // Opens the dialog in the host's steps: InitDlg turns the title into a dialog number and a
    // dome index, KrUI_Dialog creates the dialog from them, and the handle is then asked for by
    // dome. Null means that a step failed, so callers assert on the result.
    HWND OpenControl() {
        int dialog = 0, found = -1;
        const char* name = dome.DomeSetup_GetNewDomeName(d, 2);
        if (!dome.DomeSetup_InitDlg(name, kControlDialogKind, &dialog, &found, 0, 0, 1, POINT{40, 40})) return nullptr;
        if (found != d || !dome.DomeSetup_KrUI_Dialog(name, nullptr, dialog, found)) return nullptr;
        return dome.DomeSetup_GetCtrlDlgHandle(d);
    }
    Copy dome{PtzFolder() + L"\\DomeSetup.dll"};
    HostContext host;
    int d = -1;
};

TEST_F(Dialogs, AHeldArrowMovesUntilReleasedOrTheCaptureGoes) {
    // The value must be in place before the dialog opens. It then appears both as the slider's
    // position and as data byte 20 in the move frame, with the sum 01 + 04 + 20 = 25.
    host.speed = 32;  // the speed the host keeps reaches the dialog through the data relay
    HWND dlg = OpenControl();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(::IsWindowVisible(dlg));
    EXPECT_EQ(::SendDlgItemMessageW(dlg, IDC_DOME_SPEED, TBM_GETPOS, 0, 0), 32);
    HWND left = ::GetDlgItem(dlg, IDC_DOME_LEFT);
    const Bytes move = B({0xFF, 0x01, 0x00, 0x04, 0x20, 0x00, 0x25}),
                stop = B({0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01});

    ::SendMessageW(left, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // SendMessageW returns after the message has been handled, so the frames can be checked at
    // once, without a wait.
    EXPECT_EQ(host.frames, std::vector<Bytes>{move});
    ::SendMessageW(left, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(host.frames, (std::vector<Bytes>{move, stop}));

    // The capture taken away while the button is held ends the move too, once.
    host.frames.clear();
    ::SendMessageW(left, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::ReleaseCapture();
    ::SendMessageW(left, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    // ReleaseCapture already sends the stop. The button-up that follows must not add another,
    // which comparing the exact list proves.
    EXPECT_EQ(host.frames, (std::vector<Bytes>{move, stop}));
    // Dragged off the button.
    host.frames.clear();
    ::SendMessageW(left, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(left, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-50, 5));
    // Checked before the button comes up: x = -50 lies left of the button, and leaving it is
    // enough to stop the dome.
    EXPECT_EQ(host.frames, (std::vector<Bytes>{move, stop}));
    ::SendMessageW(left, WM_LBUTTONUP, 0, MAKELPARAM(-50, 5));
    // Closing the dialog with a press held.
    host.frames.clear();
    ::SendMessageW(left, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(dlg, WM_CLOSE, 0, 0);
    // Without this stop, the dome would go on moving after its dialog was gone.
    EXPECT_EQ(host.frames, (std::vector<Bytes>{move, stop}));
    EXPECT_FALSE(::IsWindowVisible(dlg));
    EXPECT_GT(g_uiRelays, 0);  // every report went through the host's relay
}

TEST_F(Dialogs, ButtonsSendTheirCommandsAndSaveAndNamesReachTheHost) {
    HWND dlg = OpenControl();
    ASSERT_TRUE(dlg);
    // CB_SETCURSEL does not notify the parent, so the test sends CBN_SELCHANGE itself, as a choice
    // by the user would. Typing the name afterwards replaces the text but must not lose the chosen
    // preset.
    HWND presets = ::GetDlgItem(dlg, IDC_DOME_PRESET);
    EXPECT_EQ(::SendMessageW(presets, CB_GETCOUNT, 0, 0), 32);
    ::SendMessageW(presets, CB_SETCURSEL, 2, 0);
    ::SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDC_DOME_PRESET, CBN_SELCHANGE), reinterpret_cast<LPARAM>(presets));
    ::SendDlgItemMessageW(dlg, IDC_DOME_PRESET_GO, BM_CLICK, 0, 0);
    ::SetWindowTextW(presets, L"Gate");
    ::SendDlgItemMessageW(dlg, IDC_DOME_PRESET_SET, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(dlg, IDC_DOME_SAVE, BM_CLICK, 0, 0);
    // Row 2 of the list is preset 3, so both frames carry 03; the second was sent after the text
    // had become "Gate".
    EXPECT_EQ(host.frames, (std::vector<Bytes>{B({0xFF, 0x01, 0x00, 0x07, 0x00, 0x03, 0x0B}),
                                               B({0xFF, 0x01, 0x00, 0x03, 0x00, 0x03, 0x07})}));
    EXPECT_EQ(host.presetNames, (std::vector<std::pair<int, std::string>>{{2, "Gate"}}));
    // Fatal, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(host.values.empty());
    EXPECT_EQ(host.values.back(), std::make_pair(int{kValueSave}, 0));

    // A host that does not let the dialog store settings gets no Save.
    dome.DomeSetup_Delete();
    dome.SetUp(Ansi(PtzFolder()), &UiRelay, &DataRelay);
    dome.DomeSetup_SetIPCAMParent(d, &host);
    // Changed before the dialog is opened again, since the button's state is checked as soon as it
    // opens.
    host.canSave = 0;
    // The earlier handle belonged to the dialog removed by the deletion, so a new one has to be
    // fetched.
    dlg = OpenControl();
    ASSERT_TRUE(dlg);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg, IDC_DOME_SAVE)));
    // VISCA has no iris, no aux and no auto functions: those are off in its dialog.
}

TEST_F(Dialogs, OsdKeysStepTheDomesMenuAndTextsCanBeGiven) {
    // Given before the OSD dialog is created, so the dialog must pick the text up while it is
    // being built. An unknown id is refused.
    EXPECT_TRUE(dome.DomeSetup_SetText("IDS_DOME_MENU", L"Menü"));
    EXPECT_FALSE(dome.DomeSetup_SetText("IDS_NOT_OURS", L"x"));
    win::UniqueHandle unused;
    HWND parent =
        ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent);
    // A null parent is refused, although the control dialog above opens with one.
    EXPECT_EQ(dome.DomeSetup_OSDDlg(d, 0, 1, nullptr), nullptr);
    HWND osd = dome.DomeSetup_OSDDlg(d, 0, 1, parent);
    ASSERT_TRUE(osd);
    EXPECT_EQ(::GetParent(osd), parent);
    wchar_t text[32] = {};
    ::GetDlgItemTextW(osd, IDC_OSD_MENU, text, 32);
    EXPECT_STREQ(text, L"Menü");
    ::SendDlgItemMessageW(osd, IDC_OSD_MENU, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(osd, IDC_OSD_DOWN, BM_CLICK, 0, 0);
    ::SendDlgItemMessageW(osd, IDC_OSD_ENTER, BM_CLICK, 0, 0);
    const Bytes stop = B({0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01});
    // Menu gives one frame, the call of preset 95 (5F). Down is a single step, a move followed at
    // once by a stop, and Enter is iris open and a stop, which makes five frames for three clicks.
    EXPECT_EQ(host.frames, (std::vector<Bytes>{B({0xFF, 0x01, 0x00, 0x07, 0x00, 0x5F, 0x67}),
                                               B({0xFF, 0x01, 0x00, 0x10, 0x00, 0x08, 0x19}), stop,
                                               B({0xFF, 0x01, 0x02, 0x00, 0x00, 0x00, 0x03}), stop}));
    // Deleted while the parent still exists: destroying the parent first would take its child
    // window along, and the next check would prove nothing about the DLL.
    dome.DomeSetup_Delete();
    EXPECT_FALSE(::IsWindow(osd));
    ::DestroyWindow(parent);
    dome.DomeSetup_SetText("IDS_DOME_MENU", nullptr);
}

}  // namespace
