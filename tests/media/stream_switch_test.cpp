/*
 * Drives the stream switch against fakes and compares, as text, what it asks of the server. The
 * fixture stands on a layout rig that supplies the connection, image, state, layout and site, and
 * the switch is built on those parts. Tests fill the site's camera table, act through menu ids,
 * camera messages or direct calls, and then read the request log. The log keeps growing, so a step
 * judged alone needs it cleared first. A derived fixture attaches a fake viewer that writes into
 * the same log, which makes the order of viewer notices and server requests visible. The table
 * lookups and the reading of a login record run without the fixture.
 */
#include "media/stream_switch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_viewer_link.h"
#include "layout_rig.h"
#include "media/camera_caps.h"
#include "media/stream_tables.h"

namespace {

using media::FrameSize;

TEST(StreamTables, ResolutionIdsQualityCodesAndReceiveSizes) {
    EXPECT_EQ(media::ResolutionIdFromSize({80, 60}), 1);
    EXPECT_EQ(media::ResolutionIdFromSize({704, 480}), 26);
    EXPECT_EQ(media::ResolutionIdFromSize({704, 288}), 27);
    EXPECT_EQ(media::ResolutionIdFromSize({704, 576}), 28);
    // Sizes have to match exactly: one pixel more than 704 finds no entry, and 0 is the answer for
    // that.
    EXPECT_EQ(media::ResolutionIdFromSize({705, 480}), 0);
    EXPECT_EQ(media::QualityToResolution(1).quality, 1);
    EXPECT_EQ(media::QualityToResolution(131).size, (FrameSize{720, 480}));
    // Code 5 carries no size, so the lookup gives 0 by 0 and not some default picture size.
    EXPECT_EQ(media::QualityToResolution(5).size, (FrameSize{0, 0}));
    EXPECT_EQ(media::ReceiveImageSize(6), (FrameSize{720, 576}));
    EXPECT_EQ(media::ReceiveImageSize(9), (FrameSize{320, 240}));
    EXPECT_EQ(media::CodecLabel(4, L"HW"), L"Kor H264");
    EXPECT_EQ(media::CodecLabel(29, L"HW"), L"HW JPEG");
    EXPECT_EQ(media::CodecLabel(6, L"HW"), L"");
    // A size of 288 lines at width 720 is labelled with the doubled height, so the label can't be
    // parsed back into the size.
    EXPECT_EQ(media::ResolutionLabel({720, 288}), L"720*576 De-interlace");
    EXPECT_EQ(media::ResolutionLabel({704, 480}), L"704*480");
}

// The rig is a base class, so its parts are built before the switch that is handed them and
// destroyed after it.
class StreamSwitchTest : public ::testing::Test, protected test::LayoutRig {
  protected:
    // A camera with `codecs` codecs (ids 15, 16, ...), each with `resolutions` sizes (width 100 + 10·r).
    void OfferCamera(int camera, int codecs, int resolutions, core::CameraList list = core::CameraList::First) {
        media::CameraCaps caps{true, {}, {}, {}};
        for (int c = 0; c < codecs; ++c) {
            // The height carries the codec's index and the width the resolution's, so a request
            // shows which item caused it. OfferCamera(0, 2, 4) gives codec 1 the id 16 and the
            // sizes 100, 110, 120 and 130 by 51.
            media::VideoCodecCaps codec{15 + c, {}};
            for (int r = 0; r < resolutions; ++r)
                codec.resolutions.push_back({100 + 10 * r, 50 + c});
            caps.video.push_back(codec);
        }
        // The key is list and camera together: camera 0 can be offered differently in both lists,
        // and a second offer for the same pair replaces the first.
        site_.cameras[{list, camera}] = caps;
    }
    // This is the live log, not a copy. A test that wants to compare across a clear has to copy it
    // first.
    std::vector<std::wstring>& Requests() { return site_.client.requests; }
    // A codec owns a block of 1000 ids, so Item(1, 3) is the base plus 1003.
    UINT Item(int codec, int resolution) const { return media::kResolutionItem + 1000 * codec + resolution; }

