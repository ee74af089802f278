/* Resource ids of the remote configuration's firmware page. */
#ifndef OMBRIX_FIRMWARE_PAGE_IDS_H
#define OMBRIX_FIRMWARE_PAGE_IDS_H

#define IDD_FIRMWARE_PAGE 318
#define IDC_FW_BAR 252
#define IDC_FW_BROWSE 300
#define IDC_FW_CANCEL 381
#define IDC_FW_VERSION_LABEL 407
#define IDC_FW_UPGRADE 409
#define IDC_FW_STATUS_LIST 410
#define IDC_FW_VERSION 411
#define IDC_FW_FILE_LABEL 412
#define IDC_FW_FILE 413

#endif
