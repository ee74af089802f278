/* Resource ids of the live picture's windows. */
#ifndef OMBRIX_MEDIA_IDS_H
#define OMBRIX_MEDIA_IDS_H

#define IDD_FULL_SCREEN 264

#endif
