/* The measurement driver: the program's variables and its main sequence. */
#ifndef SPEEDTEST_DRIVER_H
#define SPEEDTEST_DRIVER_H

#include "console/text.h"
#include "platform/pc_types.h"

#define SAMPLES_PER_RUN 4
#define SAMPLE_TABLE_SLOTS 201 /* slots 1 to 4 are used */

typedef struct BandLimitTable {
    Single L1, L2, L3, L4, L5, L6, L7, L8, L9, L10, L11, L12, L13, L14, L15, L16, L17;
} BandLimitTable;

extern u32 poll_count; /* passes of the second being counted, up to 2^24 */
extern Single samples_taken;
extern Single sample_sum; /* the sum of the samples, then their average */
extern Single rating;
extern Text mark_time;
extern Text last_key; /* written while waiting, never read */
extern Single SampleTable[SAMPLE_TABLE_SLOTS];
extern BandLimitTable BandLimits;

void set_band_limits(void);
void wait_for_second_edge(void);
void count_one_second(void);
void record_sample(void);
void average_samples(void);

/* From the clearing of the screen to the end of the run. */
NORETURN void run_measurement(void);

#endif
