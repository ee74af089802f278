// Resource ids of ViewPane.dll.
#pragma once

#define IDB_VIEWPANE_TOOLBAR 101

// The multicast windows (libs/viewpane/multicast_window.h).
#define IDD_VIEWPANE_RELAY 201
#define IDD_VIEWPANE_RECEPTION 202
#define IDC_MC_GROUP 1001
#define IDC_MC_PORT 1002
#define IDC_MC_TTL 1003
#define IDC_MC_INTERFACE 1004
#define IDC_MC_NAME 1005
#define IDC_MC_CHANNEL 1006
#define IDC_MC_ANNOUNCEMENTS 1007
#define IDC_MC_VIDEO 1008
#define IDC_MC_AUDIO 1009
#define IDC_MC_STATUS 1010
#define IDC_MC_START 1011  // the relay's Start, the reception's Join
#define IDC_MC_STOP 1012   // the relay's Stop, the reception's Leave
#define IDC_MC_END_RECEPTION 1013

// The online-update window (libs/viewpane/update_window.h).
#define IDD_VIEWPANE_UPDATE 203
#define IDC_UP_SERVER 1101
#define IDC_UP_STATUS 1102
#define IDC_UP_PROGRESS 1103
#define IDC_UP_CHECK 1104
#define IDC_UP_START 1105
#define IDC_UP_STOP 1106
