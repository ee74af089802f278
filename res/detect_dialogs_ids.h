/* Resource ids of the detection-editing dialog. */
#ifndef OMBRIX_DETECT_DIALOGS_IDS_H
#define OMBRIX_DETECT_DIALOGS_IDS_H

#define IDD_MOTION_DETECT 131
#define IDC_MD_ENABLE 352
#define IDC_MD_CAMERA_LABEL 369
#define IDC_MD_TITLE 428
#define IDC_MD_GROUP 429
#define IDC_MD_CAMERA_BOX 435
#define IDC_MD_CAMERA_NAME 449
#define IDC_MD_CAMERA_ICON 459
#define IDC_MD_SENSITIVITY 1002
#define IDC_MD_CORNER_LEFT 1013
#define IDC_MD_ADD 1015
#define IDC_MD_REMOVE 1016
#define IDC_MD_REMOVE_ALL 1017
#define IDC_MD_SAVE 1018
#define IDC_MD_SENSITIVITY_TEXT 1020
#define IDC_MD_CORNER_RIGHT 1021
/* The picture: a child window the dialog makes itself. */
#define IDC_MD_PICTURE 1234

#endif
