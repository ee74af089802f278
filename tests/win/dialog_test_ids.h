/* Resource ids of the dialog the tests of the dialog base run. */
#ifndef OMBRIX_DIALOG_TEST_IDS_H
#define OMBRIX_DIALOG_TEST_IDS_H

#define IDD_TEST_DIALOG 100
#define IDC_TEST_LABEL 101

#endif
