// The alarm settings dialog's rules: which boxes the user can change, as the notification boxes
// and the snapshot box leave them.
#include "io/alarm_dialog.h"

#include <gtest/gtest.h>

namespace io {
namespace {

TEST(AlarmDialogRules, TheBoxesLoadedFollowBothRules) {
    struct Case {
        AlarmChoices choices;
        AlarmBoxes boxes;
    };
    const Case cases[] = {
        // Nothing to notify of: sound and snapshot unchecked, everything below disabled, the
        // pop-up box keeping its check.
        {{.alertSound = true, .autoSnapshot = true, .autoPopup = true}, {.popup = true}},
        // Either notification enables sound, pop-up and snapshot; the folder only with the snapshot.
        {{.motionNotify = true, .alertSound = true, .autoPopup = false},
         {.motion = true, .sound = true, .soundEnabled = true, .popupEnabled = true, .snapshotEnabled = true}},
        {{.ioNotify = true, .autoSnapshot = true},
         {.io = true,
          .popup = true,
          .snapshot = true,
          .soundEnabled = true,
          .popupEnabled = true,
          .snapshotEnabled = true,
          .folderEnabled = true}},
        // Both on, as a page may set them before the dialog is first shown: the boxes below are
        // offered all the same.
        {{.motionNotify = true, .ioNotify = true, .alertSound = true, .autoSnapshot = false},
         {.motion = true,
          .io = true,
          .sound = true,
          .popup = true,
          .soundEnabled = true,
          .popupEnabled = true,
          .snapshotEnabled = true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoxesFor(c.choices), c.boxes) << &c - cases;
}

TEST(AlarmDialogRules, ClicksOnTheNotificationsAndTheSnapshotEnableWhatDependsOnThem) {
    AlarmBoxes b = BoxesFor({.motionNotify = true, .alertSound = true, .autoSnapshot = true, .autoPopup = true});
    ASSERT_TRUE(b.folderEnabled);

    // Motion unchecked: nothing is notified, so sound and snapshot go off, the pop-up keeps its check.
    b.motion = false;
    FollowNotifications(b);
    EXPECT_EQ(b, (AlarmBoxes{.popup = true}));

    // I/O checked: the boxes are offered again, unchecked; the folder waits for the snapshot box.
    b.io = true;
    FollowNotifications(b);
    EXPECT_EQ(b, (AlarmBoxes{
                     .io = true, .popup = true, .soundEnabled = true, .popupEnabled = true, .snapshotEnabled = true}));
    b.snapshot = true;
    FollowSnapshot(b);
    EXPECT_TRUE(b.folderEnabled);
    // A second notification leaves the folder as it is.
    b.motion = true;
    FollowNotifications(b);
    EXPECT_TRUE(b.folderEnabled);
    b.snapshot = false;
    FollowSnapshot(b);
    EXPECT_FALSE(b.folderEnabled);
}

}  // namespace
}  // namespace io
