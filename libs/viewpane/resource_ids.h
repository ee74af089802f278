// Resource ids of ViewPane.dll.
#pragma once

#define IDB_VIEWPANE_TOOLBAR 101