    media::StreamSwitch switch_{connection_, image_, state_, layout_, site_};
};

// Walks the full table of 8 codecs by 20 resolutions, 160 items, and wants one combined request
// from each. For codec 2 and resolution 3 the text is "codec-resolution 0 0 0 130 52 17 0 8330 0".
TEST_F(StreamSwitchTest, EveryCodecsResolutionItemsAskForTheirSize) {
    OfferCamera(0, 8, 20);
    ASSERT_TRUE(switch_.BuildMenus());
    switch_.RefreshCodecMenus();
    EXPECT_EQ(::GetMenuItemCount(switch_.QualityMenu()), 8);
    EXPECT_EQ(::GetMenuItemCount(switch_.StreamMenu()), 8);
    for (int c = 0; c < 8; ++c) {
        ASSERT_EQ(::GetMenuItemCount(switch_.CodecMenu(c)), 20) << c;
        for (int r = 0; r < 20; ++r) {
            Requests().clear();
            EXPECT_TRUE(switch_.OnCommand(Item(c, r)));
            // Has to stop the test on failure, because the next check reads the first entry.
            ASSERT_EQ(Requests().size(), 1u);
            EXPECT_EQ(Requests()[0], L"codec-resolution 0 0 0 " + std::to_wstring(100 + 10 * r) + L" " +
                                         std::to_wstring(50 + c) + L" " + std::to_wstring(15 + c) + L" 0 8330 0");
            // A resolution item also selects its codec's stream, not just the size.
            EXPECT_EQ(switch_.StreamIndex(), c);
        }
    }
}

TEST_F(StreamSwitchTest, TheTeardownDestroysTheQualityStreamAndCodecMenus) {
    OfferCamera(0, 3, 4);
    ASSERT_TRUE(switch_.BuildMenus());
    switch_.RefreshCodecMenus();
    // The handles are copied before the teardown because the switch hands out null afterwards.
    const HMENU before[] = {switch_.QualityMenu(), switch_.StreamMenu(), switch_.CodecMenu(0), switch_.CodecMenu(2)};
    switch_.DestroyMenus();
    // Null accessors alone would not reveal a menu that was merely forgotten, so the system is
    // asked whether the old handles still exist.
    for (HMENU menu : before)
        EXPECT_FALSE(::IsMenu(menu));
    EXPECT_EQ(switch_.QualityMenu(), nullptr);
    EXPECT_EQ(switch_.StreamMenu(), nullptr);
    EXPECT_EQ(switch_.CodecMenu(0), nullptr);
    // Used again, they are made again.
    ASSERT_TRUE(switch_.BuildMenus());
    // Both menus are complete after the build alone, one item per codec; the refresh is for the
    // codec menus.
    EXPECT_EQ(::GetMenuItemCount(switch_.QualityMenu()), 3);
    EXPECT_EQ(::GetMenuItemCount(switch_.StreamMenu()), 3);
}

// Separates two outcomes: an id inside the menu ranges is taken even when no entry stands behind
// it, while an id outside them is left to others. Neither sends a request.
TEST_F(StreamSwitchTest, AMenuIdOutsideTheTablesDoesNothing) {
    OfferCamera(0, 2, 8);
    switch_.BuildMenus();
    switch_.RefreshCodecMenus();
    switch_.OnCommand(Item(1, 3));
    // A copy, since the log is emptied on the next line and compared with this later.
    const std::vector<std::wstring> asked = Requests();
    Requests().clear();
    // The hundreds digit is not part of the resolution.
    switch_.OnCommand(Item(1, 103));
    // Offset 1103 splits into codec 1 and 103, whose last two digits give resolution 3, so the
    // request equals the one for Item(1, 3).
    EXPECT_EQ(Requests(), asked);
    Requests().clear();
    // Past a codec's resolutions (also behind a hundreds digit), past the codecs, a stream item
    // past the codecs.
    for (UINT id :
         {Item(1, 8), Item(1, 108), Item(2, 0), Item(7, 19), media::kStreamItem + 2, media::kStreamItem + 8}) {
        // With 2 codecs of 8 sizes the first free indexes are 2 and 8. Such ids still answer true
        // because they lie within the ranges.
        EXPECT_TRUE(switch_.OnCommand(id)) << id;
    }
    EXPECT_TRUE(Requests().empty());
    // The stream chosen by Item(1, 3) survives the rejected ids; a bad id must not move it.
    EXPECT_EQ(switch_.StreamIndex(), 1);
    // Eight codecs of 1000 ids make the resolution range 8000 wide, so the base plus 8000 is the
    // first id beyond it.
    for (UINT id : {media::kResolutionItem - 1, media::kResolutionItem + 8000, media::kStreamItem - 1, 64000u})
        EXPECT_FALSE(switch_.OnCommand(id)) << id;
    EXPECT_TRUE(Requests().empty());
}

// Offers more than the tables hold: of 10 codecs 8 get an item, and of 25 sizes 20 do. The rest is
// dropped without failing the build.
TEST_F(StreamSwitchTest, MenusTakeTheFirstEightCodecsAndTwentyResolutions) {
    OfferCamera(0, 10, 25);
    ASSERT_TRUE(switch_.BuildMenus());
    switch_.RefreshCodecMenus();
    EXPECT_EQ(::GetMenuItemCount(switch_.QualityMenu()), 8);
    EXPECT_EQ(::GetMenuItemCount(switch_.CodecMenu(0)), 20);
}

TEST_F(StreamSwitchTest, TheCurrentSizeIsCheckedInTheSelectedCodec) {
    OfferCamera(0, 2, 4);
    switch_.BuildMenus();
    switch_.OnCommand(media::kStreamItem + 1);
    // A stream item names no size, so the request carries just the codec id, 15 + 1 = 16.
    EXPECT_EQ(Requests().back(), L"codec 0 0 16 8330 0 0");
    // This is the size of resolution 2 in codec 1: 100 + 10 * 2 wide and 50 + 1 high. The refresh
    // has to follow, since the check marks are read from the menus.
    image_.Update({120, 51});
    switch_.RefreshCodecMenus();
    // Despite its name this is the lookup flag: it makes GetMenuState take the item's command id
    // and not its position.
    const UINT checked = MF_BYCOMMAND;
    EXPECT_TRUE(::GetMenuState(switch_.CodecMenu(1), Item(1, 2), checked) & MF_CHECKED);
    // GetMenuState answers -1 for a missing item, which has the checked bit set, so this line also
    // fails if codec 0 lacks the item.
    EXPECT_FALSE(::GetMenuState(switch_.CodecMenu(0), Item(0, 2), checked) & MF_CHECKED);
}

TEST_F(StreamSwitchTest, OneCodecBuildsNoMenusAndTheSecondListSendsTheCodecAlone) {
    OfferCamera(0, 1, 3);
    // A single codec leaves nothing to choose between, and the build answers false.
    EXPECT_FALSE(switch_.BuildMenus());
    OfferCamera(2, 3, 3, core::CameraList::Second);
    switch_.OnMsgChangeSubCamera(2, 0);
    // The camera switch above logs a request of its own, which would otherwise be counted below.
    Requests().clear();
    switch_.BuildMenus();
    switch_.RefreshCodecMenus();
    switch_.OnCommand(Item(2, 1));
    ASSERT_EQ(Requests().size(), 1u);
    // Item(2, 1) stands for 110 by 52 in codec 17, yet the size is missing here: in the second
    // list the request names the codec alone.
    EXPECT_EQ(Requests()[0], L"codec 0 2 17 8330 0 0");
}

TEST_F(StreamSwitchTest, SwitchingToTheCurrentCameraSendsNothingUnlessFromTheSecondList) {
    switch_.OnMsgChangeCamera(0, 0);
    EXPECT_TRUE(Requests().empty());
    switch_.OnMsgChangeCamera(3, 0);
    // The site keeps the camera counted from one, so camera 3 is stored as 4.
    EXPECT_EQ(site_.defaultCam, 4);
    switch_.OnMsgChangeSubCamera(3, 0);
    switch_.OnMsgChangeCamera(3, 0);
    // The last "camera 3" is the point: the number did not change, but the second list was
    // current, so the switch back has to be sent.
    const std::vector<std::wstring> expected{L"camera 3", L"camera2 3 0 0", L"camera 3"};
    EXPECT_EQ(Requests(), expected);
    EXPECT_EQ(connection_.Lock()->cameraList, core::CameraList::First);
    // Not playing: the camera is chosen, nothing is asked.
    site_.playing = false;
    switch_.OnMsgChangeCamera(1, 0);
    // Still the three requests from above, although the connection already holds camera 1.
    EXPECT_EQ(Requests().size(), 3u);
    EXPECT_EQ(connection_.Lock()->camera, 1);
}

// A camera switch ends the mega-pixel view and keeps the half-size choice, which only a switch
// within the first list turns on again.
TEST_F(StreamSwitchTest, CameraSwitchesEndTheMegaPixelView) {
    layout_.OnMenuMegaPixelView();
    ASSERT_TRUE(site_.megaPixelMarked);
    switch_.OnMsgChangeSubCamera(1, 0);
    EXPECT_FALSE(site_.megaPixelMarked);
    EXPECT_TRUE(layout_.HalfSizeChoice());

    layout_.OnMenuMegaPixelView();
    // The second call in a row is what leaves the half-size choice off; after the single call
    // further up it was still on.
    layout_.OnMenuMegaPixelView();
    ASSERT_FALSE(layout_.HalfSizeChoice());
    switch_.OnMsgChangeSubCamera(2, 0);
    EXPECT_FALSE(layout_.HalfSizeChoice());
    // Camera 2 again, but now in the first list. That counts as a switch and turns the choice back
    // on.
    switch_.OnMsgChangeCamera(2, 0);
    EXPECT_TRUE(layout_.HalfSizeChoice());
}

TEST_F(StreamSwitchTest, QualityAndSizeRequests) {
    EXPECT_TRUE(switch_.ChangeQualityX(131));
    EXPECT_TRUE(switch_.ChangeQualityX(1));
    EXPECT_TRUE(switch_.ChangeQualityX(5));
    // Code 131 becomes two requests, quality 0 and then the size; code 1 is a plain quality and
    // needs one. Code 5 takes the two-request path with a size of 0 by 0.
    const std::vector<std::wstring> expected{
        L"quality 0 0 0 8330 0 0", L"resolution 0 0 0 720 480 0 8330 0", L"quality 0 0 1 8330 0 0",
        L"quality 0 0 0 8330 0 0", L"resolution 0 0 0 0 0 0 8330 0",
    };
    EXPECT_EQ(Requests(), expected);
    Requests().clear();
    site_.mode = core::DeviceMode::Device;
    // In device mode the call is refused and leaves no request, as the list compared below shows.
    EXPECT_FALSE(switch_.SetReceiveImageSize(2));
    site_.mode = core::DeviceMode::Server;
    EXPECT_TRUE(switch_.SetReceiveImageSize(9));
    EXPECT_TRUE(switch_.SetReceiveResolution(640, 480, 2, 77, 5));
    // The quality 2 goes out first in its own request with 8330, while the caller's 77 and 5
    // travel in the size request.
    const std::vector<std::wstring> sizes{L"resolution 0 0 0 320 240 0 8330 0", L"quality 0 0 2 8330 0 0",
                                          L"resolution 0 0 0 640 480 0 77 5"};
    EXPECT_EQ(Requests(), sizes);
    EXPECT_EQ(switch_.CurrentQuality(), 2);
    // Camera -1 means none is chosen, and both calls have to refuse instead of sending it.
    connection_.Lock()->camera = -1;
    EXPECT_FALSE(switch_.ChangeQualityX(1));
    EXPECT_FALSE(switch_.SetReceiveResolution(640, 480, 0, 0, 0));
}

TEST_F(StreamSwitchTest, CapabilityQueriesAnswerZeroOutsideTheirLists) {
    OfferCamera(1, 2, 3);
    site_.cameras[{core::CameraList::First, 1}].audio = {{7, {1, 2}}};
    // Replaces the last generated size by one the id table knows, so that the id query has 26 to
    // return.
    site_.cameras[{core::CameraList::First, 1}].video[1].resolutions[2] = {704, 480};
    EXPECT_EQ(switch_.GetVideoCodecCounts(1), 2);
    EXPECT_EQ(switch_.GetVideoCodecID(1, 1), 16);
    EXPECT_EQ(switch_.GetVideoResolutionID(1, 1, 2), 26);
    EXPECT_EQ(switch_.GetVideoResolutionWidth(1, 1, 2), 704);
    EXPECT_EQ(switch_.GetAudioCodecFormatID(1, 0, 1), 2);
    // Camera 0 was not offered at all. The lines below go one past the end of a list or below its
    // start, and get 0 as well.
    EXPECT_EQ(switch_.GetVideoCodecCounts(0), 0);
    EXPECT_EQ(switch_.GetVideoCodecID(1, 2), 0);
    EXPECT_EQ(switch_.GetVideoResolutionHeight(1, 0, 3), 0);
    EXPECT_EQ(switch_.GetVideoResolutionCounts(1, -1), 0);
    EXPECT_EQ(switch_.GetAudioCodecFormatID(1, 0, 2), 0);
    EXPECT_EQ(switch_.GetMicCodecCounts(1), 0);
}

TEST_F(StreamSwitchTest, PopupsNeedALoginAPlayingStreamAndNoRecording) {
    site_.loggedIn = false;
    EXPECT_FALSE(switch_.ShowQulMenuX());
    EXPECT_FALSE(switch_.ShowStreamMenu());
    // The login is restored first, so the refusal below can be put down to the recording.
    site_.loggedIn = true;
    state_.recording = true;
    EXPECT_FALSE(switch_.ShowQulMenuX());
}

}  // namespace

