/* Resource ids of the image-enhancement dialog. */
#ifndef OMBRIX_ENHANCE_IDS_H
#define OMBRIX_ENHANCE_IDS_H

#define IDD_ENHANCE 337
#define IDC_ENHANCE_DIRECTDRAW 173
#define IDC_ENHANCE_DEINTERLACE 351
#define IDC_ENHANCE_DEBLOCK 352

#endif
