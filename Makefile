# The two commands a newcomer needs: `make run` and `make test`. Everything else is their parts.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build test test-native test-web lint run fuzz bench clean

setup:
	tools/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DQUORIN_SANITIZE=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	tools/lint.sh
	tools/run-tests.sh $(BUILD)

lint: setup
	tools/lint.sh

run: build
	tools/run-app.sh $(BUILD)

fuzz: setup
	tools/run-fuzz.sh

bench: setup
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORIN_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	tools/run-bench.sh build-bench

clean:
	rm -rf $(BUILD) build-bench build-fuzz
