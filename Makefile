# The two commands a newcomer needs: `make run` and `make test`. Both install the Debian packages
# that are missing first (as root; otherwise they print the apt-get line to run and stop).
# gnuplot-nox draws the balance lab's plots.
PACKAGES := build-essential cmake ninja-build pkg-config libsdl2-dev libepoxy-dev libglm-dev \
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libsqlite3-dev libstb-dev fonts-dejavu-core \
  libgl1-mesa-dri libegl-mesa0 libegl1 libcpp-httplib-dev libcli11-dev libfmt-dev libgtest-dev \
  libgmock-dev libbenchmark-dev gnuplot-nox
# The fuzz build: clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES := clang libclang-rt-14-dev
BUILD ?= build
JOBS ?= $(shell nproc)
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 15

.PHONY: all deps configure build run test asan bench fuzz clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing: $$missing"; \
	    DEBIAN_FRONTEND=noninteractive apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages. Run this, then try again:"; echo "  sudo apt-get install -y $$missing"; exit 1; \
	  fi; \
	fi

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/app/gravelorn $(ARGS)

# The loopback publisher services where `make run` looks for them (tools/publisher-services/README.md).
services: build
	./$(BUILD)/tools/publisher-services/publisher-services $(SERVICES_ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Address and undefined-behaviour sanitizers over the whole test suite.
asan:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_ARGS="-DGRAVELORN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

bench: build
	./$(BUILD)/bench/gravelorn_bench $(ARGS)

# Every libFuzzer target of fuzz/, under the address and undefined-behaviour sanitizers, for
# FUZZ_SECONDS each (CI keeps it short; a longer local run: make fuzz FUZZ_SECONDS=600).
fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRAVELORN_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_ARGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-fuzz
