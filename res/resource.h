// Resource ids of the control's module. Hosts and the registry know some of them by number.
#pragma once

// Strings
#define IDS_OMBRIX 1               // the control's user type name
#define IDS_OMBRIX_PPG 2           // the property page's type name
#define IDS_OMBRIX_PPG_CAPTION 200 // the property page's tab

// Dialogs
#define IDD_PROPPAGE_OMBRIX 200

// Bitmaps
#define IDB_OMBRIX 1 // the control's picture in a designer's toolbox

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
