# The two commands of the README: `make run` and `make test`.
BUILD        ?= build
BUILD_ASAN   ?= build-asan
JOBS         ?= $(shell nproc)
DEMO         ?= examples/demo-project
CMAKE_FLAGS  ?=

.PHONY: all deps build test test-sanitize run run-plant bench package clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_WERROR=ON $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DQEL_WERROR=ON -DQEL_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

run: build
	@scripts/run-demo.sh $(BUILD) $(DEMO)

# The plant demo: a broker, three simulated machines with their publishers, one panel.
run-plant: build
	@scripts/run-plant.sh $(BUILD) $(DEMO)

# The Debian package (build/package/qel-panel_*.deb), installed with
# apt-get install ./build/package/qel-panel_*.deb
package: build
	cd $(BUILD) && cpack -G DEB

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(BUILD_ASAN)

# Fuzzing (clang, libFuzzer, sanitizers): each target of fuzz/ for FUZZ_SECONDS on its corpus.
BUILD_FUZZ   ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: fuzz
fuzz: deps
	CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_FUZZ=ON \
	  -DQEL_BUILD_APP=OFF -DQEL_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_FUZZ) -j $(JOBS) --target fuzz_targets
	scripts/run-fuzz.sh $(BUILD_FUZZ) $(FUZZ_SECONDS) $(JOBS)
