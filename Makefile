# The two commands a newcomer needs: `make run` and `make test`. Both install the Debian packages
# that are missing first (as root; otherwise they print the apt-get line to run and stop).
# gnuplot-nox draws the balance lab's plots.
PACKAGES := build-essential cmake ninja-build pkg-config libsdl2-dev libepoxy-dev libglm-dev \
  nlohmann-json3-dev libcurl4-openssl-dev libssl-dev libsqlite3-dev libstb-dev fonts-dejavu-core \
  libgl1-mesa-dri libegl-mesa0 libegl1 libcpp-httplib-dev libcli11-dev libfmt-dev libgtest-dev \
  libgmock-dev libbenchmark-dev gnuplot-nox
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test asan bench clean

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

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

# Address and undefined-behaviour sanitizers over the whole test suite.
asan:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_ARGS="-DGRAVELORN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

bench: build
	./$(BUILD)/bench/gravelorn_bench $(ARGS)

clean:
	rm -rf build build-asan
