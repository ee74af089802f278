// What the soak watches of its own process between rounds: threads, kernel handles, GDI and USER
// objects and private memory.
//
// Under Wine, GetProcessHandleCount and GetGuiResources answer 0, so each of those figures falls
// back to a count of its own, and the figure says which it is:
// - handles: the handle values that GetHandleInformation accepts, probed upwards from the first
//   (Wine hands out the lowest free value, so the table is dense);
// - GDI objects: the live entries of this process's GDI handle table, probed by index through
//   GetObjectType (Wine accepts an index without its generation); stock objects count too, and
//   they stay;
// - USER objects: the windows of this process (top-level, child and message-only); menus,
//   cursors and icons are not seen;
// - private memory is the committed private memory that VirtualQuery lists, on Windows as under
//   Wine: under the emulator the process's own counters would also count the emulator's code cache.
#pragma once

#include <map>
#include <string>

namespace soak {

struct Figures {
    long threads = 0;
    long handles = 0;
    long gdiObjects = 0;
    long userObjects = 0;
    double privateMiB = 0.0;
};

// How the figures of this system are counted, for the printout.
struct FigureSources {
    std::string handles;
    std::string gdiObjects;
    std::string userObjects;
};

Figures MeasureFigures();
FigureSources DescribeFigureSources();

// The open handles by their kind ("Event", "Key", "Thread", ...), for finding what leaks.
std::map<std::wstring, long> HandleKinds();

}  // namespace soak
