/* Resource ids of the I/O enable/disable settings dialog. */
#ifndef OMBRIX_IO_CONFIG_IDS_H
#define OMBRIX_IO_CONFIG_IDS_H

#define IDD_IO_CONFIG 1001
#define IDM_IO_CONFIG_PIN 1003
#define IDC_IO_CONFIG_APPLY 4001
#define IDC_IO_CONFIG_TREE 4002
#define ID_IO_CONFIG_RESET_PIN 32771

#endif
