#pragma once

#include "bench/BenchArguments.h"

// The commands of scanbench, one file each (bench/scanbench_<command>.cpp); each returns the
// process's exit status.
int RunSynthRsd(const BenchArguments& args);
int RunOpen(const BenchArguments& args);
int RunCompile(const BenchArguments& args);
int RunPreview(const BenchArguments& args);
int RunScan(const BenchArguments& args);
int RunMakeFrames(const BenchArguments& args);
int RunSaveFrames(const BenchArguments& args);
int RunWriteFile(const BenchArguments& args);
