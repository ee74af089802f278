/* Resource ids of the remote-configuration dialog, its camera image page and its server status page. */
#ifndef OMBRIX_REMOTE_CONFIG_IDS_H
#define OMBRIX_REMOTE_CONFIG_IDS_H

/* The dialog: a tab control over the pages. */
#define IDD_REMOTE_CONFIG 305
#define IDC_REMOTE_CONFIG_TAB 332

/* The camera image page. */
#define IDD_CAMERA_PAGE 306
#define IDC_CAM_SEND 300
#define IDC_CAM_BRIGHTNESS_LABEL 337
#define IDC_CAM_CONTRAST_LABEL 338
#define IDC_CAM_SATURATION_LABEL 339
#define IDC_CAM_HUE_LABEL 340
#define IDC_CAM_BRIGHTNESS 341
#define IDC_CAM_CONTRAST 342
#define IDC_CAM_SATURATION 343
#define IDC_CAM_HUE 344
#define IDC_CAM_BRIGHTNESS_VALUE 347
#define IDC_CAM_CONTRAST_VALUE 348
#define IDC_CAM_SATURATION_VALUE 349
#define IDC_CAM_HUE_VALUE 350
#define IDC_CAM_CLOSE 373
#define IDC_CAM_PREVIEW 376
#define IDC_CAM_DEFAULT 406
#define IDC_CAM_APPLY 1018

/* The server status page. */
#define IDD_STATUS_PAGE 332
#define IDC_STATUS_TREE 426

#endif
