/* Resource ids of the word-verification dialog. */
#ifndef OMBRIX_VERIFICATION_IDS_H
#define OMBRIX_VERIFICATION_IDS_H

#define IDD_RANDOM_CHECK 291
#define IDC_RANDOM_CODE 275
#define IDC_RANDOM_PROMPT 276

#endif
