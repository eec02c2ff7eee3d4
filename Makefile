# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

# make run keeps the demo installation (and the reports typed there) outside
# build/, so that make clean never deletes them.
DEMO ?= $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/appraise-demo
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all run test deps build build-asan test-asan bench clean install package

all: build

deps:
	@scripts/deps.sh

$(BUILD)/build.ninja: deps
	cmake -S . -B $(BUILD) -G Ninja -DAPPRAISE_WERROR=ON $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	ninja -C $(BUILD) -j $(JOBS)

run: build
	DEMO_DIR="$(DEMO)" scripts/demo.sh $(BUILD) $(REPORT)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# A Debian package of the programs, man pages and template (build/appraise_*.deb).
package: build
	cd $(BUILD) && cpack -G DEB

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# One pass with AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_FLAGS="-DAPPRAISE_SANITIZE=ON -DAPPRAISE_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug"

# Every benchmark, one table (bench/run_all.sh). Measurements, not tests:
# never part of `make test` or CI. Installs the peers it compares against.
bench: build
	@scripts/deps.sh bench
	bench/run_all.sh

clean:
	rm -rf build build-asan
