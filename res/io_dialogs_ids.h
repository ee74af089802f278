/* Resource ids of the I/O control dialog. */
#ifndef OMBRIX_IO_DIALOGS_IDS_H
#define OMBRIX_IO_DIALOGS_IDS_H

/* Numbers the dialog and its controls; control ids need differ only within one dialog, so 300 also
   serves elsewhere, as IDC_MASK_ADD. */
#define IDD_IO_CONTROL 320
#define IDC_IO_ALARM_FRAME 296
#define IDC_IO_ALARM_TREE 421
#define IDC_IO_ALARM_RESET 422
#define IDC_IO_CAMERAS 423
#define IDC_IO_FRAME 414
#define IDC_IO_SETTINGS 300
#define IDC_IO_TIME_LABEL 417
#define IDC_IO_TIME 419
#define IDC_IO_CONTROL 420
#define IDC_IO_FORCE 424
#define IDC_IO_RESET 274
#define IDC_IO_TREE 416

#endif
