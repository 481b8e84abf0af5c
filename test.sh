#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/ensure-deps.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"

# The build setting that makes the own engine write the AES-128 copies too: the job's tests again.
own_dir=${build_dir}-own-engine
cmake -S . -B "$own_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEALWRIGHT_OWN_ENGINE_FOR_AES128=ON
cmake --build "$own_dir" -j"$(nproc)" --target sealwright-engine test_batch_run test_job_thread test_own_engine
ctest --test-dir "$own_dir" --output-on-failure -R '^(test_batch_run|test_job_thread|test_own_engine)$'
