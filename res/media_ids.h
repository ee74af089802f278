/* Resource ids of the live picture's windows. */
#ifndef OMBRIX_MEDIA_IDS_H
#define OMBRIX_MEDIA_IDS_H

#define IDD_FULL_SCREEN 264

/* The audio popup: one direction's Enable box and the way to the stream settings. */
#define IDD_VOLUME 342
#define IDI_SPEAKER 346
#define IDI_MICROPHONE 347
#define IDC_VOLUME_ENABLE 351
#define IDC_VOLUME_SETTINGS 300

#endif
