#pragma once
// Heap allocations made so far by the whole sim_bench binary (the replaced
// operator new of sim_bench.cpp). Read it only around a measured loop.
long long SimBenchAllocations();