namespace {

TEST(CameraCaps, AreReadFromTheLoginsRecordWithinItsCounts) {
    streamclient::ResolutionEntry sizes[2] = {{352, 240, {}}, {704, 480, {}}};
    // The second codec pairs a negative count with a null array; the reader has to treat that as
    // empty and not follow the pointer.
    streamclient::VideoCodecEntry codecs[2] = {{15, 2, sizes}, {4, -3, nullptr}};
    std::int32_t formats[1] = {9};
    streamclient::AudioCodecEntry audio[1] = {{7, 1, formats}};
    streamclient::CameraEntry cameras[2]{};
    cameras[1].videoCodecCount = 2;
    cameras[1].videoCodecs = codecs;
    cameras[1].codecChoice = 1;
    cameras[1].audioCodecs = audio;
    cameras[1].audioCodecCount = 1;
    streamclient::ServerInfo record{};
    record.cameraCount = 2;
    record.cameras = cameras;

    core::ServerInformation info;
    // No record is attached yet, so there is nothing to read and the result is empty.
    EXPECT_FALSE(media::ReadCameraCaps(info, core::CameraList::First, 1));
    // The slot takes the address of a local record. It and its arrays are declared before the
    // holder and therefore outlive it.
    info.Attach([&](core::ServerInformation::Record& slot) { slot = &record; });
    const auto caps = media::ReadCameraCaps(info, core::CameraList::First, 1);
    ASSERT_TRUE(caps);
    EXPECT_TRUE(caps->codecChoice);
    ASSERT_EQ(caps->video.size(), 2u);
    EXPECT_EQ(caps->video[0].resolutions.size(), 2u);
    EXPECT_EQ(caps->video[0].resolutions[1], (FrameSize{704, 480}));
    EXPECT_TRUE(caps->video[1].resolutions.empty());  // a count below 0 and no array
    ASSERT_EQ(caps->audio.size(), 1u);
    EXPECT_EQ(caps->audio[0].formats, std::vector<std::int32_t>{9});
    // With two cameras the valid indexes are 0 and 1, so 2 is the first one outside.
    EXPECT_FALSE(media::ReadCameraCaps(info, core::CameraList::First, 2));
    EXPECT_FALSE(media::ReadCameraCaps(info, core::CameraList::First, -1));
    EXPECT_FALSE(media::ReadCameraCaps(info, core::CameraList::Second, 0));  // no second list
}

}  // namespace

