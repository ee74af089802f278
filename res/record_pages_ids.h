/* Resource ids of the remote configuration's recording page and its I/O monitoring and schedule
   page. The numbers are fixed: the remote-configuration dialog creates the pages by them. */
#ifndef OMBRIX_RECORD_PAGES_IDS_H
#define OMBRIX_RECORD_PAGES_IDS_H

#define IDD_RECORD_PAGE 307
#define IDD_IO_PAGE 309
#define IDB_RECORD_STATES 331 /* the camera tree's check boxes: unchecked, checked */

#define IDC_RECORD_TREE 425
#define IDC_RECORD_SEND 300
#define IDC_RECORD_CHECK_ALL 370
#define IDC_RECORD_CLEAR_ALL 274
#define IDC_RECORD_CLOSE 373

#define IDC_IO_PAGE_MONITOR 367
#define IDC_IO_PAGE_MONITOR_SEND 300
#define IDC_IO_PAGE_SCHEDULE 368
#define IDC_IO_PAGE_SCHEDULE_SEND 371

#endif
