/* Resource ids of the detection editor's chooser. */
#ifndef OMBRIX_MASK_DIALOG_IDS_H
#define OMBRIX_MASK_DIALOG_IDS_H

#define IDD_MASK_CHOOSER 335
#define IDC_MASK_ADD 300
#define IDC_MASK_DELETE 448

#endif
