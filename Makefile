# The two commands a newcomer needs: `make run` and `make test`. Everything else is their parts.
BUILD ?= build
# `make run` starts an optimised build without sanitizers, kept apart from the test build.
RELEASE ?= build-release
JOBS ?= $(shell nproc)

.PHONY: setup build test lint release run smoke fuzz bench bench-build bench-idle bench-startup bench-call bench-voice-engines bench-mouth-ear bench-video bench-capture bench-screen-encoder shots settings-index clean

setup:
	tools/setup.sh

# The sanitizer build compiles with clang, in about 0.6 of g++'s time at this level; `make run` keeps g++.
build: setup
	cmake -S . -B $(BUILD) -G Ninja -DQUORIN_SANITIZE=ON -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16
	cmake --build $(BUILD) -j $(JOBS)

test: build
	tools/lint.sh
	tools/run-tests.sh $(BUILD)

lint: setup
	tools/lint.sh

# Only the program, with the web client it carries and serves; the tests build in the test build.
release: setup
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE) -j $(JOBS) --target quorin

run: release
	tools/run-app.sh $(RELEASE)

# `make run` once under Xvfb with a window manager, its user's roads walked by clicks in the program and
# in a plain Chromium against its stand-ins (sign in, write, call, share, settings, leave), then a
# clean quit (CI's start check, a few minutes).
smoke: release
	node --experimental-websocket --no-warnings tools/smoke-start.mjs $(RELEASE)

fuzz: setup
	tools/run-fuzz.sh

bench: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target benches
	tools/run-bench.sh build-bench

# Every bench compiled in the release tree, reusing the program's objects, and none run: CI builds
# them once so that none rots unseen.
bench-build: release
	cmake -S . -B $(RELEASE) -DQUORIN_BENCH=ON
	cmake --build $(RELEASE) -j $(JOBS) --target benches

# Idle CPU of the program with each window showing, beside a plain engine page before and after it
# signs in, each at rest; three alternating runs (about 25 minutes).
bench-idle: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target quorin bare_page
	bench/idle-cpu.sh build-bench

# Start-up to the main page beside a plain engine page loading the same web client (a few minutes).
bench-startup: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target quorin bare_page
	bench/startup-vs-bare.sh build-bench

# One participant's CPU in a two-way Opus call: the native voice engine beside the machine's floor and
# beside a headless Chromium page of the browser SDK (about 3 minutes).
bench-call: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target bench_voice_call bench_wake_cost bench_bare_call
	bench/voice-call.sh build-bench

# The program's CPU during a 2-minute call with the native voice session beside the same call on the
# page's own engine; three alternating runs of each (about 20 minutes).
bench-voice-engines: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target voice_program
	bench/voice-engines.sh build-bench

# Mouth to ear on the page's own engine, as it comes and with RNNoise, beside a bare livekit-client
# page in the same calls, then the native engine's figure (about 4 minutes).
bench-mouth-ear: setup
	cd web && npm run build
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target bench_room
	bench/web-mouth-ear.sh build/web

# The publisher's CPU of a 1080p30 screen share: pre-encoded units through the pass-through path, with
# and without the packet trailer, beside libwebrtc's own OpenH264 encoding the same pictures (a few minutes).
bench-video: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target bench_video
	ASAN_OPTIONS=detect_leaks=0 build-bench/bench/bench_video

# Screen capture per 1080p frame: the whole path (XShm read, BT.709 conversion, message build) and
# the conversion alone beside libyuv's bare ARGBToNV12 of the same frames (under a minute).
bench-capture: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target bench_capture
	xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/bench_capture

bench-screen-encoder: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target bench_screen_encoder
	build-bench/bench/bench_screen_encoder

# Pictures of the signed-in frame at 1280×800 and 600×900 in both themes, written to build/shots/.
shots: setup
	cd web && npm run build && QUORIN_WEB_OUT="$$PWD/../build/web" npx vitest run --config vitest.e2e.config.ts e2e/shots.e2e.ts

# The user settings window's search index, harvested again from its pages in Chromium (about a minute).
settings-index: setup
	node tools/settings-index/harvest.mjs

clean:
	rm -rf $(BUILD) $(RELEASE) build-bench build-fuzz
