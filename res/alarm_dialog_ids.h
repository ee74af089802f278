/* Resource ids of the alarm notification settings dialog. */
#ifndef OMBRIX_ALARM_DIALOG_IDS_H
#define OMBRIX_ALARM_DIALOG_IDS_H

#define IDD_ALARM_NOTIFY 297
#define IDC_ALARM_MOTION 307
#define IDC_ALARM_IO 308
#define IDC_ALARM_SOUND 310
#define IDC_ALARM_SNAPSHOT 311
#define IDC_ALARM_FOLDER_LABEL 312
#define IDC_ALARM_FOLDER 313
#define IDC_ALARM_POPUP 314
#define IDC_ALARM_BROWSE 300

#endif