namespace {

// In a viewer display mode the viewer hears of each change before the server is asked for it.
class ViewerStreamSwitchTest : public StreamSwitchTest {
  protected:
    ViewerStreamSwitchTest() {
        // The name tip is asked for through a function, so a test can change the field between two
        // switches and the next switch sees it.
        switch_.AttachViewer(&viewer_, [this] { return nameTip_; });
    }
    // Shares the log with the server fake; with a log of its own the order between the two could
    // not be checked.
    test::FakeViewerLink viewer_{Requests()};
    int32_t nameTip_ = 2;
};

TEST_F(ViewerStreamSwitchTest, QualityFormatAndCodecRequestsTellTheViewerFirst) {
    // Each row is one call and the exact log it has to leave. The rows share one switch, so what
    // an earlier row set stays in force for the later ones.
    const struct {
        const char* what;
        std::function<void(media::StreamSwitch&)> call;
        std::vector<std::wstring> expected;
    } rows[] = {
        {"quality code", [](auto& s) { s.ChangeQualityX(1); }, {L"viewer 37 1 -", L"quality 0 0 1 8330 0 0"}},
        {"best quality", [](auto& s) { s.ChangeQualityX(0); }, {L"viewer 37 2 -", L"quality 0 0 0 8330 0 0"}},
        {"size code",
         [](auto& s) { s.ChangeQualityX(131); },
         {L"viewer 19 0 -", L"quality 0 0 0 8330 0 0", L"resolution 0 0 0 720 480 0 8330 0"}},
        {"receive resolution",
         [](auto& s) { s.SetReceiveResolution(640, 480, 7, 1, 2); },
         {L"viewer 19 0 -", L"resolution 0 0 0 640 480 0 1 2"}},
        {"codec and size",
         [](auto& s) { s.SetVideoCodecType2(4, 640, 480, 9, 8330, 0, 0); },
         {L"viewer 19 0 -", L"codec-resolution 0 0 0 640 480 4 0 8330 0"}},
        {"codec", [](auto& s) { s.SetVidCodec(0, 0, 4, 8330, 0, 0); }, {L"viewer 19 1 -", L"codec 0 0 4 8330 0 0"}},
        {"settings quality", [](auto& s) { s.SelectQuality(2); }, {L"viewer 19 1 -", L"quality 0 0 2 8330 0 0"}},
        {"settings codec",
         [](auto& s) {
             // This row and the next make the same kind of request. The last argument alone
             // decides what the viewer hears: 19 with 1 for a codec change, 19 with 0 for a size
             // change.
             s.SelectCodecResolution(4, {320, 240}, media::FormatChange::Codec);
         },
         {L"viewer 19 1 -", L"codec-resolution 0 0 0 320 240 4 0 8330 0"}},
        {"settings size",
         [](auto& s) {
             s.SelectCodecResolution(4, {640, 480}, media::FormatChange::Resolution);
         },
         {L"viewer 19 0 -", L"codec-resolution 0 0 0 640 480 4 0 8330 0"}},
    };
    for (const auto& row : rows) {
        // Without this the rows would see the lines of the rows before them.
        Requests().clear();
        row.call(switch_);
        EXPECT_EQ(Requests(), row.expected) << row.what;
    }
    // The control's own display: only the requests.
    viewer_.mode = 0;
    Requests().clear();
    switch_.ChangeQualityX(131);
    switch_.SetVidCodec(0, 0, 4, 8330, 0, 0);
    // The requests still go out, so the log isn't empty; what must be missing is any line from the
    // viewer.
    for (const std::wstring& line : Requests())
        EXPECT_EQ(line.find(L"viewer"), std::wstring::npos) << line;
}

TEST_F(ViewerStreamSwitchTest, MenuChoicesTellTheViewerByList) {
    OfferCamera(0, 2, 2);
    // The same camera with the same sizes in both lists, so that any difference in the log comes
    // from the list.
    OfferCamera(0, 2, 2, core::CameraList::Second);
    ASSERT_TRUE(switch_.BuildMenus());
    switch_.RefreshCodecMenus();
    Requests().clear();
    switch_.OnCommand(Item(1, 1));
    switch_.OnCommand(media::kStreamItem + 1);
    const std::vector<std::wstring> first{L"viewer 19 0 -", L"codec-resolution 0 0 0 110 51 16 0 8330 0",
                                          L"viewer 19 0 -", L"codec 0 0 16 8330 0 0"};
    EXPECT_EQ(Requests(), first);
    // Set directly and not through a camera switch, which would log lines of its own. The refresh
    // then works with the new list.
    connection_.Lock()->cameraList = core::CameraList::Second;
    switch_.RefreshCodecMenus();
    Requests().clear();
    switch_.OnCommand(Item(1, 1));
    // The same item as before, but the second list drops the size, and the notice changes from 19
    // with 0 to 19 with 1.
    const std::vector<std::wstring> second{L"viewer 19 1 -", L"codec 0 0 16 8330 0 0"};
    EXPECT_EQ(Requests(), second);
}

TEST_F(ViewerStreamSwitchTest, CameraSwitchesGiveTheViewerTheCameraItsListAndTheNameTip) {
    viewer_.multiViewer = true;
    switch_.OnMsgChangeCamera(2, 0);
    const std::vector<std::wstring> first{L"viewer 45 2 0", L"viewer 2 2 -", L"multi 2 2 -", L"camera 2"};
    EXPECT_EQ(Requests(), first);
    Requests().clear();
    // The switch to the second list sends no name tip, so the new value first shows when camera 3
    // of the first list is chosen.
    nameTip_ = 0;
    switch_.OnMsgChangeSubCamera(1, 0);
    // The last 1 in the notice marks the second list. Neither the name tip nor the multi-viewer is
    // told here.
    const std::vector<std::wstring> second{L"viewer 45 1 1", L"camera2 1 0 0"};
    EXPECT_EQ(Requests(), second);
    Requests().clear();
    switch_.OnMsgChangeCamera(3, 0);
    const std::vector<std::wstring> back{L"viewer 45 3 0", L"viewer 2 0 -", L"multi 2 0 -", L"camera 3"};
    EXPECT_EQ(Requests(), back);
}

}  // namespace
