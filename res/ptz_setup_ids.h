/* Resource ids of the server PTZ setup: its dialog with the camera tabs, the setup page under
   them and the preset-name dialog. */
#ifndef OMBRIX_PTZ_SETUP_IDS_H
#define OMBRIX_PTZ_SETUP_IDS_H

/* The setup page: one camera's dome, address, speed and port. */
#define IDD_PTZ_SETUP_PAGE 129
#define IDC_PTZ_DOME_LABEL 65204
#define IDC_PTZ_DOME 1002
#define IDC_PTZ_BAUD_LABEL 65200
#define IDC_PTZ_BAUD 1003
#define IDC_PTZ_ADDRESS_LABEL 65205
#define IDC_PTZ_ADDRESS 228
#define IDC_PTZ_SPEED_LABEL 65206
#define IDC_PTZ_SPEED 118
#define IDC_PTZ_DATA_BITS_LABEL 65201
#define IDC_PTZ_DATA_BITS 1004
#define IDC_PTZ_PARITY_LABEL 65202
#define IDC_PTZ_PARITY 1005
#define IDC_PTZ_STOP_BITS_LABEL 65203
#define IDC_PTZ_STOP_BITS 1006
#define IDC_PTZ_ENABLE 351
#define IDC_PTZ_PRESET_SETUP 300
#define IDC_PTZ_SAVE 1018

/* The setup dialog: a tab per camera over the page. */
#define IDD_VS_PTZ 317
#define IDC_VSPTZ_TAB 437
#define IDC_VSPTZ_SAVE 405
#define IDC_VSPTZ_STATUS 434

/* The preset-name dialog: eight names a page. */
#define IDD_VS_PRESET 345
#define IDC_PRESET_NAME_FIRST 900 /* 900 .. 907 */
#define IDC_PRESET_NUMBER_FIRST 950 /* 950 .. 957 */
#define IDC_PRESET_PAGE 300
#define IDC_PRESET_SAVE 470
#define IDC_PRESET_STATUS 471 /* why a save did not close the dialog */

#endif
