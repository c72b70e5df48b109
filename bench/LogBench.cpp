// LogBench: the cost of a line logged to an open log file, beside fprintf of the same line.
#include "Base/Rtl/Log.h"
#include "Bench.h"

#include <stdio.h>

#define LINES 20000

int main () {
    printf("LogPrint to a log file against fprintf, %d lines\n", LINES);

    unsigned file = LogFileOpen(L"LogBench.log");
    if (!file) {
        printf("cannot open LogBench.log\n");
        return 1;
    }
    double logSeconds = BenchTime([] {
        for (int i = 0; i < LINES; ++i)
            LogPrint(LOG_ERROR, "line %d of the benchmark: value %u, name %s", i, i * 7u, "entry");
    }, 3);
    LogFileClose(file);

    FILE * stream = fopen("LogBenchRef.log", "wt");
    if (!stream) {
        printf("cannot open LogBenchRef.log\n");
        return 1;
    }
    // The log file flushes after every line, so the reference does too.
    double refSeconds = BenchTime([stream] {
        for (int i = 0; i < LINES; ++i) {
            fprintf(stream, "Error: line %d of the benchmark: value %u, name %s\n", i, i * 7u, "entry");
            fflush(stream);
        }
    }, 3);
    fclose(stream);

    BenchReport("LogPrint (file sink)", logSeconds, "fprintf + fflush", refSeconds, LINES);
    remove("LogBench.log");
    remove("LogBenchRef.log");
    return 0;
}
