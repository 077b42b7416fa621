#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints how many jobs to run at once: the processors this process may use,
# or fewer where a container's CPU quota gives less time than that (a
# machine that shows 16 processors but runs 2 at a time would otherwise
# start 16 compilers or sanitized tests in 2 processors' time and memory).
set -euo pipefail
cores=$(nproc)
quota=""
if [ -r /sys/fs/cgroup/cpu.max ]; then
  read -r q p </sys/fs/cgroup/cpu.max
  [ "$q" != "max" ] && quota="$q $p"
elif [ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us ]; then
  q=$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us)
  p=$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)
  [ "$q" -gt 0 ] && quota="$q $p"
fi
if [ -n "$quota" ]; then
  read -r q p <<<"$quota"
  allowed=$(((q + p - 1) / p))
  [ "$allowed" -lt "$cores" ] && cores=$allowed
fi
echo $((cores > 0 ? cores : 1))
