// A JPEG snapshot of a 720 × 480 frame against bare libjpeg compressing the same YCbCr rows.
#pragma once

namespace bench {

// Prints the times of `rounds` alternating rounds of `perRound` saves each way, and their ratio.
void MeasureSnapshots(int rounds, int perRound);

}  // namespace bench
