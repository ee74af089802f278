#include "link/status_notice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "link_fixture.h"

namespace {

using core::StatusCode;
using link::Notice;
using link::NoticeFor;
using link::NoticeInputs;

link::NoticeTexts Texts() {
    // Each text is its key, so that a test sees which one was chosen.
    core::StatusTexts cached;
    cached.videoLost = L"cached video lost";
    cached.stop = L"cached stop";
    return link::LoadNoticeTexts([](std::wstring_view key) { return std::wstring(key); }, cached);
}

Notice For(StatusCode code, bool fixSize = false, bool deviceMode = false, int32_t value = 0) {
    return NoticeFor({code, value}, NoticeInputs{fixSize, deviceMode, 2}, Texts());
}

TEST(StatusNotice, PlacesEachNoticeOnItsLinesInItsColour) {
    struct Row {
        StatusCode code;
        bool fixSize;
        std::wstring line1, line3;
        core::Colour colour;
    };
    const core::Colour pale = 0xCFECE0, red = 0x0000FF;
    const Row rows[] = {
        {StatusCode::Connecting, false, L"IDS_CONNTSERVER", L"", pale},
        {StatusCode::LoginRefused, false, L"", L"IDS_LOGINERR", red},
        {StatusCode::LoginRefused, true, L"IDS_PWDERROR", L"", pale},
        {StatusCode::VideoLost, true, L"cached video lost", L"cached video lost", red},
        {StatusCode::VideoLost, false, L"", L"cached video lost", red},
        {StatusCode::Stopped, false, L"", L"cached stop", pale},
        {StatusCode::ChangingCamera, false, L"", L"IDS_CHANGECAM 03", pale},
        {StatusCode::TimeLimitReached, true, L"IDS_CONNECT_TIMEOUT", L"IDS_CONNECT_TIMEOUT", pale},
        {StatusCode::RsaFailure, false, L"", L"IDS_RSA_FAILE", red},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.code));
        Notice n = For(row.code, row.fixSize);
        ASSERT_TRUE(n.lines);
        EXPECT_EQ(n.lines->line1, row.line1);
        EXPECT_EQ(n.lines->line3, row.line3);
        EXPECT_TRUE(n.lines->line2.empty() && n.lines->line4.empty());
        EXPECT_EQ(n.lines->colour, row.colour);
    }
}

TEST(StatusNotice, TooManyUsersShowsTheLimitOnlyForARecorder) {
    EXPECT_EQ(For(StatusCode::TooManyUsers, false, false, 8).lines->line3, L"IDS_TOMANYUSER (IDS_MAXUSERS:8)");
    EXPECT_EQ(For(StatusCode::TooManyUsers, false, true, 8).lines->line3, L"IDS_TOMANYUSER");
}

TEST(StatusNotice, WhatGoesWithTheText) {
    Notice frame = For(StatusCode::NewFrame);
    EXPECT_TRUE(frame.presentFrame);
    EXPECT_FALSE(frame.lines || frame.repaint);

    Notice lost = For(StatusCode::VideoLost);
    EXPECT_FALSE(lost.repaint);  // the caption alone is redrawn over the last picture
    EXPECT_EQ(lost.post, ombrix::WM_OCX_REFRESH_CAPTION);

    Notice quality = For(StatusCode::GoodQuality);
    EXPECT_TRUE(quality.videoShown && quality.repaint);

    Notice change = For(StatusCode::ChangingCamera);
    EXPECT_TRUE(change.flushFrames && change.videoShown);

    EXPECT_EQ(For(StatusCode::CannotConnect).post, ombrix::WM_OCX_CNT_CONNECT);
    EXPECT_TRUE(For(StatusCode::Repaint).repaint);
    EXPECT_FALSE(For(StatusCode::Repaint).lines);
    EXPECT_EQ(For(StatusCode::Clear).lines, core::StatusLines{});

    for (int code : {8, 12, 27, 28, 44, 45, 46, 0, 99}) {
        Notice none = NoticeFor({static_cast<StatusCode>(code), 0}, {}, Texts());
        EXPECT_FALSE(none.lines || none.repaint || none.post || none.presentFrame) << code;
    }
}

class NoticeThreadTest : public testing::Test {
  protected:
    link::StatusNoticeThread::Setup MakeSetup() {
        return {status,
                event.Get(),
                lines,
                poster,
                Texts(),
                [] { return NoticeInputs{}; },
                [this] { ++presented; },
                [this](bool shown) { videoShown = shown; },
                [this] { ++flushed; }};
    }
    template <typename Done>
    bool WaitFor(Done done) {
        for (int i = 0; i < 200 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    }

    win::UniqueHandle event{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    core::ConnectionStatus status{event};
    core::StatusStore lines;
    test::RecordingPoster poster;
    std::atomic<int> presented{0}, flushed{0};
    std::atomic<bool> videoShown{true};
};

TEST_F(NoticeThreadTest, PresentsFramesAndShowsNoticesUntilStopped) {
    link::StatusNoticeThread thread(MakeSetup());
    ASSERT_TRUE(thread.Start());

    status.StoreAndShow(StatusCode::NewFrame);
    EXPECT_TRUE(WaitFor([&] { return presented == 1; }));

    status.SetAndShow(StatusCode::ServerClosed);
    EXPECT_TRUE(WaitFor([&] { return poster.Repaints() == 1; }));
    EXPECT_EQ(lines.Lock()->line3, L"IDS_SERVERCLOSE");
    EXPECT_FALSE(videoShown);

    thread.Stop();
    status.StoreAndShow(StatusCode::NewFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(presented, 1);
}

TEST_F(NoticeThreadTest, ADroppedCaptionLockLosesTheNoticeNotTheThread) {
    link::StatusNoticeThread thread(MakeSetup());
    ASSERT_TRUE(thread.Start());
    {
        auto held = lines.Lock();
        status.SetAndShow(StatusCode::ServerClosed);
        EXPECT_TRUE(WaitFor([&] { return poster.Repaints() == 1; }));
    }
    EXPECT_TRUE(lines.Lock()->line3.empty());
    status.SetAndShow(StatusCode::Stopped);
    EXPECT_TRUE(WaitFor([&] { return poster.Repaints() == 2; }));
    EXPECT_EQ(lines.Lock()->line3, L"cached stop");
}

}  // namespace
