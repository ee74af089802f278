/* Resource ids of the busy notice. */
#ifndef OMBRIX_NOTICE_IDS_H
#define OMBRIX_NOTICE_IDS_H

#define IDD_BUSY_NOTICE 308
#define IDC_BUSY_NOTICE_BAR 252

#endif
