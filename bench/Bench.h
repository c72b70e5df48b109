// Bench: a small harness that times a piece of work and prints it beside a named reference.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <windows.h>

#include <vector>

// Seconds of the best of a few runs of fn, each after an untimed setup.
template <class Setup, class Fn>
double BenchTimeAfter (Setup setup, Fn fn, int runs = 5) {
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    double best = 1e30;
    for (int r = 0; r < runs; ++r) {
        setup();
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        fn();
        QueryPerformanceCounter(&b);
        double s = double(b.QuadPart - a.QuadPart) / double(freq.QuadPart);
        if (s < best)
            best = s;
    }
    return best;
}

// Seconds of the best of a few runs of fn, which does `ops` operations.
template <class Fn>
double BenchTime (Fn fn, int runs = 5) {
    return BenchTimeAfter([] {}, fn, runs);
}

// Prints one figure (ns per operation) and its ratio against the reference figure.
inline void BenchReport (const char * name, double seconds, const char * refName, double refSeconds, uint64_t ops) {
    double ns    = seconds * 1e9 / double(ops);
    double refNs = refSeconds * 1e9 / double(ops);
    printf("%-34s %9.2f ns/op   %-28s %9.2f ns/op   ratio %5.3g\n", name, ns, refName, refNs,
           refSeconds > 0 ? seconds / refSeconds : 0.0);
    fflush(stdout);
}

// Keeps the optimiser from dropping a computed value.
template <class T>
inline void BenchKeep (const T & value) {
    asm volatile("" : : "g"(&value) : "memory");
}

// The whole file at path appended to *data; false when it cannot be opened.
inline bool BenchReadFile (const char * path, std::vector<uint8_t> * data) {
    FILE * f = fopen(path, "rb");
    if (!f)
        return false;
    uint8_t buf[65536];
    size_t  n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        data->insert(data->end(), buf, buf + n);
    fclose(f);
    return true;
}
