/* Resource ids of the snapshot dialog. */
#ifndef OMBRIX_SNAPSHOT_IDS_H
#define OMBRIX_SNAPSHOT_IDS_H

#define IDD_SNAPSHOT 279
#define IDC_SNAPSHOT_PICTURE 268
#define IDC_SNAPSHOT_SAVE 277
#define IDC_SNAPSHOT_PRINT 300

#endif
